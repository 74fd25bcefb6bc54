/*
 * Holds the displayed state of one log and announces its changes; the state is set from outside,
 * apart from the name and, for an existing file, the size and upload flag read from disk. Setters
 * emit only when the value differs, so repeating a value does not wake the bindings.
 */
#include "MAVLinkLogFiles.h"

#include <QtCore/QFileInfo>

MAVLinkLogFiles::MAVLinkLogFiles(QObject* parent, const QString& filePath, bool newFile)
    : QObject(parent)
    , _name(QFileInfo(filePath).completeBaseName())
{
    if (!newFile) {
        _size = quint32(QFileInfo(filePath).size());
        _uploaded = QFileInfo::exists(uploadMarkerPath(filePath));
    }
}

// Only a trailing ".ulg" is cut: "logs/001.ulg" gives "logs/001.uploaded", while a path without it
// just has the suffix added.
QString MAVLinkLogFiles::uploadMarkerPath(const QString& logPath)
{
    QString marker = logPath;
    if (marker.endsWith(QLatin1String(".ulg"))) {
        marker.chop(4);
    }
    return marker + QStringLiteral(".uploaded");
}

void MAVLinkLogFiles::setSelected(bool selected)
{
    if (selected != _selected) {
        _selected = selected;
        emit selectedChanged();
    }
}

void MAVLinkLogFiles::setUploaded(bool uploaded)
{
    if (uploaded != _uploaded) {
        _uploaded = uploaded;
        emit uploadedChanged();
    }
}

void MAVLinkLogFiles::setUploading(bool uploading)
{
    if (uploading != _uploading) {
        _uploading = uploading;
        emit uploadingChanged();
    }
}

void MAVLinkLogFiles::setWriting(bool writing)
{
    if (writing != _writing) {
        _writing = writing;
        emit writingChanged();
    }
}

void MAVLinkLogFiles::setProgress(qreal progress)
{
    if (progress != _progress) {
        _progress = progress;
        emit progressChanged();
    }
}

void MAVLinkLogFiles::setSize(quint32 size)
{
    if (size != _size) {
        _size = size;
        emit sizeChanged();
    }
}
