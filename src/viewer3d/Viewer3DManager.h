#pragma once

// What the 3D view creates while it is enabled: the OpenStreetMap reader and the reference
// coordinate's backend, wired together.
//
// Threading: GUI thread.

#include <QtCore/QObject>

class OsmParser;
class Viewer3DQmlBackend;

Q_MOC_INCLUDE("OsmParser.h")
Q_MOC_INCLUDE("Viewer3DQmlBackend.h")

class Viewer3DManager : public QObject
{
    Q_OBJECT

    Q_PROPERTY(OsmParser* osmParser READ osmParser CONSTANT)
    Q_PROPERTY(Viewer3DQmlBackend* qmlBackend READ qmlBackend CONSTANT)

public:
    explicit Viewer3DManager(QObject* parent = nullptr);
    ~Viewer3DManager() override;

    OsmParser* osmParser() const { return _osmParser; }
    Viewer3DQmlBackend* qmlBackend() const { return _qmlBackend; }

private:
    Viewer3DQmlBackend* _qmlBackend = nullptr;
    OsmParser* _osmParser = nullptr;
};
