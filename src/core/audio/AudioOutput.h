#pragma once

// The process-wide announcer: speaks short texts from the vehicles and their services, rewritten so
// that the engine pronounces abbreviations, negative numbers, decimal points, metres and durations
// as words. Texts wait in a queue of at most maxPendingTexts for the engine; past that the engine is
// stopped and the queue dropped, so announcements never lag far behind events.
//
// Threading: created and used on the GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QQueue>
#include <QtCore/QString>

class AudioOutputEngine;
class Fact;

class AudioOutput : public QObject
{
    Q_OBJECT

public:
    enum TextMod {
        None = 0,
        Translate = 1,
    };
    Q_ENUM(TextMod)
    Q_DECLARE_FLAGS(TextMods, TextMod)

    // Takes ownership of the engine; without one it speaks through Qt's text-to-speech.
    explicit AudioOutput(AudioOutputEngine* engine = nullptr, QObject* parent = nullptr);
    ~AudioOutput() override;

    // Created on the first call; destroyed with the application object, after which a call creates
    // a new one; null once the process has begun to exit.
    static AudioOutput* instance();
    // Puts the given object in place of the process-wide one, which is deleted; the accessor then
    // owns it as its own. Tests give one built over a recording engine.
    static void setInstance(AudioOutput* audio);

    // Selects the platform's default engine and applies the mute setting; the settings' later
    // changes arrive through setMuted. A second call does nothing.
    void init(bool muted);
    // The same with the mute state taken from the setting (audioMuted), whose later changes are
    // followed; a null fact counts as not muted.
    void init(Fact* mutedFact);

    bool isInitialized() const { return _initialized; }
    bool isMuted() const { return _muted; }

    // Texts handed over whose synthesis has not started yet.
    int pendingTextCount() const;

    void say(const QString& text, TextMods textMods = None);

    static QString fixTextForSpeech(const QString& text);

    static constexpr int maxPendingTexts = 20;

public slots:
    void setMuted(bool muted);

private:
    void _sayNext();
    void _engineChanged();

    AudioOutputEngine* _engine = nullptr; // child
    QQueue<QString> _queue;
    bool _speaking = false; // a text is with the engine
    bool _currentStarted = false; // and its synthesis has begun
    bool _initialized = false;
    bool _muted = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AudioOutput::TextMods)
