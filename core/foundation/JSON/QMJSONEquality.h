#pragma once
// Comparing JSON by content: dictionaries by key set and values (an absent
// key differs from a key holding an empty value or null), arrays element by
// element, strings by content, numbers by numeric value (1 equals 1.0).

#include "qmcorefoundation_export.h"
#include <QString>
#include <QVariantMap>

#include <optional>

// Whether `text` and `other` hold the same JSON value. Equal strings are
// equal without parsing; otherwise both must parse (a bare number, string,
// true, false or null counts) and compare equal. False against nothing.
QMCOREFOUNDATION_EXPORT bool isEqualToJSON(const QString& text, const std::optional<QString>& other);

// Both absent: true; one absent: false; otherwise deep equality. Values are
// JSON-shaped variants: null, bool, numbers, QString, lists and maps.
QMCOREFOUNDATION_EXPORT bool JSONDictsAreEqual(
    const std::optional<QVariantMap>& a, const std::optional<QVariantMap>& b);

// Deep equality of two JSON-shaped variants, as above.
QMCOREFOUNDATION_EXPORT bool JSONValuesAreEqual(const QVariant& a, const QVariant& b);
