/*
 * Turns each report of a vehicle's RC inputs into one signal per channel that has a value,
 * preceded by a signal when the channel count differs.
 */
#include "RCChannelMonitorController.h"

#include "KVXLoggingCategory.h"
#include "Vehicle.h"

KVX_LOGGING_CATEGORY(RCChannelMonitorControllerLog, "kvx.qmlcontrols.rcchannelmonitorcontroller")

RCChannelMonitorController::RCChannelMonitorController(QObject* parent)
    : FactPanelController(parent)
{
    if (_vehicle) {
        connect(_vehicle, &Vehicle::rcChannelsChanged, this, &RCChannelMonitorController::_rcChannelsChanged);
    }
}

void RCChannelMonitorController::_rcChannelsChanged(int channelCount, const QList<int>& pwmValues)
{
    // The count comes from the wire; never read beyond the values that came with it.
    const int channels = std::min(channelCount, int(pwmValues.count()));
    for (int channel = 0; channel < channels; channel++) {
        // Only the first pass can find a difference. The reported count is stored uncut: 18 with 8
        // values gives 18, though 8 are read.
        if (channelCount != _channelCount) {
            _channelCount = channelCount;
            emit channelCountChanged(_channelCount);
        }
        const int value = pwmValues[channel];
        if (value != -1) {
            emit channelRCValueChanged(channel, value);
        }
    }
}
