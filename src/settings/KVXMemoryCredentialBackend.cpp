/*
 * Keeps credentials in a hash and answers with the same results as a real store. While _available
 * is false each operation returns Unavailable before touching the hash, so the entries are there
 * again once it is switched back.
 */
#include "KVXMemoryCredentialBackend.h"

KVXCredentialBackend::Result KVXMemoryCredentialBackend::read(const QString& key, QString& value)
{
    if (!_available) {
        return Result::Unavailable;
    }
    const auto it = _values.constFind(key);
    if (it == _values.constEnd()) {
        return Result::NotFound;
    }
    value = it.value();
    return Result::Ok;
}

KVXCredentialBackend::Result KVXMemoryCredentialBackend::write(const QString& key, const QString& value)
{
    if (!_available) {
        return Result::Unavailable;
    }
    _values.insert(key, value);
    return Result::Ok;
}

KVXCredentialBackend::Result KVXMemoryCredentialBackend::remove(const QString& key)
{
    if (!_available) {
        return Result::Unavailable;
    }
    // QHash::remove tells whether the key existed, which separates Ok from NotFound.
    return _values.remove(key) ? Result::Ok : Result::NotFound;
}
