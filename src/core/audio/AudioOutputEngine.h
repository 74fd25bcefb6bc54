#pragma once

// The speech engine as AudioOutput needs it: engine selection, one text at a time, stop and
// volume, and word of when a text has started and finished. KVXTextToSpeechEngine puts Qt's
// QTextToSpeech behind it; tests put a recorder behind it.
//
// Threading: lives on the thread of its AudioOutput (the GUI thread) and is only used there.

#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QObject>
#include <QtCore/QStringList>

class AudioOutputEngine : public QObject
{
    Q_OBJECT

public:
    explicit AudioOutputEngine(QObject* parent = nullptr);
    ~AudioOutputEngine() override;

    virtual QStringList availableEngines() const = 0;
    // Switches to the named engine; an empty name is the platform's default.
    virtual bool setEngine(const QString& engineName) = 0;
    virtual QList<QLocale> availableLocales() const = 0;
    virtual void setLocale(const QLocale& locale) = 0;

    // False when the selected engine cannot synthesise speech at all.
    virtual bool canSpeak() const = 0;

    // Speaks the text; AudioOutput hands over the next text only after sayingFinished.
    virtual void say(const QString& text) = 0;
    // Drops what is being spoken; no sayingFinished follows for it.
    virtual void stop() = 0;
    virtual void setVolume(double volume) = 0;

    // Traces the engine's own state, error, locale and volume changes at debug level.
    virtual void connectDebugTraces() { }

signals:
    void engineChanged(const QString& engine);
    // Synthesis of the text last handed to say() has begun.
    void sayingStarted();
    // The text last handed to say() is done: spoken or failed.
    void sayingFinished();
};
