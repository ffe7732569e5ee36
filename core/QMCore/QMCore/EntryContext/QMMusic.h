#pragma once
// A stored "Music" record.

#include "_QMMusic.h"

#include <QVariantMap>

#include <optional>

class QMMusic : public _QMMusic {
public:
    // From a legacy file's music values ("Album", "Artist", "Track"); null
    // without values.
    static QMMusic* musicFromEntryFileMusic(const std::optional<QVariantMap>& values,
                                            platform::ManagedObjectContext& context);
};
