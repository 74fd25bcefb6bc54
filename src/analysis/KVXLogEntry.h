#pragma once

// One log stored on board the vehicle, as the log download page lists it. id is the row in the
// list; the vehicle's own log number is id plus the controller's log-number offset.
//
// Threading: GUI thread only.

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>

class KVXLogEntry : public QObject
{
    Q_OBJECT
    Q_PROPERTY(uint id READ id NOTIFY idChanged)
    Q_PROPERTY(QDateTime time READ time NOTIFY timeChanged)
    Q_PROPERTY(uint size READ size NOTIFY sizeChanged)
    Q_PROPERTY(QString sizeStr READ sizeStr NOTIFY sizeChanged)
    Q_PROPERTY(bool received READ received NOTIFY receivedChanged)
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)

public:
    KVXLogEntry(uint32_t id, const QDateTime& time = QDateTime(), uint32_t size = 0, bool received = false,
        QObject* parent = nullptr);

    uint id() const { return _id; }
    QDateTime time() const { return _time; }
    uint size() const { return _size; }
    QString sizeStr() const;
    bool received() const { return _received; }
    bool selected() const { return _selected; }
    QString status() const { return _status; }

    void setTime(const QDateTime& time);
    void setSize(uint32_t size);
    void setReceived(bool received);
    void setSelected(bool selected);
    void setStatus(const QString& status);

signals:
    void idChanged();
    void timeChanged();
    void sizeChanged();
    void receivedChanged();
    void selectedChanged();
    void statusChanged();

private:
    uint32_t _id = 0;
    uint32_t _size = 0;
    QDateTime _time;
    bool _received = false;
    bool _selected = false;
    QString _status;
};
