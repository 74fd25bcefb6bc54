/*
 * Checks which language the application picks and what follows from it: translated texts, JSON
 * metadata, number format, localization warnings and Korean fonts. The executable plays two parts.
 * Started normally, it runs the test table and starts itself again for each row, with an
 * environment and a settings directory of that row's own; started with the child mark, it builds
 * the application, applies the stored or switched language and prints the outcome. The child's
 * key=value lines become a map that the parent compares with the row, so the keys printed and the
 * keys looked up must agree.
 */
#include "ADSBVehicleManagerSettings.h"
#include "AppSettings.h"
#include "Fact.h"
#include "JsonHelper.h"
#include "KVXApplication.h"
#include "KVXTestApp.h"
#include "SettingsManager.h"

#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontDatabase>
#include <QtTest/QTest>

#include <cstdio>

namespace {

const char* const childArgument = "--language-child";
const QString streamRates
    = QStringLiteral("Controlled By Vehicle,0 hz,1 hz,2 hz,3 hz,4 hz,5 hz,6 hz,7 hz,8 hz,9 hz,10 hz,50 hz,100 hz");

// Filled by the message handler, a plain function without an object, and printed by printState().
// It is cleared at chosen points, so that it holds just the warnings of the step under test.
QStringList localizationWarnings;
QtMessageHandler previousHandler = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Localization warnings are collected and still passed on; other messages are only passed on.
    if (type == QtWarningMsg && qstrcmp(context.category, "LocalizationLog") == 0) {
        localizationWarnings.append(message);
    }
    previousHandler(type, context, message);
}

// The parent splits the output at newlines and then at the first '=', so a value may contain '='
// but no newline. It decodes the text as UTF-8, which must match the encoding here.
void print(const char* key, const QString& value)
{
    printf("%s=%s\n", key, value.toUtf8().constData());
}

void printState(KVXApplication& app)
{
    print("locale", app.getCurrentLanguage().name());
    // translate() returns the source text when no installed translator knows it, so English and a
    // language without translations both print "General".
    print("general", QCoreApplication::translate("AppSettings", "General"));
    QJsonObject metaData { { QStringLiteral("StreamRateEnumStrings"), streamRates } };
    JsonHelper::translateObject(metaData, QStringLiteral("APMMavlinkStreamRate.SettingsGroup.json"),
        { QStringLiteral("StreamRateEnumStrings") });
    // Only the part before the first comma is compared: "Controlled By Vehicle,0 hz,1 hz" gives
    // "Controlled By Vehicle".
    print("json", metaData.value(QStringLiteral("StreamRateEnumStrings")).toString().section(QLatin1Char(','), 0, 0));
    // A description from a settings group's metadata file, read through the JSON translator when the
    // group is built (the groups built before a run-time switch keep the language they were read in).
    SettingsManager::instance()->init();
    print("description",
        SettingsManager::instance()->adsbVehicleManagerSettings()->adsbServerHostAddress()->shortDescription());
    print("number", KVXApplication::localizedNumber(1234567));
    // Covers what has arrived since the last clear, including anything the settings init() above
    // has raised. Two warnings are printed as "first|second".
    print("warnings", localizationWarnings.join(QLatin1Char('|')));
    // Application fonts are numbered from 0 in the order they were added.
    QStringList applicationFonts;
    // An id without a font gives an empty list, so the loop can run to a fixed bound without
    // knowing how many fonts were added.
    for (int id = 0; id < 16; id++) {
        applicationFonts += QFontDatabase::applicationFontFamilies(id);
    }
    print("korean", applicationFonts.contains(QStringLiteral("NanumGothic")) ? "loaded" : "none");
    localizationWarnings.clear();
}

// The application object in a process of its own: the system locale comes from the environment at
// process start. Arguments: the child mark, the settings directory, the stored language (or "-"),
// and optionally "switch:<language>" to change the language setting at run time.
int runChild(int argc, char* argv[])
{
    useTestCredentialStore();
    previousHandler = qInstallMessageHandler(collectWarnings);
    // Path and format are set before the application object is constructed, so that the settings
    // it reads come from the parent's temporary directory and not from the user's.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromLocal8Bit(argv[2]));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    const QString stored = QString::fromLocal8Bit(argv[3]);
    // "switch:75" gives "75". Without a fifth argument the string stays empty, and the child
    // prints its state without calling setUp().
    const QString switchTo = argc > 4 ? QString::fromLocal8Bit(argv[4]).section(QLatin1Char(':'), 1) : QString();
    // The application sees just the program name, not the child's arguments. Qt keeps a reference
    // to the count, so it has to be a variable that outlives the application object.
    int appArgc = 1;
    KVXApplication app(appArgc, argv, false);
    if (stored != QLatin1String("-")) {
        // The file is known only once the application object fixed its identity; apply it again.
        QSettings().setValue(QStringLiteral("qLocaleLanguage"), stored.toInt());
        app.applyLanguage();
        // The constructor has already applied a language, before the setting was stored; any
        // warnings from that attempt do not belong to the result.
        localizationWarnings.clear();
    }
    if (switchTo.isEmpty()) {
        printState(app);
        return 0;
    }
    // Comes before setUp(), whose boot starts the automatic links.
    keepUdpAutoConnectOff();
    app.setUp();
    localizationWarnings.clear();
    // There is no applyLanguage() call here: changing the setting must by itself make the running
    // application switch.
    SettingsManager::instance()->appSettings()->qLocaleLanguage()->setRawValue(switchTo.toInt());
    printState(app);
    app.tearDown();
    return 0;
}

} // namespace

// The language: system locale or language setting, the translators it installs, the Korean fonts.
class tst_KVXApplicationLanguage : public QObject
{
    Q_OBJECT

private slots:
    void language_data();
    void language();

private:
    QMap<QString, QString> runChild(const QString& systemLocale, const QString& stored, const QString& switchTo);
};

// Runs one child to its end and returns its printed pairs. On failure the map is empty, so the
// "locale" comparison in language() fails.
QMap<QString, QString> tst_KVXApplicationLanguage::runChild(
    const QString& systemLocale, const QString& stored, const QString& switchTo)
{
    QTemporaryDir settingsDir;
    QTemporaryDir runtimeDir;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL takes precedence over the other locale variables. LANG and LANGUAGE are removed so
    // that the machine running the test has no say in the language.
    environment.insert(QStringLiteral("LC_ALL"), systemLocale);
    environment.remove(QStringLiteral("LANG"));
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    child.setProcessEnvironment(environment);
    QStringList arguments { QString::fromLatin1(childArgument), settingsDir.path(), stored };
    // The child tells a switch row by its argument count: the program, the mark, the directory and
    // the stored language make 4, and the switch makes 5.
    if (!switchTo.isEmpty()) {
        arguments << QStringLiteral("switch:") + switchTo;
    }
    child.start(QCoreApplication::applicationFilePath(), arguments);
    QMap<QString, QString> values;
    // waitForFinished() also returns false when the child could not be started, not just after 60
    // seconds.
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        qWarning() << "child failed" << child.readAllStandardError();
        return values;
    }
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // Skips lines that carry no pair, such as the empty string after the last newline. The
        // value is everything after the first '=': "key=a=b" gives "a=b".
        if (line.contains(QLatin1Char('='))) {
            values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
        }
    }
    return values;
}

void tst_KVXApplicationLanguage::language_data()
{
    // The first three columns are inputs for the child; the other seven are the values expected
    // for the keys it prints.
    QTest::addColumn<QString>("systemLocale");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("switchTo");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("general");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("warnings");
    QTest::addColumn<QString>("korean");

    const QString english = QStringLiteral("General");
    const QString russian = QStringLiteral("Общие");
    const QString englishRates = QStringLiteral("Controlled By Vehicle");
    const QString russianRates = QStringLiteral("Управляет аппарат");
    const QString hostAddress = QStringLiteral("Host address");
    const QString russianHostAddress = QStringLiteral("Адрес узла");
    QTest::newRow("system english") << "en_US.UTF-8"
                                    << "-"
                                    << ""
                                    << "en_US" << english << englishRates << hostAddress << "1,234,567"
                                    << ""
                                    << "none";
    // The stored language wins over the system's, for the number format as well as for the texts.
    QTest::newRow("setting english on a russian system")
        << "ru_RU.UTF-8"
        << "75"
        << ""
        << "en_US" << english << englishRates << hostAddress << "1,234,567"
        << ""
        << "none";
    QTest::newRow("setting russian") << "en_US.UTF-8"
                                     << "239"
                                     << ""
                                     << "ru_RU" << russian << russianRates << russianHostAddress
                                     << "1\u00a0234\u00a0567"
                                     << ""
                                     << "none";
    QTest::newRow("system russian") << "ru_RU.UTF-8"
                                    << "0"
                                    << ""
                                    << "ru_RU" << russian << russianRates << russianHostAddress << "1\u00a0234\u00a0567"
                                    << ""
                                    << "none";
    // The locale stays Danish although the texts fall back to English, so the number has dots:
    // "1.234.567". The source and the JSON translations each raise their own warning.
    QTest::newRow("language without translations")
        << "da_DK.UTF-8"
        << "-"
        << ""
        << "da_DK" << english << englishRates << hostAddress << "1.234.567"
        << "Error loading source localization for da_DK|Error loading json localization for da_DK"
        << "none";
    QTest::newRow("unknown stored language falls back to the system's")
        << "en_US.UTF-8"
        << "31"
        << ""
        << "en_US" << english << englishRates << hostAddress << "1,234,567"
        << ""
        << "none";
    // No warning is expected although the description stays in English.
    QTest::newRow("korean loads its fonts")
        << "ko_KR.UTF-8"
        << "-"
        << ""
        << "ko_KR" << QStringLiteral("일반") << QStringLiteral("기체가 제어") << hostAddress << "1,234,567"
        << ""
        << "loaded";
    const QString german = QStringLiteral("Allgemein");
    const QString germanRates = QStringLiteral("Vom Fahrzeug gesteuert");
    const QString germanHostAddress = QStringLiteral("Host-Adresse");
    QTest::newRow("system german") << "de_DE.UTF-8"
                                   << "0"
                                   << ""
                                   << "de_DE" << german << germanRates << germanHostAddress << "1.234.567"
                                   << ""
                                   << "none";
    QTest::newRow("setting german") << "en_US.UTF-8"
                                    << "94"
                                    << ""
                                    << "de_DE" << german << germanRates << germanHostAddress << "1.234.567"
                                    << ""
                                    << "none";
    // The language alone would pick pt_BR; the system's territory finds the pt_PT files.
    QTest::newRow("system portuguese of portugal")
        << "pt_PT.UTF-8"
        << "0"
        << ""
        << "pt_PT" << QStringLiteral("Geral") << QStringLiteral("Controlado pelo veículo") << hostAddress
        << "1234\u00a0567"
        << ""
        << "none";
    // A mixed result: texts looked up after the switch are English, while the description keeps
    // the Russian it was read in during setUp().
    QTest::newRow("switch from russian to english at run time")
        << "en_US.UTF-8"
        << "239"
        << "75"
        << "en_US" << english << englishRates << russianHostAddress << "1,234,567"
        << ""
        << "none";
}

void tst_KVXApplicationLanguage::language()
{
    QFETCH(QString, systemLocale);
    QFETCH(QString, stored);
    QFETCH(QString, switchTo);
    const QMap<QString, QString> values = runChild(systemLocale, stored, switchTo);
    // QTEST compares with the row's column of that name and leaves the function at the first
    // mismatch. The locale comes first because the other values follow from it.
    QTEST(values.value(QStringLiteral("locale")), "locale");
    QTEST(values.value(QStringLiteral("general")), "general");
    QTEST(values.value(QStringLiteral("json")), "json");
    QTEST(values.value(QStringLiteral("description")), "description");
    QTEST(values.value(QStringLiteral("number")), "number");
    QTEST(values.value(QStringLiteral("warnings")), "warnings");
    QTEST(values.value(QStringLiteral("korean")), "korean");
}

int main(int argc, char* argv[])
{
    // Decided before an application object exists, because the child has to construct
    // KVXApplication as its only one. QtTest never sees the child's arguments.
    if (argc >= 4 && qstrcmp(argv[1], childArgument) == 0) {
        return runChild(argc, argv);
    }
    QCoreApplication app(argc, argv);
    tst_KVXApplicationLanguage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_KVXApplicationLanguage.moc"
