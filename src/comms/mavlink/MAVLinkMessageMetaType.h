#pragma once

// Lets mavlink_message_t travel by value in queued signals.

#include "mavlink_types.h"

#include <QtCore/QMetaType>

Q_DECLARE_METATYPE(mavlink_message_t)
