// The value kinds of the shortcut intents: response codes, enumerations, files, places and date
// components.
#include "QMIntents/QMIntentValues.h"

namespace {

// Turns raw integers into enumerators by a bounds check followed by a cast, so a number outside an
// enumeration's range gives nothing instead of an invalid value. The bounds are inclusive and
// written out by each caller, so they have to move together with the enumerators.
template <typename E> std::optional<E> inRange(qint64 rawValue, qint64 low, qint64 high)
{
    if (rawValue < low || rawValue > high)
        return std::nullopt;
    return static_cast<E>(rawValue);
}

} // namespace

std::optional<QMIntentResponseCode> QMIntentResponseCodeFromRawValue(qint64 rawValue)
{
    return inRange<QMIntentResponseCode>(rawValue, 0, 6);
}

std::optional<FindEntriesEntryLimitUnsupportedReason> FindEntriesEntryLimitUnsupportedReasonFromRawValue(
    qint64 rawValue)
{
    // This enumeration starts at 1, so a raw 0 gives none.
    return inRange<FindEntriesEntryLimitUnsupportedReason>(rawValue, 1, 3);
}

std::optional<EntryInitialContent> EntryInitialContentFromRawValue(qint64 rawValue)
{
    return inRange<EntryInitialContent>(rawValue, 0, 4);
}

std::optional<MediaType> MediaTypeFromRawValue(qint64 rawValue)
{
    return inRange<MediaType>(rawValue, 0, 4);
}
