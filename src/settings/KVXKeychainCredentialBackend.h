#pragma once

// The operating system's credential store through QtKeychain (the Secret Service on Linux, the
// Credential Manager on Windows). Entries live under the service "<organisation>/<application>"
// with the setting's name as key. The plaintext fallback of QtKeychain is never enabled: where no
// store answers, the result is Unavailable and the caller decides.
//
// Threading: the QtKeychain jobs run on one process-wide worker thread ("KVXKeychain") that lives
// until process exit, so a caller's wait runs no events of its own thread; each call blocks for at
// most timeoutMs. Callable from the GUI thread; never from the worker thread.

#include "KVXCredentialBackend.h"

class KVXKeychainCredentialBackend : public KVXCredentialBackend
{
public:
    explicit KVXKeychainCredentialBackend(int timeoutMs = defaultTimeoutMs);

    Result read(const QString& key, QString& value) override;
    Result write(const QString& key, const QString& value) override;
    Result remove(const QString& key) override;

    static QString serviceName();

    // Long enough for the operator to answer an unlock prompt of the store.
    static constexpr int defaultTimeoutMs = 10000;

private:
    enum class Operation { Read, Write, Remove };
    Result _run(Operation operation, const QString& key, const QString& value, QString* readValue);

    int _timeoutMs;
};
