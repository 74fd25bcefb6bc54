/*
 * Holds the out-of-line constructor and destructor of the abstract engine interface.
 */
#include "AudioOutputEngine.h"

AudioOutputEngine::AudioOutputEngine(QObject* parent)
    : QObject(parent)
{
}

AudioOutputEngine::~AudioOutputEngine() = default;
