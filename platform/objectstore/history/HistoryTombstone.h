#pragma once
// The values a delete change keeps of its object (the attributes that
// preserve their value in history on deletion), as stored in Z_CHANGE's
// Z_TOMBSTONE column.
//
// The column holds the attributes' storage values (ValueCodec.h: null,
// integer, real, text or blob) as a JSON object of typed values, for example
//   {"name": {"text": "Travel"}, "uuid": {"blob": "base64..."},
//    "rank": {"int": "12"}, "weight": {"real": "0.5"}, "note": null}
// Integers and reals are written as text, so every 64-bit integer and every
// double (infinities included) comes back exactly. Reading turns them into
// canonical values through the attribute's description, the same way rows
// are read, so every attribute type (dates, UUIDs, transformables) round-trips.

#include "platform/objectstore/model/EntityDescription.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace platform {

namespace HistoryTombstone {

// `storageValues`: attribute name -> storage value. A null QString for an
// empty map (the column stays NULL).
QString encode(const QVariantMap& storageValues);

// The canonical values of `text` for attributes `entity` has; values of
// attributes it no longer has, or that no longer read as its type, are left
// out. Empty for a NULL column or unreadable text.
QVariantMap decode(const QString& text, const EntityDescription& entity);

// `text` with its keys renamed by `names` (old name -> new name); keys not
// in `names` are left out. A null QString when nothing is left.
QString renamedKeys(const QString& text, const QHash<QString, QString>& names);

} // namespace HistoryTombstone

} // namespace platform
