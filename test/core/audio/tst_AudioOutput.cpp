// Text rewriting, the queue in front of the engine, and muting, with an engine that records what it
// is asked to say.

#include "AudioOutput.h"
#include "AudioOutputEngine.h"
#include "Fact.h"

#include <QtTest/QtTest>

namespace {

// Drives AudioOutput against an engine that speaks nothing and only logs what it is told. For each
// test, init() builds a new engine and a new AudioOutput around it. The test then calls init(),
// say() or setMuted() on the AudioOutput and reads the engine's logs to see what got through. Time
// passes only when a test calls start() or finish(), whose signals move the queue on, so each
// state between two texts can be checked. The data-driven test checks text rewriting alone,
// without the engine.
class RecordingEngine : public AudioOutputEngine
{
public:
    QStringList availableEngines() const override { return engines; }
    bool setEngine(const QString& engineName) override
    {
        selectedEngines << engineName;
        return engineSelectable;
    }
    QList<QLocale> availableLocales() const override { return locales; }
    void setLocale(const QLocale& locale) override { localesSet << locale; }
    bool canSpeak() const override { return speakable; }
    // Emits no signal, so a text stays handed over but not started until the test calls start().
    void say(const QString& text) override { said << text; }
    // Emits no sayingFinished() either, so whatever follows a stop() must reach the engine without
    // waiting for that signal.
    void stop() override { ++stopCount; }
    void setVolume(double volume) override { volumes << volume; }

    // The engine's side of a text: synthesis begins, then ends.
    void start() { emit sayingStarted(); }
    void finish() { emit sayingFinished(); }

    QStringList engines { QStringLiteral("recorder") };
    // A refused setEngine() still logs the name, so a failed attempt can be told from none at all.
    bool engineSelectable = true;
    bool speakable = true;
    // Holds no English locale by default; englishLocaleOnEngineChange() relies on that and adds
    // one halfway.
    QList<QLocale> locales { QLocale(QLocale::German, QLocale::Switzerland) };

    QStringList selectedEngines;
    QList<QLocale> localesSet;
    QStringList said;
    QList<double> volumes;
    int stopCount = 0;
};

} // namespace

class tst_AudioOutput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fixTextForSpeech_data();
    void fixTextForSpeech();
    void sayBeforeInit();
    void initWithoutEngines();
    void initEngineSelectionFails();
    void initOnlyOnce();
    void speaksOneTextAtATime();
    void queueOverflow();
    void startedTextLeavesRoomForTwenty();
    void muteAndUnmute();
    void mutedFromTheStart();
    void mutedFollowsSetting();
    void speechNotSupported();
    void translateModifier();
    void englishLocaleOnEngineChange();
    void processWideInstance();

private:
    // Borrowed: AudioOutput is given the engine in init(), and nothing in this class deletes it.
    RecordingEngine* _engine = nullptr;
    std::unique_ptr<AudioOutput> _audio;
};

void tst_AudioOutput::init()
{
    // The pattern matches any non-empty warning, so a test that expects one must announce it with
    // ignoreMessage() before the call that raises it. An announced message that does not arrive
    // fails the test too.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _engine = new RecordingEngine();
    _audio = std::make_unique<AudioOutput>(_engine);
}

void tst_AudioOutput::cleanup()
{
    _audio.reset();
    // The pointer must not be used once the AudioOutput is gone, so it is cleared along with it.
    _engine = nullptr;
}

void tst_AudioOutput::fixTextForSpeech_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("mode") << "Mode RTL"
                          << "Mode return To launch";
    QTest::newRow("abbreviation first") << "EKF error"
                                        << "E.K.F. error";
    QTest::newRow("lower-case token") << "wp reached"
                                      << "waypoint reached";
    QTest::newRow("every occurrence of the spelling") << "wp 3 wp"
                                                      << "waypoint 3 waypoint";
    // A token has to stand as a word of its own to be found, but then its spelling is replaced
    // throughout the text: "wp" triggers the rewrite, and "swpx" becomes s + waypoint + x.
    QTest::newRow("also inside words") << "wp swpx"
                                       << "waypoint swaypointx";
    // Words are compared with their punctuation, so "RTL," is not the token "RTL" and stays.
    QTest::newRow("punctuation is part of the word") << "Mode RTL, now"
                                                     << "Mode RTL, now";
    QTest::newRow("auto rtl") << "AUTO_RTL engaged"
                              << "auto return to launch engaged";
    QTest::newRow("several tokens") << "PREARM: ACCEL ERR"
                                    << "PREARM: accelerometer error";
    // Three rewrites meet in one number: the sign, the decimal point and the unit.
    QTest::newRow("negative decimal metres") << "Altitude -3.5m"
                                             << "Altitude negative 3 point 5 meters";
    QTest::newRow("minus and blanks") << "Offset - 7"
                                      << "Offset negative 7";
    QTest::newRow("dash without digit") << "Pre-flight"
                                        << "Pre-flight";
    // The 2 stands after one point and before the next, so a rewrite that used up the digits on
    // both sides would miss the second point.
    QTest::newRow("two points") << "Version 1.2.3"
                                << "Version 1 point 2 point 3";
    QTest::newRow("metres at the end") << "Climb to 20m"
                                       << "Climb to 20 meters";
    QTest::newRow("metres before punctuation") << "Climb 20m, then 5m."
                                               << "Climb 20 meters, then 5 meters.";
    // The m counts as metres only when no letter follows it.
    QTest::newRow("m before a letter") << "Wait 20min"
                                       << "Wait 20min";
    // 1500 ms is 1 s with 500 ms left over; "millisecond" stays singular whatever the count.
    QTest::newRow("seconds and milliseconds") << "Timeout 1500ms"
                                              << "Timeout 1 second and 500 millisecond";
    QTest::newRow("minutes and seconds") << "125000ms"
                                         << "2 minutes and 5 seconds";
    QTest::newRow("one second") << "1000ms"
                                << "1 second";
    QTest::newRow("plural seconds") << "Retry in 2000ms"
                                    << "Retry in 2 seconds";
    QTest::newRow("one minute") << "60000ms"
                                << "1 minute";
    // 61500 ms is 1 min, 1 s and 500 ms; once there are minutes, the remaining milliseconds are
    // left out.
    QTest::newRow("minute and second, milliseconds dropped") << "61500ms"
                                                             << "1 minute and 1 second";
    QTest::newRow("below a second") << "999ms"
                                    << "999ms";
    QTest::newRow("same duration twice") << "1500ms then 1500ms"
                                         << "1 second and 500 millisecond then 1 second and 500 millisecond";
    // Just the first duration found is converted, and the result replaces that same spelling
    // elsewhere. That is why the row above changes twice while 2500ms is left alone here.
    QTest::newRow("only the first duration") << "1500ms then 2500ms"
                                             << "1 second and 500 millisecond then 2500ms";
    // The number does not fit a 64-bit integer, and the text is expected back unchanged.
    QTest::newRow("too many digits") << "99999999999999999999999ms"
                                     << "99999999999999999999999ms";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_AudioOutput::fixTextForSpeech()
{
    QFETCH(QString, text);
    QTEST(AudioOutput::fixTextForSpeech(text), "spoken");
}

void tst_AudioOutput::sayBeforeInit()
{
    QTest::ignoreMessage(QtWarningMsg, "AudioOutput not initialized. Call init() before using say().");
    _audio->say(QStringLiteral("hello"));
    QVERIFY(_engine->said.isEmpty());
}

void tst_AudioOutput::initWithoutEngines()
{
    _engine->engines.clear();
    QTest::ignoreMessage(QtWarningMsg, "No available QTextToSpeech engines found.");
    _audio->init(false);
    QVERIFY(!_audio->isInitialized());
    QVERIFY(_engine->selectedEngines.isEmpty());

    // A failed init() leaves the object as it was before: say() warns again and drops the text.
    QTest::ignoreMessage(QtWarningMsg, "AudioOutput not initialized. Call init() before using say().");
    _audio->say(QStringLiteral("hello"));
    QVERIFY(_engine->said.isEmpty());
}

void tst_AudioOutput::initEngineSelectionFails()
{
    _engine->engineSelectable = false;
    QTest::ignoreMessage(QtWarningMsg, "Failed to set the TTS engine.");
    _audio->init(false);
    QVERIFY(!_audio->isInitialized());
    // One entry holding a null string, not an empty list: setEngine() was tried once, without
    // naming an engine.
    QCOMPARE(_engine->selectedEngines, QStringList(QString()));
}

void tst_AudioOutput::initOnlyOnce()
{
    _audio->init(false);
    QVERIFY(_audio->isInitialized());
    // The second call is ignored as a whole, its mute argument included; otherwise isMuted() would
    // be true and a volume of 0.0 would be logged.
    _audio->init(true);
    QCOMPARE(_engine->selectedEngines.count(), 1);
    QVERIFY(!_audio->isMuted());
    QVERIFY(_engine->volumes.isEmpty());
}

void tst_AudioOutput::speaksOneTextAtATime()
{
    _audio->init(false);
    _audio->say(QStringLiteral("Mode RTL"));
    _audio->say(QStringLiteral("Altitude 5m"));
    _audio->say(QStringLiteral("third"));
    // Qt's engine cuts the current text off when given another, so the next waits for the end.
    QCOMPARE(_engine->said, QStringList { QStringLiteral("Mode return To launch") });
    // A text counts as pending until the engine reports its start, so this is one handed over plus
    // two waiting.
    QCOMPARE(_audio->pendingTextCount(), 3);

    _engine->start();
    QCOMPARE(_audio->pendingTextCount(), 2);
    // The end of a text, not its start, releases the next one. It is handed over within this call,
    // so the log can be read right after it.
    _engine->finish();
    QCOMPARE(_engine->said.last(), QStringLiteral("Altitude 5 meters"));
    _engine->start();
    _engine->finish();
    _engine->start();
    _engine->finish();
    QCOMPARE(_engine->said.count(), 3);
    QCOMPARE(_engine->said.last(), QStringLiteral("third"));
    QCOMPARE(_audio->pendingTextCount(), 0);

    // Idle again: the next text goes to the engine at once.
    _audio->say(QStringLiteral("fourth"));
    QCOMPARE(_engine->said.last(), QStringLiteral("fourth"));
    QCOMPARE(_engine->stopCount, 0);
}

void tst_AudioOutput::queueOverflow()
{
    _audio->init(false);
    for (int i = 1; i <= 20; ++i) {
        _audio->say(QStringLiteral("text %1").arg(i));
    }
    // "text 1" is with the engine but has not started, so it takes up one of the twenty places.
    QCOMPARE(_audio->pendingTextCount(), 20);
    QCOMPARE(_engine->stopCount, 0);

    QTest::ignoreMessage(QtWarningMsg, "Text queue exceeded maximum size. Stopped current speech.");
    // The text that finds the queue full is not the one lost: speech is stopped, the twenty
    // pending texts are dropped, and the new one goes straight to the engine, leaving a count of
    // 1.
    _audio->say(QStringLiteral("text 21"));
    QCOMPARE(_engine->stopCount, 1);
    QCOMPARE(_engine->said, (QStringList { QStringLiteral("text 1"), QStringLiteral("text 21") }));
    QCOMPARE(_audio->pendingTextCount(), 1);

    // The dropped texts never come back.
    _engine->start();
    _engine->finish();
    QCOMPARE(_engine->said.count(), 2);
    QCOMPARE(_audio->pendingTextCount(), 0);
}

void tst_AudioOutput::startedTextLeavesRoomForTwenty()
{
    _audio->init(false);
    _audio->say(QStringLiteral("speaking"));
    // Starting takes "speaking" out of the count, so twenty more fit behind it, one more than in
    // queueOverflow().
    _engine->start();
    for (int i = 1; i <= 20; ++i) {
        _audio->say(QStringLiteral("waiting %1").arg(i));
    }
    QCOMPARE(_engine->stopCount, 0);
    QCOMPARE(_audio->pendingTextCount(), 20);

    QTest::ignoreMessage(QtWarningMsg, "Text queue exceeded maximum size. Stopped current speech.");
    _audio->say(QStringLiteral("latest"));
    QCOMPARE(_engine->stopCount, 1);
    QCOMPARE(_engine->said.last(), QStringLiteral("latest"));
}

void tst_AudioOutput::muteAndUnmute()
{
    _audio->init(false);
    // Starting unmuted leaves the engine's volume untouched.
    QVERIFY(_engine->volumes.isEmpty());

    _audio->setMuted(true);
    QVERIFY(_audio->isMuted());
    QCOMPARE(_engine->volumes, QList<double> { 0.0 });
    _audio->say(QStringLiteral("silent"));
    QVERIFY(_engine->said.isEmpty());

    // Setting the state it already has sends no second volume.
    _audio->setMuted(true);
    QCOMPARE(_engine->volumes.count(), 1);

    _audio->setMuted(false);
    QCOMPARE(_engine->volumes, (QList<double> { 0.0, 1.0 }));
    _audio->say(QStringLiteral("heard"));
    // "silent" is missing here because texts given while muted are discarded, not kept for later.
    QCOMPARE(_engine->said, QStringList { QStringLiteral("heard") });
}

void tst_AudioOutput::mutedFromTheStart()
{
    _audio->init(true);
    QVERIFY(_audio->isMuted());
    QCOMPARE(_engine->volumes, QList<double> { 0.0 });
    _audio->say(QStringLiteral("silent"));
    QVERIFY(_engine->said.isEmpty());
}

void tst_AudioOutput::mutedFollowsSetting()
{
    Fact muted(0, QStringLiteral("audioMuted"), FactMetaData::valueTypeBool);
    // Set before init(), so the first volume of 0.0 comes from the setting's initial value.
    muted.setRawValue(true);
    _audio->init(&muted);
    QVERIFY(_audio->isMuted());
    // The change arrives through the Fact alone, without a call to setMuted(). The Fact is local
    // and is destroyed before cleanup() destroys the AudioOutput.
    muted.setRawValue(false);
    QVERIFY(!_audio->isMuted());
    QCOMPARE(_engine->volumes, QList<double>({ 0.0, 1.0 }));
    _audio->say(QStringLiteral("heard"));
    QCOMPARE(_engine->said, QStringList { QStringLiteral("heard") });
}

void tst_AudioOutput::speechNotSupported()
{
    _audio->init(false);
    // Turned off only after init(), which shows that say() asks canSpeak() for itself. The warning
    // quotes the text as given, not as rewritten.
    _engine->speakable = false;
    QTest::ignoreMessage(QtWarningMsg, "Speech Not Supported: Mode RTL");
    _audio->say(QStringLiteral("Mode RTL"));
    QVERIFY(_engine->said.isEmpty());
}

void tst_AudioOutput::translateModifier()
{
    _audio->init(false);
    _audio->say(QStringLiteral("EKF error"), AudioOutput::Translate);
    QCOMPARE(_engine->said, QStringList { QStringLiteral("E.K.F. error") });
}

void tst_AudioOutput::englishLocaleOnEngineChange()
{
    _audio->init(false);
    // The test emits this itself because RecordingEngine::setEngine() does not. With only a German
    // locale on offer, none is set.
    emit _engine->engineChanged(QStringLiteral("recorder"));
    QVERIFY(_engine->localesSet.isEmpty());

    _engine->locales << QLocale(QLocale::English, QLocale::UnitedStates);
    emit _engine->engineChanged(QStringLiteral("recorder"));
    QCOMPARE(_engine->localesSet, QList<QLocale> { QLocale(QLocale::English, QLocale::UnitedStates) });
}

void tst_AudioOutput::processWideInstance()
{
    // Qt complains about the "none" engine the object starts with.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("plug-in \"none\" is not supported")));
    AudioOutput* audio = AudioOutput::instance();
    QVERIFY(audio);
    // Repeated calls must return the same object, which is separate from _audio and still needs
    // its own init().
    QCOMPARE(AudioOutput::instance(), audio);
    QVERIFY(!audio->isInitialized());
}

QTEST_GUILESS_MAIN(tst_AudioOutput)
#include "tst_AudioOutput.moc"
