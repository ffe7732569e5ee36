#pragma once
// A stored "Music" record.

#include "qmcoreentities_export.h"
#include "_QMMusic.h"

#include "core/model/ManagedObjects/QMJSONPropTable.h"

#include <QVariantMap>

#include <QString>

#include <optional>

class QMCOREENTITIES_EXPORT QMMusic : public _QMMusic {
public:
    // From a legacy file's music values ("Album", "Artist", "Track"); null
    // without values.
    // "Album Year" is kept when it reads as a number other than 0.
    static QMMusic* musicFromEntryFileMusic(
        const std::optional<QVariantMap>& values, platform::ManagedObjectContext& context);

    // "<entry uuid>-music"; none (the null marker) without an entry uuid.
    std::optional<QString> globalIdentifier();
    // album, artist, track (non-empty strings) and albumYear (a number).
    QMJSONProps jsonProps() const override;
};
