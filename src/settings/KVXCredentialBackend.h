#pragma once

// One place where credentials can be kept: the operating system's credential store, or memory.
// Every call is synchronous and bounded; a backend never logs a value.
//
// Threading: called from the GUI thread only.

#include <QtCore/QString>

class KVXCredentialBackend
{
public:
    enum class Result {
        Ok,
        NotFound, // the store works but holds no entry of that key
        Unavailable, // the store could not be reached or refused the request
    };

    virtual ~KVXCredentialBackend() = default;

    virtual Result read(const QString& key, QString& value) = 0;
    virtual Result write(const QString& key, const QString& value) = 0;
    // NotFound counts as success for a removal.
    virtual Result remove(const QString& key) = 0;
};
