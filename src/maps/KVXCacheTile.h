#pragma once

// One cached tile with its bytes. Signals carry it by value, so a queued call that is never
// delivered frees it with the call.

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <limits>

class KVXCacheTile
{
public:
    // All bits set: the default set, which holds the map view's own tiles.
    static constexpr quint64 defaultSet = std::numeric_limits<quint64>::max();

    KVXCacheTile() = default;
    KVXCacheTile(const QString& hash_, const QByteArray& image_, const QString& format_, const QString& type_,
        quint64 set_ = defaultSet)
        : set(set_)
        , hash(hash_)
        , image(image_)
        , format(format_)
        , type(type_)
    {
    }

    quint64 set = defaultSet;
    QString hash;
    QByteArray image;
    QString format;
    QString type;
};

Q_DECLARE_METATYPE(KVXCacheTile)
