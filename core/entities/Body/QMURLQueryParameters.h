#pragma once
// QMURLQueryParameters: writes a URL's query from a dictionary of request
// parameters and reads one value back.
//
// A list value becomes one item per element named "<name>[]", in the list's
// order; any other value one item "<name>". Values are written as their text
// (numbers in decimal, booleans "true"/"false", lists and maps nested in a
// list as compact JSON). Names and values are percent-encoded as UTF-8,
// all but the unreserved characters, so that a value can neither start a
// new parameter nor be read back as a space.

#include "qmcoreentities_export.h"
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <utility>

class QMCOREENTITIES_EXPORT QMURLQueryParameters {
public:
    // Replaces `url`'s query with the items of `parameters`, in the map's
    // iteration order (also when that gives no item: the query becomes
    // empty but present). An absent dictionary leaves `url` unchanged.
    static void setQueryItems(QUrl& url, const std::optional<QVariantMap>& parameters);
    // The same with an explicit parameter order.
    static void setQueryItems(QUrl& url, const QList<std::pair<QString, QVariant>>& parameters);
    static void setQueryItemsWithDictionary(QUrl& url, const std::optional<QVariantMap>& parameters)
    {
        setQueryItems(url, parameters);
    }

    // The decoded value of the first query item named exactly `name`;
    // absent when there is no query, no such item, or the item has no "=".
    static std::optional<QString> queryValue(const QUrl& url, const QString& name);
    static std::optional<QString> queryValueForName(const QUrl& url, const QString& name)
    {
        return queryValue(url, name);
    }

    // The (name, value) items `parameters` expand to, before encoding.
    static QList<std::pair<QString, QString>> queryItems(const QList<std::pair<QString, QVariant>>& parameters);
};
