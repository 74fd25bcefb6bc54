#pragma once

// One tile of an offline set's download list, carried by the tile cache's queued signals.

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <limits>

class KVXTile
{
public:
    // Stored in TilesDownload.state; a row is deleted when it reaches DownloadComplete.
    enum DownloadState {
        DownloadPending = 0,
        DownloadRunning = 1,
        DownloadError = 2,
        DownloadComplete = 3,
    };

    int x = 0;
    int y = 0;
    int z = 0;
    quint64 set = std::numeric_limits<quint64>::max();
    QString hash;
    QString type = QStringLiteral("Invalid");
};

Q_DECLARE_METATYPE(KVXTile)
