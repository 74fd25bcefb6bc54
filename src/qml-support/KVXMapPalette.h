#pragma once

// Colours for text drawn over the map: white with a dark outline over dark imagery (lightColors),
// black with a light outline otherwise.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtGui/QColor>

class KVXMapPalette : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool lightColors READ lightColors WRITE setLightColors NOTIFY paletteChanged)
    Q_PROPERTY(QColor text READ text NOTIFY paletteChanged)
    Q_PROPERTY(QColor textOutline READ textOutline NOTIFY paletteChanged)

public:
    explicit KVXMapPalette(QObject* parent = nullptr);

    bool lightColors() const { return _lightColors; }
    void setLightColors(bool lightColors);
    QColor text() const;
    QColor textOutline() const;

signals:
    void paletteChanged();

private:
    bool _lightColors = false;
};
