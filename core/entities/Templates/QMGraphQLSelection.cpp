// What a GraphQL document selects, and checking that an answer holds every non-null field.
#include "core/entities/Templates/QMGraphQLSelection.h"

#include <nlohmann/json.hpp>

namespace {

// A top-level key gets no leading dot: an empty prefix and "categories" give "categories", and
// then "categories" and "2" give "categories.2".
QString joined(const QString& prefix, const QString& key)
{
    return prefix.isEmpty() ? key : prefix + QLatin1Char('.') + key;
}

using nlohmann::json;

// Walks the selection depth first, in its own order, and stops at the first fault. Fields of the
// answer that the selection does not name are never looked at.
std::optional<QString> validate(const json& object, const QList<QMGraphQLField>& selection, const QString& path)
{
    for (const QMGraphQLField& field : selection) {
        const QString fieldPath = joined(path, field.responseKey);
        const auto found = object.find(field.responseKey.toStdString());
        // Null counts as missing. A nullable field that is absent is skipped together with its
        // nested selection, so non-null fields inside it are required only when the object is
        // there.
        if (found == object.end() || found->is_null()) {
            if (field.nonNull)
                return fieldPath;
            continue;
        }
        switch (field.kind) {
        case QMGraphQLField::Kind::scalar:
            // Only objects and arrays are refused; a number, a boolean and a string all pass as
            // scalars.
            if (found->is_structured())
                return fieldPath;
            break;
        case QMGraphQLField::Kind::object:
            if (!found->is_object())
                return fieldPath;
            if (auto bad = validate(*found, field.fields, fieldPath))
                return bad;
            break;
        case QMGraphQLField::Kind::objectList: {
            if (!found->is_array())
                return fieldPath;
            // An empty list passes. A null element is no object, so it fails with its index, as in
            // "templates.0".
            for (size_t i = 0; i < found->size(); ++i) {
                const QString elementPath = joined(fieldPath, QString::number(i));
                const json& element = (*found)[i];
                if (!element.is_object())
                    return elementPath;
                if (auto bad = validate(element, field.fields, elementPath))
                    return bad;
            }
            break;
        }
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> validateSelection(const json& object, const QList<QMGraphQLField>& selection)
{
    // The returned path is empty but present, so a caller that tests the optional still sees a
    // failure.
    if (!object.is_object())
        return QString();
    return validate(object, selection, QString());
}
