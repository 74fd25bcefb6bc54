/*
 * Builds the list of video sources and hands out the video settings as facts. The list goes into
 * the metadata while the source fact does not exist yet, and into the fact itself afterwards. The
 * source and the facts made through _configFact report their changes to _configChanged, which
 * works out streamConfigured again and emits it. A change in the camera devices rebuilds the list
 * first and then does the same.
 */
#include "VideoSettings.h"

#include "SettingsHooks.h"

#include <QtMultimedia/QCameraDevice>
#include <QtMultimedia/QMediaDevices>

VideoSettings::VideoSettings(QObject* parent)
    : SettingsGroup(QLatin1String(groupName), QLatin1String(groupSection), parent)
{
    _registerQmlType<VideoSettings>("VideoSettings");
    // Must run before videoSource is first called, because that method checks the stored choice
    // against this list.
    _buildSourceList();
    if (FactMetaData* decoder = metaDataMap().value(QStringLiteral("forceVideoDecoder"))) {
        // VA-API and VideoToolbox decoders are not offered on the desktop platforms the system runs on.
        decoder->removeEnumInfo(3u);
        decoder->removeEnumInfo(5u);
    }
    // The cameras are read through a static call, but the change signal needs an instance, so one
    // is kept as a child.
    _mediaDevices = new QMediaDevices(this);
    connect(_mediaDevices, &QMediaDevices::videoInputsChanged, this, &VideoSettings::refreshCameraSources);
}

namespace {

std::function<QStringList()>& cameraDevicesProvider()
{
    // One function shared by the whole process; while it is empty, the operating system is asked.
    static std::function<QStringList()> provider;
    return provider;
}

} // namespace

void VideoSettings::setCameraDevicesProvider(std::function<QStringList()> provider)
{
    cameraDevicesProvider() = std::move(provider);
}

void VideoSettings::refreshCameraSources()
{
    // Comes first because streamConfigured may make the source fact, which is then checked against
    // the list.
    _buildSourceList();
    // A chosen camera plugged in or pulled out changes whether the source can play.
    emit streamConfiguredChanged(streamConfigured());
    emit cameraSourcesChanged();
}

QStringList VideoSettings::cameraDeviceDescriptions()
{
    if (const auto& provider = cameraDevicesProvider()) {
        return provider();
    }
    QStringList descriptions;
    for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
        descriptions.append(device.description());
    }
    return descriptions;
}

void VideoSettings::_buildSourceList()
{
    QStringList sources = { rtspVideoSource, udp264VideoSource, udp265VideoSource, tcpVideoSource, mpegtsVideoSource,
        solo3drVideoSource, parrotDiscoveryVideoSource, yuneecMantisGVideoSource, herelinkHotspotVideoSource };
    sources.append(cameraDeviceDescriptions());
    sources.prepend(disabledVideoSource);

    QStringList texts;
    QVariantList values;
    for (const QString& source : std::as_const(sources)) {
        // Only the shown text is translated; the stored value stays the fixed string, so a change
        // of language keeps the choice and the comparisons in streamConfigured still match.
        texts.append(tr(source.toUtf8().constData()));
        values.append(source);
    }
    if (_videoSource) {
        // The fact tells the views its choices changed; a chosen camera now unplugged stays chosen
        // so that it plays again once it is back.
        _videoSource->setEnumInfo(texts, values);
    } else if (FactMetaData* source = metaDataMap().value(QStringLiteral("videoSource"))) {
        source->setEnumInfo(texts, values);
        source->setRawDefaultValue(disabledVideoSource);
    }
}

// Makes the fact on the first call and connects it just then; connecting on each call would emit
// streamConfiguredChanged several times for one edit. With alwaysVisible false, the fact's
// visibility is left as it was set up.
Fact* VideoSettings::_configFact(SettingsFact*& cache, const QString& name, bool alwaysVisible)
{
    if (!cache) {
        _settingsFact(cache, name);
        if (alwaysVisible) {
            cache->setVisible(true);
        }
        connect(cache, &Fact::valueChanged, this, &VideoSettings::_configChanged);
    }
    return cache;
}

void VideoSettings::_configChanged(const QVariant&)
{
    emit streamConfiguredChanged(streamConfigured());
}

// Reads the settings through their accessors, so asking also makes the facts it needs and connects
// them to _configChanged. With a UDP source, port 0 gives false and port 5600 gives true; an RTSP
// or TCP source needs a URL that is not empty, whose form is not checked.
bool VideoSettings::streamConfigured()
{
    if (SettingsHooks::videoAutoStreamConfigured()) {
        return true;
    }
    const QString source = videoSource()->rawValue().toString();
    if (source == noVideoSource || source == disabledVideoSource) {
        return false;
    }
    if (source == udp264VideoSource || source == udp265VideoSource || source == mpegtsVideoSource) {
        return udpPort()->rawValue().toInt() != 0;
    }
    if (source == rtspVideoSource) {
        return !rtspUrl()->rawValue().toString().isEmpty();
    }
    if (source == tcpVideoSource) {
        return !tcpUrl()->rawValue().toString().isEmpty();
    }
    if (source == herelinkAirUnitVideoSource || source == herelinkHotspotVideoSource) {
        return true;
    }
    // A camera is stored by its device description, so it counts as configured only while a device
    // with that description is listed.
    return cameraDeviceDescriptions().contains(source);
}

Fact* VideoSettings::videoSource()
{
    if (!_videoSource) {
        _settingsFact(_videoSource, QStringLiteral("videoSource"));
        // A source no longer offered (a camera that is gone, any unknown text) is replaced and stored.
        if (!_videoSource->enumValues().contains(_videoSource->rawValue())) {
            _videoSource->setRawValue(disabledVideoSource);
        }
        // Connected after the correction above, so replacing an unknown choice does not run
        // _configChanged. The check is made once, when the fact is made; later list changes leave
        // the choice alone.
        connect(_videoSource, &Fact::valueChanged, this, &VideoSettings::_configChanged);
    }
    return _videoSource;
}

Fact* VideoSettings::udpPort()
{
    return _configFact(_udpPort, QStringLiteral("udpPort"), false);
}

Fact* VideoSettings::rtspUrl()
{
    return _configFact(_rtspUrl, QStringLiteral("rtspUrl"), false);
}

Fact* VideoSettings::tcpUrl()
{
    return _configFact(_tcpUrl, QStringLiteral("tcpUrl"), false);
}

Fact* VideoSettings::aspectRatio()
{
    return _settingsFact(_aspectRatio, QStringLiteral("aspectRatio"));
}

Fact* VideoSettings::videoFit()
{
    return _settingsFact(_videoFit, QStringLiteral("videoFit"));
}

Fact* VideoSettings::gridLines()
{
    return _settingsFact(_gridLines, QStringLiteral("gridLines"));
}

Fact* VideoSettings::showRecControl()
{
    return _settingsFact(_showRecControl, QStringLiteral("showRecControl"));
}

Fact* VideoSettings::recordingFormat()
{
    return _settingsFact(_recordingFormat, QStringLiteral("recordingFormat"));
}

Fact* VideoSettings::maxVideoSize()
{
    return _settingsFact(_maxVideoSize, QStringLiteral("maxVideoSize"));
}

Fact* VideoSettings::enableStorageLimit()
{
    return _settingsFact(_enableStorageLimit, QStringLiteral("enableStorageLimit"));
}

Fact* VideoSettings::rtspTimeout()
{
    return _configFact(_rtspTimeout, QStringLiteral("rtspTimeout"), true);
}

Fact* VideoSettings::streamEnabled()
{
    return _settingsFact(_streamEnabled, QStringLiteral("streamEnabled"));
}

Fact* VideoSettings::disableWhenDisarmed()
{
    return _settingsFact(_disableWhenDisarmed, QStringLiteral("disableWhenDisarmed"));
}

Fact* VideoSettings::lowLatencyMode()
{
    return _configFact(_lowLatencyMode, QStringLiteral("lowLatencyMode"), true);
}

Fact* VideoSettings::forceVideoDecoder()
{
    return _configFact(_forceVideoDecoder, QStringLiteral("forceVideoDecoder"), true);
}
