#pragma once

// A line's look: "border" of polygons and circles, "line" of polylines.
//
// Threading: GUI thread.

#include <QtCore/QObject>
#include <QtGui/QColor>

class KVXMapLineProperties : public QObject
{
    Q_OBJECT

    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit KVXMapLineProperties(QObject* parent)
        : QObject(parent)
    {
    }

    double width() const { return _width; }
    void setWidth(double width);
    QColor color() const { return _color; }
    void setColor(const QColor& color);

signals:
    void widthChanged();
    void colorChanged();

private:
    double _width = 1;
    QColor _color = Qt::black;
};
