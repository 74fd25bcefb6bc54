#pragma once

// One streamed flight log on disk, as the log transfer page lists it: its name, size, whether it is
// selected, being written, being uploaded or already uploaded (an ".uploaded" marker beside it).
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

class MAVLinkLogFiles : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(bool uploaded READ uploaded NOTIFY uploadedChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY uploadingChanged)
    Q_PROPERTY(bool writing READ writing NOTIFY writingChanged)
    Q_PROPERTY(qreal progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(quint32 size READ size NOTIFY sizeChanged)

public:
    // newFile: being created by a stream (size 0, not uploaded); otherwise read from the disk.
    MAVLinkLogFiles(QObject* parent, const QString& filePath, bool newFile = false);

    QString name() const { return _name; }
    bool selected() const { return _selected; }
    bool uploaded() const { return _uploaded; }
    bool uploading() const { return _uploading; }
    bool writing() const { return _writing; }
    qreal progress() const { return _progress; }
    quint32 size() const { return _size; }

    void setSelected(bool selected);
    void setUploaded(bool uploaded);
    void setUploading(bool uploading);
    void setWriting(bool writing);
    void setProgress(qreal progress);
    void setSize(quint32 size);

    // The marker's path for a log's path: ".ulg" replaced by ".uploaded".
    static QString uploadMarkerPath(const QString& logPath);

signals:
    void selectedChanged();
    void uploadedChanged();
    void uploadingChanged();
    void writingChanged();
    void progressChanged();
    void sizeChanged();

private:
    QString _name;
    bool _selected = false;
    bool _uploaded = false;
    bool _uploading = false;
    bool _writing = false;
    qreal _progress = 0;
    quint32 _size = 0;
};
