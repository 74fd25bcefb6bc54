/*
 * Holds one process-wide table of callables through which core code reaches objects and video
 * functions it does not include itself. The setters replace entries in that table; the getters and
 * make functions call the entry afresh on each request, keep no result and return null when the
 * entry is empty. Nothing here locks the table.
 */
#include "KVXCorePluginHooks.h"

namespace {

struct Hooks {
    std::function<QObject*()> joystickManager;
    std::function<QObject*()> debugMessageModel;
    std::function<QObject*()> logDownloadController;
    std::function<VideoReceiver*(QObject*)> videoReceiverFactory;
    std::function<void*(QObject*, QQuickItem*)> videoSinkFactory;
    std::function<void(void*)> videoSinkDisposer;
};

// A function-local static is built on the first call, so a setter that runs during static
// initialisation still finds a constructed table.
Hooks& hooks()
{
    static Hooks theHooks;
    return theHooks;
}

QObject* call(const std::function<QObject*()>& accessor)
{
    // Calling an empty std::function throws std::bad_function_call, hence the test.
    return accessor ? accessor() : nullptr;
}

} // namespace

void KVXCorePluginHooks::setJoystickManagerAccessor(std::function<QObject*()> accessor)
{
    hooks().joystickManager = std::move(accessor);
}

void KVXCorePluginHooks::setDebugMessageModelAccessor(std::function<QObject*()> accessor)
{
    hooks().debugMessageModel = std::move(accessor);
}

void KVXCorePluginHooks::setLogDownloadControllerAccessor(std::function<QObject*()> accessor)
{
    hooks().logDownloadController = std::move(accessor);
}

QObject* KVXCorePluginHooks::joystickManager()
{
    return call(hooks().joystickManager);
}

QObject* KVXCorePluginHooks::debugMessageModel()
{
    return call(hooks().debugMessageModel);
}

QObject* KVXCorePluginHooks::logDownloadController()
{
    return call(hooks().logDownloadController);
}

void KVXCorePluginHooks::setVideoReceiverFactory(std::function<VideoReceiver*(QObject*)> factory)
{
    hooks().videoReceiverFactory = std::move(factory);
}

void KVXCorePluginHooks::setVideoSinkFactory(std::function<void*(QObject*, QQuickItem*)> factory)
{
    hooks().videoSinkFactory = std::move(factory);
}

void KVXCorePluginHooks::setVideoSinkDisposer(std::function<void(void*)> disposer)
{
    hooks().videoSinkDisposer = std::move(disposer);
}

VideoReceiver* KVXCorePluginHooks::makeVideoReceiver(QObject* parent)
{
    return hooks().videoReceiverFactory ? hooks().videoReceiverFactory(parent) : nullptr;
}

void* KVXCorePluginHooks::makeVideoSink(QObject* parent, QQuickItem* widget)
{
    return hooks().videoSinkFactory ? hooks().videoSinkFactory(parent, widget) : nullptr;
}

void KVXCorePluginHooks::disposeVideoSink(void* sink)
{
    // A null sink does not reach the disposer; with no disposer installed the call does nothing.
    if (sink && hooks().videoSinkDisposer) {
        hooks().videoSinkDisposer(sink);
    }
}

void KVXCorePluginHooks::reset()
{
    // Assigning a default-constructed table empties all entries at once, and a member added to
    // Hooks later is covered too.
    hooks() = Hooks();
}
