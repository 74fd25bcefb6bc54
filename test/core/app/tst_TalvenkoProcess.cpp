#include "SingleInstanceGuard.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <memory>

// The real executable, each run with its own home, configuration and runtime directories so that
// neither the operator's settings nor another run's instance are involved.
class tst_TalvenkoProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void simpleBootTestExitsZero_data();
    void simpleBootTestExitsZero();
    void runningInstanceHoldsGuard();
    void logOutputFile();
    void normalBootLogsItsSteps();

private:
    std::unique_ptr<QProcess> startTalvenko(const QStringList& arguments);
    QString runtimeDir() const { return _dir->filePath(QStringLiteral("run")); }
    QString configDir() const { return _dir->filePath(QStringLiteral("config")); }
    QString homeDir() const { return _dir->filePath(QStringLiteral("home")); }
    QString guardKeyFile() const;

    std::unique_ptr<QTemporaryDir> _dir;
    QString _configHome;
};

void tst_TalvenkoProcess::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(QFile::exists(QStringLiteral(KVX_TALVENKO_EXECUTABLE)));
}

void tst_TalvenkoProcess::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    QVERIFY(QDir().mkpath(runtimeDir()));
    QVERIFY(QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QDir().mkpath(configDir()));
    QVERIFY(QDir().mkpath(homeDir()));
    _configHome = configDir();
}

void tst_TalvenkoProcess::cleanup()
{
    _dir.reset();
}

std::unique_ptr<QProcess> tst_TalvenkoProcess::startTalvenko(const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), homeDir());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), _configHome);
    env.insert(QStringLiteral("XDG_DATA_HOME"), _dir->filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), _dir->filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    // No session bus: a program that resets its settings also clears its credential store, which
    // must never be the developer's own.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral(KVX_TALVENKO_EXECUTABLE), arguments);
    return process;
}

QString tst_TalvenkoProcess::guardKeyFile() const
{
    const SingleInstanceGuard probe(SingleInstanceGuard::programKey(QStringLiteral("Talvenko")), runtimeDir());
    return probe.instanceMarkFile();
}

void tst_TalvenkoProcess::simpleBootTestExitsZero_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("lower case") << QStringLiteral("--simple-boot-test");
    QTest::newRow("upper case") << QStringLiteral("--SIMPLE-BOOT-TEST");
}

void tst_TalvenkoProcess::simpleBootTestExitsZero()
{
    QFETCH(QString, option);

    // The operator's settings, which test mode must leave alone.
    const QString settingsPath = QDir(configDir()).filePath(QStringLiteral("Meradon/Talvenko version 4.3.0.ini"));
    {
        QSettings settings(settingsPath, QSettings::IniFormat);
        settings.setValue(QStringLiteral("SettingsVersion"), 9);
        settings.setValue(QStringLiteral("foo"), 1);
    }
    QFile file(settingsPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    std::unique_ptr<QProcess> process = startTalvenko({ option, QStringLiteral("--log-output") });
    QVERIFY(process->waitForStarted());
    QVERIFY(process->waitForFinished(60000));
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);

    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QCOMPARE(
        QDir(QDir(configDir()).filePath(QStringLiteral("Meradon"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList { QStringLiteral("Talvenko version 4.3.0.ini") });
    // Nor does it leave anything in the operator's documents.
    QVERIFY(!QFileInfo::exists(QDir(homeDir()).filePath(QStringLiteral("Documents"))));
    // The guard was given up.
    QVERIFY(!QFileInfo::exists(guardKeyFile()));
}

void tst_TalvenkoProcess::runningInstanceHoldsGuard()
{
    std::unique_ptr<QProcess> first = startTalvenko({});
    QVERIFY(first->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(guardKeyFile()), 30000);
    QCOMPARE(first->state(), QProcess::Running);

    {
        SingleInstanceGuard second(SingleInstanceGuard::programKey(QStringLiteral("Talvenko")), runtimeDir());
        QVERIFY(!second.acquire());
    }
    QCOMPARE(first->state(), QProcess::Running);

    // An instance that dies without clean-up does not lock the program out.
    first->kill();
    QVERIFY(first->waitForFinished(10000));
    std::unique_ptr<QProcess> next = startTalvenko({ QStringLiteral("--simple-boot-test") });
    QVERIFY(next->waitForFinished(60000));
    QCOMPARE(next->exitStatus(), QProcess::NormalExit);
    QCOMPARE(next->exitCode(), 0);
}

void tst_TalvenkoProcess::logOutputFile()
{
    // Settings that cannot be written give a warning the live log must carry.
    const QString blocker = _dir->filePath(QStringLiteral("blocker"));
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    _configHome = blocker + QStringLiteral("/config");

    const QString logDir = QDir(homeDir()).filePath(QStringLiteral("Documents/Talvenko version 4.3.0/CrashLogs"));
    const QString logPath = QDir(logDir).filePath(QStringLiteral("KVXConsole.log"));
    QVERIFY(QDir().mkpath(logDir));
    {
        QFile stale(logPath);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("line of an earlier run\n");
    }

    std::unique_ptr<QProcess> process = startTalvenko({ QStringLiteral("--log-output") });
    QVERIFY(process->waitForStarted());
    const auto logText = [&logPath] {
        QFile file(logPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("Setings location is not writable")), 30000);
    process->kill();
    QVERIFY(process->waitForFinished(10000));

    const QString text = logText();
    QVERIFY2(!text.contains(QStringLiteral("earlier run")), qPrintable(text));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QVERIFY2(lines.first().startsWith(QStringLiteral("[E] at ")), qPrintable(text));
    QVERIFY2(lines.first().endsWith(QStringLiteral(" - \"Setings location is not writable\"")), qPrintable(text));
}

void tst_TalvenkoProcess::normalBootLogsItsSteps()
{
    const QString logPath
        = QDir(homeDir()).filePath(QStringLiteral("Documents/Talvenko version 4.3.0/CrashLogs/KVXConsole.log"));
    std::unique_ptr<QProcess> process
        = startTalvenko({ QStringLiteral("--logging:kvx.kvxapplication"), QStringLiteral("--log-output") });
    QVERIFY(process->waitForStarted());
    const auto logText = [&logPath] {
        QFile file(logPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("Boot step: automatic links")), 30000);
    QCOMPARE(process->state(), QProcess::Running);
    process->kill();
    QVERIFY(process->waitForFinished(10000));

    QStringList steps;
    const QRegularExpression step(QStringLiteral("Boot step: ([^\"]+)\"$"));
    const QString text = logText();
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = step.match(line);
        if (match.hasMatch()) {
            steps.append(match.captured(1));
        }
    }
    QCOMPARE(steps.first(), QStringLiteral("graphics api"));
    QVERIFY(steps.indexOf(QStringLiteral("video manager")) < steps.indexOf(QStringLiteral("qml engine")));
    QVERIFY(steps.indexOf(QStringLiteral("root window")) < steps.indexOf(QStringLiteral("link manager")));
    QVERIFY(steps.indexOf(QStringLiteral("image provider")) < steps.indexOf(QStringLiteral("saved links")));
    QCOMPARE(steps.last(), QStringLiteral("automatic links"));
    QCOMPARE(steps.size(), 20);
    // The root window loaded: no QML error reached the console.
    QVERIFY2(!text.contains(QStringLiteral("failed to load component")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral(".qml:")), qPrintable(text));
}

QTEST_GUILESS_MAIN(tst_TalvenkoProcess)
#include "tst_TalvenkoProcess.moc"
