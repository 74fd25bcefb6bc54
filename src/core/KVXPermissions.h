#pragma once

// The platform's permissions the system asks for (precise location, Bluetooth access). Qt offers
// a permission interface only from 6.5 on; until then this small layer stands in its place with
// the same shape: check the status, and when it is undetermined request it and get the answer
// through the event loop. On desktop Linux, macOS and Windows without a sandbox both are granted.
//
// Tests set the status a check reports and the answer a request gets, to reach the refused paths.
//
// Threading: GUI thread only.

#include <QtCore/QObject>

#include <functional>

class KVXPermissions
{
public:
    enum class Permission { Location, Bluetooth };
    enum class Status { Undetermined, Granted, Denied };

    static Status checkPermission(Permission permission);
    // The answer is delivered later through the event loop, never from inside this call, and not
    // at all once the context object is gone.
    static void requestPermission(Permission permission, const QObject* context, std::function<void(Status)> answer);

    // For tests: what checkPermission reports and what a request answers, until resetForTesting.
    static void setStatusForTesting(Permission permission, Status checked, Status answered);
    static void resetForTesting();
};
