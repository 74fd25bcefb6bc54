/*
 * Answers permission checks and requests from a table of test statuses, and falls back to
 * platformStatus for a permission without an entry. A check reads an entry's first status and
 * returns it directly; a request reads the second and posts it to the context object's event loop.
 */
#include "KVXPermissions.h"

#include <map>

namespace {

struct TestStatus {
    KVXPermissions::Status checked;
    KVXPermissions::Status answered;
};

std::map<KVXPermissions::Permission, TestStatus>& testStatuses()
{
    static std::map<KVXPermissions::Permission, TestStatus> statuses;
    return statuses;
}

// Without a sandbox a desktop application holds both; a platform that asks the user would be
// queried here.
KVXPermissions::Status platformStatus(KVXPermissions::Permission)
{
    return KVXPermissions::Status::Granted;
}

} // namespace

KVXPermissions::Status KVXPermissions::checkPermission(Permission permission)
{
    const auto found = testStatuses().find(permission);
    return found != testStatuses().end() ? found->second.checked : platformStatus(permission);
}

void KVXPermissions::requestPermission(
    Permission permission, const QObject* context, std::function<void(Status)> answer)
{
    const auto found = testStatuses().find(permission);
    const Status status = found != testStatuses().end() ? found->second.answered : platformStatus(permission);
    // The status is fixed when the request is made: it is captured by value, so changing or
    // resetting the test statuses afterwards does not alter a queued answer.
    QMetaObject::invokeMethod(
        const_cast<QObject*>(context), [answer, status] { answer(status); }, Qt::QueuedConnection);
}

void KVXPermissions::setStatusForTesting(Permission permission, Status checked, Status answered)
{
    testStatuses()[permission] = { checked, answered };
}

void KVXPermissions::resetForTesting()
{
    testStatuses().clear();
}
