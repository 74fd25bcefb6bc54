#pragma once

// Writes a vehicle's telemetry facts as a comma-separated file: a header line ("Timestamp," and the
// fact names: the root group's, then "<group>.<fact>" for each sub-group in name order) and one
// line per call with the local time and each fact's value text. A file keeps the columns of its
// header: when the groups change (a battery reported later adds one), the file is closed and a new
// one starts with the new header. Fields are quoted as RFC 4180 says, so a text holding a comma,
// a quote or a line break cannot shift the columns. The file is named "<yyyy-MM-dd hh-mm-ss>
// vehicle<id>.csv"; when that name is taken (a second file in the same second) " (2)", " (3)", …
// goes before the extension, and an existing file is never appended to.
//
// Threading: GUI thread only.

#include <QtCore/QFile>
#include <QtCore/QObject>
#include <QtCore/QStringList>

class FactGroup;
class QDateTime;

class VehicleCsvLogWriter : public QObject
{
    Q_OBJECT

public:
    VehicleCsvLogWriter(FactGroup& root, QObject* parent = nullptr);

    bool isOpen() const { return _file.isOpen(); }
    // The open file's absolute path; empty while closed.
    QString fileName() const { return _file.isOpen() ? _file.fileName() : QString(); }

    // Opens a new file in the directory (empty: the current directory, which must exist) and
    // writes the header; false when no file could be created.
    bool open(const QString& directory, int vehicleId, const QDateTime& now);
    // One data line; a changed column set first starts a new file. False when nothing was written;
    // a write the file refused (a full disk) also closes it.
    bool appendRow(const QDateTime& now);
    void close();

    // The column names as the groups stand now.
    QStringList columnNames() const;
    // One field as RFC 4180 writes it: quoted (quotes doubled) when it holds a comma, a quote or a
    // line break, else as it is.
    static QString csvField(const QString& text);

private:
    bool _open(const QDateTime& now);
    // False when the file refused the line; the file is then closed.
    bool _writeLine(const QStringList& fields);

    FactGroup& _root;
    QFile _file;
    QString _directory;
    int _vehicleId = 0;
    QStringList _columns; // those of the open file's header
};
