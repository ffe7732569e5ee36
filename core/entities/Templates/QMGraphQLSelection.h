#pragma once
// What a GraphQL document selects, as far as checking an answer needs it:
// every field with its response key, whether it is a scalar, an object or a
// list of objects, and whether the schema declares it non-null. The records
// read non-null fields without checking, so an answer is accepted only once
// every object in it has passed validateSelection().

#include "qmcoreentities_export.h"
#include <QList>
#include <QString>

#include <optional>

#include <nlohmann/json_fwd.hpp>

struct QMGraphQLField {
    enum class Kind { scalar, object, objectList };

    QString responseKey;
    Kind kind = Kind::scalar;
    bool nonNull = false;
    // The nested selection of an object or list field.
    QList<QMGraphQLField> fields;

    static QMGraphQLField scalar(const QString& key, bool nonNull) { return { key, Kind::scalar, nonNull, {} }; }
    static QMGraphQLField object(const QString& key, QList<QMGraphQLField> fields)
    {
        return { key, Kind::object, false, std::move(fields) };
    }
    // A non-null list of non-null objects.
    static QMGraphQLField objectList(const QString& key, QList<QMGraphQLField> fields)
    {
        return { key, Kind::objectList, true, std::move(fields) };
    }
};

// The path of the first field of `object` (or of an object nested in it)
// that `selection` declares non-null and that is missing or null, or that
// has the wrong shape (an object that is no map, a list that is no list or
// holds a non-object); nothing when the object satisfies the selection.
// Paths read like "categories.2.templates.0.id".
QMCOREENTITIES_EXPORT std::optional<QString> validateSelection(
    const nlohmann::json& object, const QList<QMGraphQLField>& selection);
