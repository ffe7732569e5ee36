#pragma once
// "QMWebNumberToString": numbers to and from the text the web records carry.
// The text is always in the POSIX form ("." as decimal point, no grouping),
// whatever the user's locale: a value that travels must read the same on
// every device and on the server.

#include "qmcoremodel_export.h"
#include "core/model/Transformers/QMValueTransformer.h"

#include <QString>

class QMCOREMODEL_TESTING_EXPORT QMWebNumberToStringTransformer final : public QMValueTransformer {
public:
    static QString name() { return QStringLiteral("QMWebNumberToString"); }

    // A number (integer or floating point) to its text; anything else, or
    // no value, to no value.
    QVariant transformedObject(const QVariant& value) const override;
    // Text of an integer to a 64-bit integer, of a decimal number to a
    // double; any other text, or no value, to no value.
    QVariant reverseTransformedObject(const QVariant& value) const override;
};
