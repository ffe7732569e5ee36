#pragma once
// Whether a QVariant holds a number, as property lists, JSON and scripts
// hand values over: any integer or floating-point type. Booleans are not
// numbers here; a caller that reads them as numbers says so.

#include "platform_foundation_export.h"
#include <QVariant>

namespace platform {

PLATFORM_FOUNDATION_EXPORT bool variantHoldsNumber(const QVariant& value);

// A number or a Boolean.
inline bool variantHoldsNumberOrBoolean(const QVariant& value)
{
    return value.metaType().id() == QMetaType::Bool || variantHoldsNumber(value);
}

} // namespace platform
