// The operating system's credential store through QtKeychain against a real Secret Service: a
// private D-Bus session bus and gnome-keyring-daemon started for this test, with a keyring in a
// temporary home. Skips with a message when the daemons cannot start.

// Before any Qt header: GLib's headers use the word "signals".
#include <gio/gio.h>

#include "KVXKeychainCredentialBackend.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtTest/QtTest>

#include <unistd.h>

class tst_KVXKeychainCredentialBackend : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void writeReadRemove();
    void entriesSeparatedByApplication();

private:
    QTemporaryDir _home;
    QProcess _bus;
    QProcess _keyring;
    GDBusConnection* _glibBus = nullptr; // a reference to GLib's shared session connection
};

void tst_KVXKeychainCredentialBackend::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Meradon"));
    QCoreApplication::setApplicationName(QStringLiteral("TalvenkoKeychainTest"));

    const QString dbusDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    const QString keyringDaemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (dbusDaemon.isEmpty() || keyringDaemon.isEmpty()) {
        QSKIP("dbus-daemon or gnome-keyring-daemon not installed (scripts/install-deps.sh installs them)");
    }

    // Everything the daemons and libsecret look at lives in the temporary home.
    const QString runtime = _home.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", _home.path().toUtf8());
    qputenv("XDG_DATA_HOME", _home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", _home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());

    // Sessions of their own, so that nothing a daemon signals to its process group reaches the test.
    for (QProcess* process : { &_bus, &_keyring }) {
        process->setChildProcessModifier([] { ::setsid(); });
    }
    _bus.start(
        dbusDaemon, { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
    if (!_bus.waitForStarted(5000) || !_bus.waitForReadyRead(5000)) {
        QSKIP("Could not start a D-Bus session bus for the test");
    }
    const QByteArray address = _bus.readLine().trimmed();
    if (address.isEmpty()) {
        QSKIP("The D-Bus session bus printed no address");
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    _keyring.start(keyringDaemon,
        { QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets") });
    if (!_keyring.waitForStarted(5000)) {
        QSKIP("Could not start gnome-keyring-daemon");
    }
    _keyring.write("test-keyring-password");
    _keyring.closeWriteChannel();

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QSKIP("Could not connect to the test's D-Bus session bus");
    }
    const QDeadlineTimer deadline(10000);
    while (!bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value()) {
        if (deadline.hasExpired() || _keyring.state() != QProcess::Running) {
            QSKIP("gnome-keyring-daemon did not offer the Secret Service");
        }
        QTest::qWait(20);
    }

    // GLib's shared session connection, which libsecret uses, ends the process with SIGTERM when the
    // bus goes away; the test stops its bus itself, so that must not happen here.
    _glibBus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!_glibBus) {
        QSKIP("GLib could not connect to the test's D-Bus session bus");
    }
    g_dbus_connection_set_exit_on_close(_glibBus, FALSE);
}

void tst_KVXKeychainCredentialBackend::cleanupTestCase()
{
    if (_glibBus) {
        g_dbus_connection_close_sync(_glibBus, nullptr, nullptr);
        g_object_unref(_glibBus);
        _glibBus = nullptr;
    }
    for (QProcess* process : { &_keyring, &_bus }) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(3000)) {
                process->kill();
                process->waitForFinished(3000);
            }
        }
    }
}

void tst_KVXKeychainCredentialBackend::writeReadRemove()
{
    KVXKeychainCredentialBackend backend;
    QString value;
    QCOMPARE(backend.read(QStringLiteral("mavlink2SigningKey"), value), KVXCredentialBackend::Result::NotFound);
    QCOMPARE(backend.write(QStringLiteral("mavlink2SigningKey"), QStringLiteral("key with ünïcode")),
        KVXCredentialBackend::Result::Ok);
    QCOMPARE(backend.read(QStringLiteral("mavlink2SigningKey"), value), KVXCredentialBackend::Result::Ok);
    QCOMPARE(value, QStringLiteral("key with ünïcode"));
    QCOMPARE(backend.write(QStringLiteral("mavlink2SigningKey"), QStringLiteral("second")),
        KVXCredentialBackend::Result::Ok);
    QCOMPARE(backend.read(QStringLiteral("mavlink2SigningKey"), value), KVXCredentialBackend::Result::Ok);
    QCOMPARE(value, QStringLiteral("second"));
    QCOMPARE(backend.remove(QStringLiteral("mavlink2SigningKey")), KVXCredentialBackend::Result::Ok);
    QCOMPARE(backend.read(QStringLiteral("mavlink2SigningKey"), value), KVXCredentialBackend::Result::NotFound);

    // Nothing was written in clear beside the keyring.
    QVERIFY(QDir(_home.path()).entryList({ QStringLiteral("*.ini") }, QDir::Files).isEmpty());
}

void tst_KVXKeychainCredentialBackend::entriesSeparatedByApplication()
{
    KVXKeychainCredentialBackend backend;
    QCOMPARE(backend.write(QStringLiteral("esriToken"), QStringLiteral("one")), KVXCredentialBackend::Result::Ok);
    QCoreApplication::setApplicationName(QStringLiteral("TalvenkoOtherVersion"));
    QString value;
    QCOMPARE(backend.read(QStringLiteral("esriToken"), value), KVXCredentialBackend::Result::NotFound);
    QCoreApplication::setApplicationName(QStringLiteral("TalvenkoKeychainTest"));
    QCOMPARE(backend.read(QStringLiteral("esriToken"), value), KVXCredentialBackend::Result::Ok);
    QCOMPARE(value, QStringLiteral("one"));
    QCOMPARE(backend.remove(QStringLiteral("esriToken")), KVXCredentialBackend::Result::Ok);
}

QTEST_GUILESS_MAIN(tst_KVXKeychainCredentialBackend)
#include "tst_KVXKeychainCredentialBackend.moc"
