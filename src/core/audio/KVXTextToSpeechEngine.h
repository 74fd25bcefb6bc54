#pragma once

// AudioOutputEngine on Qt's QTextToSpeech. Qt 6.4 has no queue of its own (a new say() cuts the
// current text off), so this reports when a text has started and finished and AudioOutput hands
// over the next one.
//
// Threading: GUI thread only, like its AudioOutput.

#include "AudioOutputEngine.h"

class QTextToSpeech;

class KVXTextToSpeechEngine : public AudioOutputEngine
{
    Q_OBJECT

public:
    explicit KVXTextToSpeechEngine(QObject* parent = nullptr);
    ~KVXTextToSpeechEngine() override;

    QStringList availableEngines() const override;
    bool setEngine(const QString& engineName) override;
    QList<QLocale> availableLocales() const override;
    void setLocale(const QLocale& locale) override;
    bool canSpeak() const override;
    void say(const QString& text) override;
    void stop() override;
    void setVolume(double volume) override;
    void connectDebugTraces() override;

private:
    void _stateChanged(int state);
    void _errorOccurred();
    void _finish();

    QTextToSpeech* _speech = nullptr; // child
    // Counts the texts handed over, so that the end of a stopped text is not taken for the next's.
    quint64 _textNumber = 0;
    bool _awaitingEnd = false;
    bool _started = false;
};
