#pragma once

// Rate limit of the "restart needed" notices: a notice is shown only when none was asked for during
// the interval before it. Every request counts, also one that is not shown, so a steady stream of
// requests less than the interval apart stays silent after the first.
//
// Times are milliseconds of a monotonic clock, so changing the time of day neither silences nor
// repeats notices.

#include <QtCore/QtGlobal>

#include <optional>

class RebootMessageLimiter
{
public:
    static constexpr qint64 intervalMsecs = 120000;

    // Notes a request at nowMsecs; true when the notice is to be shown.
    bool request(qint64 nowMsecs);

private:
    std::optional<qint64> _lastRequestMsecs;
};
