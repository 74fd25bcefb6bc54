// Qt's text-to-speech behind AudioOutput, with whatever engine the machine has (flite on the build
// machines). Without an audio device the engine fails each text, which ends it just as well.

#include "AudioOutput.h"
#include "KVXTextToSpeechEngine.h"

#include <QtTest/QtTest>
#include <QtTextToSpeech/QTextToSpeech>

class tst_KVXTextToSpeechEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void defaultEngine();
    void textStartsAndFinishes();
    void audioOutputDrainsItsQueue();
    void muteSetsEngineVolume();

private:
    std::unique_ptr<KVXTextToSpeechEngine> _makeEngine();
};

void tst_KVXTextToSpeechEngine::initTestCase()
{
    if (QTextToSpeech::availableEngines().isEmpty()) {
        QSKIP("no text-to-speech engine installed");
    }
}

void tst_KVXTextToSpeechEngine::init()
{
    // Our own warnings fail the test; the audio back end's complaints about a missing device do not.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("AudioOutput|TTS engine|Text queue|Speech Not")));
}

std::unique_ptr<KVXTextToSpeechEngine> tst_KVXTextToSpeechEngine::_makeEngine()
{
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("plug-in \"none\" is not supported")));
    return std::make_unique<KVXTextToSpeechEngine>();
}

void tst_KVXTextToSpeechEngine::defaultEngine()
{
    auto engine = _makeEngine();
    QVERIFY(!engine->canSpeak());
    QVERIFY(engine->setEngine(QString()));
    QVERIFY(engine->canSpeak());
    QVERIFY(!engine->availableLocales().isEmpty());
}

void tst_KVXTextToSpeechEngine::textStartsAndFinishes()
{
    auto engine = _makeEngine();
    QVERIFY(engine->setEngine(QString()));
    QSignalSpy started(engine.get(), &AudioOutputEngine::sayingStarted);
    QSignalSpy finished(engine.get(), &AudioOutputEngine::sayingFinished);
    engine->say(QStringLiteral("one"));
    QVERIFY(finished.wait(15000));
    QCOMPARE(started.count(), 1);
    // A failing text may raise more than one error; it still finishes once.
    QTest::qWait(0);
    QCOMPARE(finished.count(), 1);
}

void tst_KVXTextToSpeechEngine::audioOutputDrainsItsQueue()
{
    auto owned = _makeEngine();
    KVXTextToSpeechEngine* engine = owned.release();
    AudioOutput audio(engine);
    audio.init(false);
    QVERIFY(audio.isInitialized());

    QSignalSpy finished(engine, &AudioOutputEngine::sayingFinished);
    audio.say(QStringLiteral("one"));
    audio.say(QStringLiteral("two"));
    audio.say(QStringLiteral("three"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, 30000);
    QCOMPARE(audio.pendingTextCount(), 0);
}

void tst_KVXTextToSpeechEngine::muteSetsEngineVolume()
{
    auto owned = _makeEngine();
    KVXTextToSpeechEngine* engine = owned.release();
    AudioOutput audio(engine);
    audio.init(true);
    auto* speech = engine->findChild<QTextToSpeech*>();
    QVERIFY(speech);
    QCOMPARE(speech->volume(), 0.0);
    audio.setMuted(false);
    QCOMPARE(speech->volume(), 1.0);
}

QTEST_GUILESS_MAIN(tst_KVXTextToSpeechEngine)
#include "tst_KVXTextToSpeechEngine.moc"
