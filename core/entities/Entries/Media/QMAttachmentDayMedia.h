#pragma once
// The picture of a calendar day among the attachments.

#include "qmcoreentities_export.h"
#include "core/entities/Places/QMWallClockDate.h"

#include "platform/objectstore/predicate/Predicate.h"

#include <optional>

class QMAttachment;
namespace platform {
class ManagedObjectContext;
}

// The one photo or video of an entry of the wall-clock day of `date` that
// may be shown: favourites first when asked, within `filter` (over
// attachments) when given; none when its entry's journal is concealed and
// the entry not revealed, or when the fetch fails. The day runs from
// midnight to one second before the next midnight, exclusive. On the
// context's queue.
QMCOREENTITIES_EXPORT QMAttachment* fetchRevealableVisualMediaInEntries(const QMWallClockDate& date,
    bool sortByFavorites, platform::ManagedObjectContext& context, const std::optional<platform::Predicate>& filter);
