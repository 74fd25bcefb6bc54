/*
 * Owns the map reader and the backend that listens to it, and deletes the backend before the
 * reader.
 */
#include "Viewer3DManager.h"

#include "OsmParser.h"
#include "Viewer3DQmlBackend.h"

Viewer3DManager::Viewer3DManager(QObject* parent)
    : QObject(parent)
    , _qmlBackend(new Viewer3DQmlBackend(this))
    , _osmParser(new OsmParser())
{
    _qmlBackend->init(_osmParser);
}

Viewer3DManager::~Viewer3DManager()
{
    delete _qmlBackend;
    delete _osmParser;
}
