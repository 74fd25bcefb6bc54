#pragma once

// The USB board table in memory: board rows by vendor and product id, then the description and
// manufacturer fallbacks by regular expression, in file order. KVXSerialPortInfo classifies ports
// with the process-wide table; a test loads tables of its own.
//
// Threading: load() on one thread; once loaded the table is only read, from any thread.

#include "KVXSerialPortInfo.h"

#include <QtCore/QList>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>

class QJsonArray;

class USBBoardTable
{
public:
    struct BoardRow {
        int vendorId = 0;
        int productId = 0; // 0: any product of the vendor
        KVXSerialPortInfo::BoardType boardType = KVXSerialPortInfo::Unknown;
        QString name;
    };
    struct FallbackRow {
        QRegularExpression regExp; // case-insensitive
        KVXSerialPortInfo::BoardType boardType = KVXSerialPortInfo::Unknown;
        bool androidOnly = false;
    };

    // Reports a failure with one warning; a table that failed stays unusable.
    bool load(const QString& fileName);
    bool isValid() const { return _valid; }

    bool classify(const KVXSerialPortInfo& port, KVXSerialPortInfo::BoardType& boardType, QString& name) const;

    // Loaded from the resource on first use.
    static const USBBoardTable& processTable();

private:
    bool _loadFallbacks(const QJsonArray& entries, QList<FallbackRow>& rows);
    static bool _matchFallback(
        const QList<FallbackRow>& rows, const QString& text, KVXSerialPortInfo::BoardType& boardType, QString& name);

    QList<BoardRow> _boards;
    QList<FallbackRow> _descriptionFallbacks;
    QList<FallbackRow> _manufacturerFallbacks;
    bool _valid = false;
};
