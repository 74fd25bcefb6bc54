/*
 * Installs itself as the application backend for as long as it lives and puts the text of all
 * three message calls into one list, leaving the other calls without effect.
 */
#pragma once

// Keeps every operator message a test's code shows, in order.

#include "KVXAppServices.h"

#include <QtCore/QStringList>

class RecordingAppServices : public KVXAppServices::Backend
{
public:
    RecordingAppServices() { KVXAppServices::setBackend(this); }
    // Clears the backend without restoring an earlier one, so keep one instance at a time.
    ~RecordingAppServices() override { KVXAppServices::setBackend(nullptr); }

    void showAppMessage(const QString& message, const QString&) override { messages << message; }
    void showRebootAppMessage(const QString& message, const QString&) override { messages << message; }
    void showCriticalVehicleMessage(const QString& message) override { messages << message; }
    void noteMissingParameter(int, const QString&) override { }
    void registerCompressedSignal(const QMetaMethod&) override { }
    QQuickWindow* rootQuickWindow() override { return nullptr; }

    QStringList messages;
};
