/*
 * Decides on a notice by the gap since the previous request.
 */
#include "RebootMessageLimiter.h"

bool RebootMessageLimiter::request(qint64 nowMsecs)
{
    // Requests at 0, 100000 and 220000 ms give true, false, true.
    const bool show = !_lastRequestMsecs || nowMsecs - *_lastRequestMsecs >= intervalMsecs;
    _lastRequestMsecs = nowMsecs;
    return show;
}
