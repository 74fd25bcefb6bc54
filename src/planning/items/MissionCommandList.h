#pragma once

// The command entries of one MavCmdInfo file. A file whose reading stopped at an error keeps the
// entries read before it reachable by id, but lists no command ids, so it adds nothing to a merge.
//
// Threading: GUI thread only.

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>

class MissionCommandUIInfo;

class MissionCommandList : public QObject
{
    Q_OBJECT

public:
    // Reads the file at once; the base file's entries are read as full entries. An empty path
    // gives an empty list.
    MissionCommandList(const QString& jsonFilename, bool baseCommandList, QObject* parent = nullptr);

    MissionCommandUIInfo* getUIInfo(int command) const { return _infoById.value(command, nullptr); }
    const QList<int>& commandIds() const { return _commandIds; }

private:
    void _loadMavCmdInfoJson(const QString& jsonFilename, bool baseCommandList);

    QMap<int, MissionCommandUIInfo*> _infoById;
    QList<int> _commandIds;
};
