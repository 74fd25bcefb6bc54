#pragma once

// Feeds the radio setup page's channel monitor: the RC input values its vehicle (the active one when
// the controller was made, else the offline-editing vehicle) reports, channel by channel.
//
// Threading: GUI thread only.

#include "FactPanelController.h"

#include <QtCore/QList>

class RCChannelMonitorController : public FactPanelController
{
    Q_OBJECT

    Q_PROPERTY(int channelCount READ channelCount NOTIFY channelCountChanged)

public:
    explicit RCChannelMonitorController(QObject* parent = nullptr);

    int channelCount() const { return _channelCount; }

signals:
    void channelCountChanged(int channelCount);
    // channel from 0; rcValue the pulse width in microseconds as the vehicle reports it.
    void channelRCValueChanged(int channel, int rcValue);

private slots:
    // pwmValues: one entry per channel slot (18), -1 where a channel has no value.
    void _rcChannelsChanged(int channelCount, const QList<int>& pwmValues);

private:
    int _channelCount = 0;
};
