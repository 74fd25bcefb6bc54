#pragma once

// Fixtures of the settings tests: a settings file of the test's own in a temporary directory, an
// in-memory credential store, recorded hooks and messages, and a home directory of its own so that
// the default data directory never lands in the real documents folder.

#include "KVXAppServices.h"
#include "KVXCredentialStore.h"
#include "KVXMemoryCredentialBackend.h"
#include "SettingsHooks.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

// Once per test process, before anything reads a path: names the application as the system does
// and moves the home directory into a temporary directory.
inline void initSettingsTestProcess()
{
    static QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_DOCUMENTS_DIR");
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Meradon"));
    QCoreApplication::setApplicationName(QStringLiteral("TalvenkoTest"));
}

// Records the messages the settings ask the application to show.
class RecordingAppBackend : public KVXAppServices::Backend
{
public:
    RecordingAppBackend() { KVXAppServices::setBackend(this); }
    ~RecordingAppBackend() override { KVXAppServices::setBackend(nullptr); }

    void showAppMessage(const QString& message, const QString& title) override
    {
        appMessages << message;
        titles << title;
    }
    void showRebootAppMessage(const QString& message, const QString&) override { rebootMessages << message; }
    void showCriticalVehicleMessage(const QString& message) override { appMessages << message; }
    void noteMissingParameter(int, const QString&) override { }
    void registerCompressedSignal(const QMetaMethod&) override { }
    QQuickWindow* rootQuickWindow() override { return nullptr; }

    QStringList appMessages;
    QStringList titles;
    QStringList rebootMessages;
};

// A fresh settings file and credential store for one test function.
class SettingsFixture
{
public:
    SettingsFixture()
    {
        // Expected warnings are declared with QTest::ignoreMessage; any other fails the test, except
        // the sound service's, which a machine may lack (the video settings watch the media devices).
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!PulseAudioService: )")));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _dir.path());
        KVXCredentialStore::setBackend(&credentials);
        SettingsHooks::reset();
        KVXAppServices::setTestMode(false);
    }
    ~SettingsFixture()
    {
        QSettings().sync();
        // Never the operating system's store between tests.
        static KVXMemoryCredentialBackend afterwards;
        KVXCredentialStore::setBackend(&afterwards);
        SettingsHooks::reset();
        KVXAppServices::setTestMode(false);
    }

    QString path() const { return _dir.path(); }
    // The settings file's text, as another process would read it.
    QString fileText() const
    {
        QSettings settings;
        settings.sync();
        QFile file(settings.fileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    KVXMemoryCredentialBackend credentials;
    RecordingAppBackend app;

private:
    QTemporaryDir _dir;
};
