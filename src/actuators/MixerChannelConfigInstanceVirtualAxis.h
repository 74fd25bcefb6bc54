#pragma once

// The preset cell of a row's "Axis" column, kept in step with the row's three axis cells: a preset
// chosen writes the axes and hides their cells, "Custom" shows them; an axis edited moves the
// preset and keeps the cells visible.
//
// Threading: GUI thread only; the ignore flag stops the synchronous echo of our own writes.

#include "MixerChannelConfigInstance.h"

#include <array>

namespace Mixer {

class ChannelConfigInstanceVirtualAxis : public ChannelConfigInstance
{
    Q_OBJECT

public:
    ChannelConfigInstanceVirtualAxis(QObject* parent, ChannelConfig* config);

    void allInstancesInitialized(QmlObjectListModel& cells) override;

public slots:
    void setFactFromAxes(bool keepVisible = false);
    void setAxesFromFact();
    void axisVisibleChanged();
    void axisEnableChanged();

private:
    void _setAxesVisible(bool visible);

    std::array<ChannelConfigInstance*, 3> _axes {}; // the row's cells, not owned
    bool _ignoreChange = false;
};

} // namespace Mixer
