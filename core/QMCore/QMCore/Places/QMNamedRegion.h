#pragma once
// A stored "NamedRegion" record.

#include "_QMNamedRegion.h"

class QMNamedRegion : public _QMNamedRegion {
public:
    // The first region whose name equals `name`, case and diacritics
    // ignored; null when none or the fetch fails. Runs on the context's queue.
    static QMNamedRegion* placeWithNameIgnoringCase(const QString& name, platform::ManagedObjectContext& context);
};
