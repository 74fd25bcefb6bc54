#pragma once

// Credentials held in memory: the session-only fallback and the store of tests. A test can make it
// unreachable to exercise the fallback.
//
// Threading: GUI thread only.

#include "KVXCredentialBackend.h"

#include <QtCore/QHash>

class KVXMemoryCredentialBackend : public KVXCredentialBackend
{
public:
    Result read(const QString& key, QString& value) override;
    Result write(const QString& key, const QString& value) override;
    Result remove(const QString& key) override;

    void setAvailable(bool available) { _available = available; }
    bool contains(const QString& key) const { return _values.contains(key); }
    QString value(const QString& key) const { return _values.value(key); }
    qsizetype count() const { return _values.count(); }

private:
    QHash<QString, QString> _values;
    bool _available = true;
};
