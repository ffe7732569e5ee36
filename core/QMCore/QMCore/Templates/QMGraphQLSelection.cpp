/*
 * Checks a JSON response object against a tree of expected fields before it is used. The walk goes
 * depth first in selection order and stops at the first mismatch, returning its dotted path, or
 * nothing when the object fits. Keys that the selection does not name are ignored.
 */
#include "QMCore/Templates/QMGraphQLSelection.h"

#include <QJsonArray>

namespace {

// The top level has an empty prefix, and the test keeps its paths from starting with a dot.
QString joined(const QString& prefix, const QString& key)
{
    return prefix.isEmpty() ? key : prefix + QLatin1Char('.') + key;
}

std::optional<QString> validate(const QJsonObject& object, const QList<QMGraphQLField>& selection,
                                const QString& path)
{
    for (const QMGraphQLField& field : selection) {
        const QString fieldPath = joined(path, field.responseKey);
        const QJsonValue value = object.value(field.responseKey);
        // A missing key and an explicit null are treated alike: an error for a non-null field,
        // otherwise accepted with no look at its subfields.
        if (value.isUndefined() || value.isNull()) {
            if (field.nonNull)
                return fieldPath;
            continue;
        }
        switch (field.kind) {
        case QMGraphQLField::Kind::scalar:
            // Only the shape is checked, so a number passes where a string was expected.
            if (value.isObject() || value.isArray())
                return fieldPath;
            break;
        case QMGraphQLField::Kind::object:
            if (!value.isObject())
                return fieldPath;
            if (auto bad = validate(value.toObject(), field.fields, fieldPath))
                return bad;
            break;
        case QMGraphQLField::Kind::objectList: {
            if (!value.isArray())
                return fieldPath;
            const QJsonArray list = value.toArray();
            for (qsizetype i = 0; i < list.size(); ++i) {
                // List positions become path parts, so a bad name in the third template of the
                // first category reads "categories.0.templates.2.name".
                const QString elementPath = joined(fieldPath, QString::number(i));
                // A null element is refused even if the list field itself may be null; an empty
                // list passes.
                if (!list.at(i).isObject())
                    return elementPath;
                if (auto bad = validate(list.at(i).toObject(), field.fields, elementPath))
                    return bad;
            }
            break;
        }
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> validateSelection(const QJsonObject& object, const QList<QMGraphQLField>& selection)
{
    return validate(object, selection, QString());
}
