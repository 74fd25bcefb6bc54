#pragma once

// What the core plugin's base operations need of managers that come later in the boot: the three
// objects the QML engine gets as context properties and the video subsystem's receiver and sink
// factories. The application object installs them at boot, each from the accessor of its
// subsystem; until then the engine's context properties are null and no video receiver or sink is
// made.
//
// Threading: GUI thread only.

#include <functional>

class QObject;
class QQuickItem;
class VideoReceiver;

class KVXCorePluginHooks
{
public:
    // JoystickManager::instance, the console log model, LogDownloadController::instance.
    static void setJoystickManagerAccessor(std::function<QObject*()> accessor);
    static void setDebugMessageModelAccessor(std::function<QObject*()> accessor);
    static void setLogDownloadControllerAccessor(std::function<QObject*()> accessor);
    static QObject* joystickManager();
    static QObject* debugMessageModel();
    static QObject* logDownloadController();

    // GStreamer::makeReceiver, GStreamer::makeVideoSinkBin, GStreamer::unrefVideoSink.
    static void setVideoReceiverFactory(std::function<VideoReceiver*(QObject* parent)> factory);
    static void setVideoSinkFactory(std::function<void*(QObject* parent, QQuickItem* widget)> factory);
    static void setVideoSinkDisposer(std::function<void(void* sink)> disposer);
    static VideoReceiver* makeVideoReceiver(QObject* parent);
    static void* makeVideoSink(QObject* parent, QQuickItem* widget);
    static void disposeVideoSink(void* sink);

    // Removes every hook; for tests.
    static void reset();
};
