#pragma once

// A command line for an application object built inside a test.

#include "KVXCredentialStore.h"
#include "KVXMemoryCredentialBackend.h"

#include <QtCore/QByteArrayList>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <vector>

class TestArguments
{
public:
    explicit TestArguments(const QStringList& arguments = {})
    {
        _storage << QByteArrayLiteral("tst_app");
        for (const QString& argument : arguments) {
            _storage << argument.toLocal8Bit();
        }
        for (QByteArray& argument : _storage) {
            _pointers.push_back(argument.data());
        }
        _pointers.push_back(nullptr);
        argc = int(_storage.size());
    }

    char** argv() { return _pointers.data(); }

    int argc = 0;

private:
    QByteArrayList _storage;
    std::vector<char*> _pointers;
};

// A per-user runtime directory of the test's own, as a desktop session provides one; without it Qt
// warns on every application start.
inline void useTestRuntimeDirectory()
{
    static QTemporaryDir runtimeDir;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
}

// Credentials in memory for the whole test: an application object that resets its settings clears
// the credential store, which must never be the developer's own.
inline KVXMemoryCredentialBackend& useTestCredentialStore()
{
    static KVXMemoryCredentialBackend store;
    KVXCredentialStore::setBackend(&store);
    return store;
}

// Every warning fails the test, except those of platform services a machine may lack: the sound
// service (speech output starts with the boot), a position source (the ground station position; an
// NMEA receiver that falls silent times out) and
// a network (the Fly view's map asks for tiles, and the plans the Plan view keeps ask for terrain
// tiles, which fail without one).
inline void failOnUnexpectedWarnings()
{
    QTest::failOnWarning(QRegularExpression(
        QStringLiteral("^(?!PulseAudioService: |No default source available|Position source error: "
                       "UpdateTimeoutError|KVXLocation::QGeoTiledMapReply::CommunicationError \"Network Not "
                       "Available\"|Elevation tile fetching returned error: \"?Network Not Available)")));
}

// No automatic UDP link on 14550, written to the application's own settings file (its construction
// named it), before setUp starts the links: test programs running side by side, or a simulator on
// the same machine, would otherwise meet on that port.
inline void keepUdpAutoConnectOff()
{
    QSettings().setValue(QStringLiteral("AutoConnect/autoConnectUDP"), false);
}
