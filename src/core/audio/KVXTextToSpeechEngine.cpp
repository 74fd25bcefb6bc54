/*
 * Turns the state and error signals of QTextToSpeech into the start and end reports that
 * AudioOutput's queue relies on. say() gives the text a number and sets _awaitingEnd; while that
 * is set, _stateChanged() reports the start and either a return to Ready or an error leads to
 * _finish(). The end is posted to the event loop with the text's number, so it can be discarded if
 * another text has been handed over by then.
 */
#include "KVXTextToSpeechEngine.h"

#include "KVXLoggingCategory.h"

#include <QtCore/QTimer>
#include <QtTextToSpeech/QTextToSpeech>

KVX_DECLARE_LOGGING_CATEGORY(AudioOutputLog)

KVXTextToSpeechEngine::KVXTextToSpeechEngine(QObject* parent)
    : AudioOutputEngine(parent)
    // "none" keeps Qt from loading the default engine before the boot asks for it.
    , _speech(new QTextToSpeech(QStringLiteral("none"), this))
{
    connect(_speech, &QTextToSpeech::engineChanged, this, &AudioOutputEngine::engineChanged);
    connect(_speech, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) { _stateChanged(state); });
    connect(_speech, &QTextToSpeech::errorOccurred, this, &KVXTextToSpeechEngine::_errorOccurred);
}

KVXTextToSpeechEngine::~KVXTextToSpeechEngine() = default;

QStringList KVXTextToSpeechEngine::availableEngines() const
{
    return QTextToSpeech::availableEngines();
}

bool KVXTextToSpeechEngine::setEngine(const QString& engineName)
{
    return _speech->setEngine(engineName);
}

QList<QLocale> KVXTextToSpeechEngine::availableLocales() const
{
    return _speech->availableLocales();
}

void KVXTextToSpeechEngine::setLocale(const QLocale& locale)
{
    _speech->setLocale(locale);
}

// The engine "none" from the constructor has no voice. Error reasons other than Initialization do
// not count here, so one failed text does not block those after it.
bool KVXTextToSpeechEngine::canSpeak() const
{
    return _speech->engine() != QLatin1String("none")
        && _speech->errorReason() != QTextToSpeech::ErrorReason::Initialization;
}

void KVXTextToSpeechEngine::say(const QString& text)
{
    ++_textNumber;
    // Set before the text is passed on, since state and error signals may arrive during that call
    // and are ignored while this is false.
    _awaitingEnd = true;
    // After a stop the engine may still be speaking: no new Speaking state will announce the text.
    _started = _speech->state() == QTextToSpeech::Speaking;
    if (_started) {
        emit sayingStarted();
    }
    _speech->say(text);
}

void KVXTextToSpeechEngine::stop()
{
    // Cleared first, so the state change caused by the stop is not taken for the normal end of the
    // text.
    _awaitingEnd = false;
    _speech->stop();
}

void KVXTextToSpeechEngine::setVolume(double volume)
{
    _speech->setVolume(volume);
}

void KVXTextToSpeechEngine::_stateChanged(int state)
{
    if (!_awaitingEnd) {
        return;
    }
    // A Ready that comes before Speaking does not end the text, as it has not begun yet.
    if (state == QTextToSpeech::Speaking && !_started) {
        _started = true;
        emit sayingStarted();
    } else if (state == QTextToSpeech::Ready && _started) {
        _finish();
    }
}

void KVXTextToSpeechEngine::_errorOccurred()
{
    // The first error ends the text and clears the flag; further errors for the same text find it
    // false and are ignored.
    if (_awaitingEnd) {
        _finish();
    }
}

void KVXTextToSpeechEngine::_finish()
{
    _awaitingEnd = false;
    // A text that fails before it begins is still reported as started, so every sayingFinished has
    // its sayingStarted and the text leaves pendingTextCount().
    if (!_started) {
        _started = true;
        emit sayingStarted();
    }
    // Reported from the event loop: a failing text can raise several errors in one go, and the next
    // text must not be handed over in the middle of them.
    const quint64 textNumber = _textNumber;
    QTimer::singleShot(0, this, [this, textNumber] {
        // If text 4 ends and text 5 is handed over before this runs, 4 no longer equals
        // _textNumber and the report is dropped. AudioOutput would otherwise take it for the end
        // of 5 and cut that off with the next text.
        if (textNumber == _textNumber) {
            emit sayingFinished();
        }
    });
}

// Every call adds another set of connections, so a second one would log each change twice.
void KVXTextToSpeechEngine::connectDebugTraces()
{
    connect(_speech, &QTextToSpeech::stateChanged, this,
        [](QTextToSpeech::State state) { qCDebug(AudioOutputLog) << "TTS state changed to" << state; });
    connect(_speech, &QTextToSpeech::errorOccurred, this,
        [](QTextToSpeech::ErrorReason reason, const QString& errorString) {
            qCDebug(AudioOutputLog) << "TTS error" << reason << errorString;
        });
    connect(_speech, &QTextToSpeech::localeChanged, this,
        [](const QLocale& locale) { qCDebug(AudioOutputLog) << "TTS locale changed to" << locale; });
    connect(_speech, &QTextToSpeech::volumeChanged, this,
        [](double volume) { qCDebug(AudioOutputLog) << "TTS volume changed to" << volume; });
}
