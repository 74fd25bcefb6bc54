/*
 * Rewrites a text for the ear, queues it and feeds the engine one text at a time. say() drops a
 * text unless init() has succeeded, the output is not muted and the engine can speak; what passes
 * goes through fixTextForSpeech() into _queue, and _sayNext() hands over the head when nothing is
 * being spoken. From there the engine's signals drive the queue: sayingStarted marks the current
 * text as begun, sayingFinished clears _speaking and calls _sayNext() again. _speaking and
 * _currentStarted must therefore follow the engine exactly, also when a full queue makes say()
 * stop it.
 */
#include "AudioOutput.h"

#include "AudioOutputEngine.h"
#include "Fact.h"
#include "KVXLoggingCategory.h"
#include "KVXProcessWide.h"
#include "KVXTextToSpeechEngine.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

// KVXTextToSpeechEngine.cpp logs its traces in this category too, through a declaration of its
// own.
KVX_LOGGING_CATEGORY(AudioOutputLog, "kvx.audio.audiooutput")

namespace {

// Upper-case token in a text -> how the engine should say it.
const QHash<QString, QString> textSubstitutions {
    { QStringLiteral("ERR"), QStringLiteral("error") },
    { QStringLiteral("POSCTL"), QStringLiteral("Position Control") },
    { QStringLiteral("ALTCTL"), QStringLiteral("Altitude Control") },
    { QStringLiteral("AUTO_RTL"), QStringLiteral("auto return to launch") },
    { QStringLiteral("RTL"), QStringLiteral("return To launch") },
    { QStringLiteral("ACCEL"), QStringLiteral("accelerometer") },
    { QStringLiteral("RC_MAP_MODE_SW"), QStringLiteral("RC mode switch") },
    { QStringLiteral("REJ"), QStringLiteral("rejected") },
    { QStringLiteral("WP"), QStringLiteral("waypoint") },
    { QStringLiteral("CMD"), QStringLiteral("command") },
    { QStringLiteral("COMPID"), QStringLiteral("component eye dee") },
    { QStringLiteral("PARAMS"), QStringLiteral("parameters") },
    { QStringLiteral("ID"), QStringLiteral("I.D.") },
    { QStringLiteral("ADSB"), QStringLiteral("A.D.S.B.") },
    { QStringLiteral("EKF"), QStringLiteral("E.K.F.") },
    { QStringLiteral("PREARM"), QStringLiteral("pre arm") },
    { QStringLiteral("PITOT"), QStringLiteral("pee toe") },
    { QStringLiteral("SERVOX_FUNCTION"), QStringLiteral("Servo X Function") },
};

// "1500" -> "1 second and 500 millisecond", "125000" -> "2 minutes and 5 seconds".
QString durationPhrase(qulonglong milliseconds)
{
    auto plural = [](qulonglong n) { return n > 1 ? QStringLiteral("s") : QString(); };
    // Below one minute the remainder is kept: 1500 gives 1500 / 1000 = 1 second and 1500 % 1000 =
    // 500 milliseconds, while 2000 gives just "2 seconds".
    if (milliseconds < 60000) {
        const qulonglong seconds = milliseconds / 1000;
        QString phrase = QStringLiteral("%1 second%2").arg(seconds).arg(plural(seconds));
        if (milliseconds % 1000 != 0) {
            phrase += QStringLiteral(" and %1 millisecond").arg(milliseconds % 1000);
        }
        return phrase;
    }
    // From one minute on, what is left below a full second is dropped: 61500 gives 1 minute and
    // (61500 % 60000) / 1000 = 1 second. 120000 leaves 0 seconds and ends after "2 minutes".
    const qulonglong minutes = milliseconds / 60000;
    QString phrase = QStringLiteral("%1 minute%2").arg(minutes).arg(plural(minutes));
    const qulonglong seconds = (milliseconds % 60000) / 1000;
    if (seconds != 0) {
        phrase += QStringLiteral(" and %1 second%2").arg(seconds).arg(plural(seconds));
    }
    return phrase;
}

} // namespace

AudioOutput::AudioOutput(AudioOutputEngine* engine, QObject* parent)
    : QObject(parent)
    , _engine(engine ? engine : new KVXTextToSpeechEngine())
{
    _engine->setParent(this);
    connect(_engine, &AudioOutputEngine::sayingStarted, this, [this] { _currentStarted = true; });
    // The end of one text is what pulls the next out of the queue. Without this signal _speaking
    // stays set and the queued texts keep waiting.
    connect(_engine, &AudioOutputEngine::sayingFinished, this, [this] {
        _speaking = false;
        _sayNext();
    });
}

AudioOutput::~AudioOutput() = default;

AudioOutput* AudioOutput::instance()
{
    return KVXProcessWide<AudioOutput>::instance();
}

void AudioOutput::setInstance(AudioOutput* audio)
{
    KVXProcessWide<AudioOutput>::replace(audio);
}

void AudioOutput::init(bool muted)
{
    if (_initialized) {
        return;
    }
    if (_engine->availableEngines().isEmpty()) {
        qCWarning(AudioOutputLog) << "No available QTextToSpeech engines found.";
        return;
    }
    if (!_engine->setEngine(QString())) {
        qCWarning(AudioOutputLog) << "Failed to set the TTS engine.";
        return;
    }

    connect(_engine, &AudioOutputEngine::engineChanged, this, &AudioOutput::_engineChanged);
    if (AudioOutputLog().isDebugEnabled()) {
        _engine->connectDebugTraces();
    }

    setMuted(muted);
    // Set last, so a return above for a missing or refused engine leaves the object uninitialized
    // and init() can be tried again.
    _initialized = true;
}

void AudioOutput::init(Fact* mutedFact)
{
    if (_initialized) {
        return;
    }
    if (!mutedFact) {
        init(false);
        return;
    }
    init(mutedFact->rawValue().toBool());
    // Followed after a successful init() only; a failed attempt leaves no connection behind, so a
    // retry cannot connect the same fact twice.
    if (_initialized) {
        connect(mutedFact, &Fact::rawValueChanged, this, [this](const QVariant& muted) { setMuted(muted.toBool()); });
    }
}

void AudioOutput::_engineChanged()
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    if (_engine->availableLocales().contains(english)) {
        _engine->setLocale(english);
    }
}

// Muting turns the volume down but does not stop the engine: the current text and those already
// queued run on at volume 0, while say() discards new ones. Unmuting in the middle makes the rest
// audible again.
void AudioOutput::setMuted(bool muted)
{
    if (_muted == muted) {
        return;
    }
    _muted = muted;
    _engine->setVolume(muted ? 0.0 : 1.0);
}

// A text handed to the engine still counts until its synthesis begins: 3 queued texts and one not
// yet started give 4, and 3 once sayingStarted has arrived.
int AudioOutput::pendingTextCount() const
{
    return _queue.count() + ((_speaking && !_currentStarted) ? 1 : 0);
}

void AudioOutput::say(const QString& text, TextMods textMods)
{
    if (!_initialized) {
        qCWarning(AudioOutputLog) << "AudioOutput not initialized. Call init() before using say().";
        return;
    }
    if (_muted) {
        return;
    }
    if (!_engine->canSpeak()) {
        qCWarning(AudioOutputLog).noquote() << "Speech Not Supported:" << text;
        return;
    }

    // With one text being spoken and 20 queued, the next call drops those 20, cuts the spoken one
    // off and is then the sole text in the queue. A stopped text brings no sayingFinished, so
    // _speaking has to be cleared here; otherwise _sayNext() below would return at once and
    // nothing would be spoken again.
    if (pendingTextCount() >= maxPendingTexts) {
        _queue.clear();
        _speaking = false;
        _engine->stop();
        qCWarning(AudioOutputLog) << "Text queue exceeded maximum size. Stopped current speech.";
    }

    QString spoken = fixTextForSpeech(text);
    if (textMods.testFlag(Translate)) {
        spoken = tr("%1").arg(spoken);
    }
    _queue.enqueue(spoken);
    _sayNext();
}

void AudioOutput::_sayNext()
{
    if (_speaking || _queue.isEmpty()) {
        return;
    }
    // Both flags are set before the engine gets the text, because it may emit sayingStarted from
    // within say(); resetting _currentStarted afterwards would wipe that out.
    _speaking = true;
    _currentStarted = false;
    _engine->say(_queue.dequeue());
}

QString AudioOutput::fixTextForSpeech(const QString& text)
{
    QString result = text;

    // Tokens are looked up as the input spells them; each occurrence, also inside longer words, is
    // replaced.
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // The lookup ignores case, but the replacement searches for the spelling found in the
        // text: "rtl" is matched through "RTL" and then replaced as "rtl".
        const auto substitution = textSubstitutions.constFind(part.toUpper());
        if (substitution != textSubstitutions.constEnd()) {
            result.replace(part, substitution.value());
        }
    }

    // The lookahead leaves the digit in place, so "-5" and "- 5" both become "negative 5", while a
    // hyphen before a letter stays.
    static const QRegularExpression negativeRegExp(QStringLiteral("-\\s*(?=\\d)"));
    result.replace(negativeRegExp, QStringLiteral("negative "));

    // Each round removes one point or one metre "m", so the loops end.
    static const QRegularExpression decimalRegExp(QStringLiteral("([0-9]+)(\\.)([0-9]+)"));
    // Matching starts afresh after each replacement because neighbouring numbers share digits:
    // "1.2.3" becomes "1 point 2.3" and then "1 point 2 point 3".
    for (QRegularExpressionMatch match = decimalRegExp.match(result); match.hasMatch();
         match = decimalRegExp.match(result)) {
        result.replace(match.capturedStart(2), match.capturedLength(2), QStringLiteral(" point "));
    }

    static const QRegularExpression metreRegExp(QStringLiteral("[0-9]*\\.?[0-9]\\s?(m)([^A-Za-z]|$)"));
    // The character after the "m" must not be a letter, which keeps "500ms" and "5mm" out of this
    // step. "12m" becomes "12 meters", whose "m" is followed by "e" and no longer matches.
    for (QRegularExpressionMatch match = metreRegExp.match(result); match.hasMatch();
         match = metreRegExp.match(result)) {
        result.replace(match.capturedStart(1), match.capturedLength(1), QStringLiteral(" meters"));
    }

    static const QRegularExpression millisecondsRegExp(QStringLiteral("((?<number>[0-9]+)ms)"));
    const QRegularExpressionMatch match = millisecondsRegExp.match(result);
    if (match.hasMatch()) {
        bool ok = false;
        const qulonglong milliseconds = match.captured(QStringLiteral("number")).toULongLong(&ok);
        // Durations under a second stay as written, and so does a number too large for 64 bits,
        // for which ok is false. "1500ms" becomes "1 second and 500 millisecond".
        if (ok && milliseconds >= 1000) {
            result.replace(match.captured(1), durationPhrase(milliseconds));
        }
    }

    return result;
}
