#pragma once

// Whether map tiles can be fetched from the network, as the tile replies find it. The first tile
// that finds no network starts an outage: that one reply logs its warning, later ones stay quiet
// until the outage ends, so a screen of missing tiles is one line in the log, not one per tile.
// The outage ends when a reply finds the network again, or when the periodic check (while offline)
// does; cached tiles show throughout. The map views read `offline` for their cue.
//
// Threading: GUI thread only (the tile replies live there).

#include <QtCore/QObject>
#include <QtCore/QTimer>

class KVXTileNetworkStatus : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)

public:
    static constexpr int defaultRecheckIntervalMs = 5000;

    explicit KVXTileNetworkStatus(QObject* parent = nullptr);

    // Process-wide; created on first use, lives until exit.
    static KVXTileNetworkStatus* instance();

    bool offline() const { return _offline; }

    // A reply found no network; true when this starts the outage (its reply logs the warning).
    bool reportUnavailable();
    void reportAvailable();

    // Tests shorten the check.
    void setRecheckInterval(int msecs) { _recheckTimer.setInterval(msecs); }

signals:
    void offlineChanged(bool offline);

private slots:
    void _recheck();

private:
    bool _offline = false;
    QTimer _recheckTimer;
};
