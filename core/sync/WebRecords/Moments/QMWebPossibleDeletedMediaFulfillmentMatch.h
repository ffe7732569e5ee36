#pragma once
// One element of the server's list of possible fulfilment matches for media
// it counts as possibly deleted: {"id":"…","possibleDeletedMedia":["…"]}.
// Both members are required and strict; the list's element type is text.

#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/SyncRecords/Coding/QMJSONCodable.h"

#include <QList>
#include <QString>

struct QMWebPossibleDeletedMediaFulfillmentMatch {
    static constexpr const char* jsonTypeName = "QMWebPossibleDeletedMediaFulfillmentMatch";

    // The server's identifier of the match ("id").
    QString identifier;
    // The media this match may supply again ("possibleDeletedMedia").
    QList<QString> possibleDeletedMediaIDs;

    bool operator==(const QMWebPossibleDeletedMediaFulfillmentMatch&) const = default;

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "id", &QMWebPossibleDeletedMediaFulfillmentMatch::identifier },
            QMJSONField {
                "possibleDeletedMedia", &QMWebPossibleDeletedMediaFulfillmentMatch::possibleDeletedMediaIDs });
    }
};
