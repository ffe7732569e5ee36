#pragma once
// Replacing several ranges of a text in one pass.

#include "qmcorefoundation_export.h"
#include "core/foundation/Text/QMRange.h"
#include "platform/foundation/QMError.h"

#include <QList>
#include <QString>
#include <QStringList>

// Invalid arguments, a caller's programming error; the reason is the error's
// localized description.
enum QMInvalidArgumentErrorCode : int;
inline const QMErrorDomainOf<QMInvalidArgumentErrorCode> QMInvalidArgumentErrorDomain
    = QStringLiteral("QMInvalidArgumentErrorDomain");
enum QMInvalidArgumentErrorCode : int {
    QMInvalidArgumentError = 1,
};

// `text` with each of `ranges` replaced by the replacement at the same
// position. Ranges must be ascending and must not overlap (one may start
// where the previous ends) and lie within `text`. On success and when
// `newRanges` is given, it receives where each replacement stands in the
// result; an empty range list returns `text` and leaves `newRanges` as it was.
// Fails with QMInvalidArgumentErrorDomain and the reason
// "ranges and replacements have different element counts",
// "overlapping ranges not allowed" or "range out of bounds".
QMCOREFOUNDATION_EXPORT QMResult<QString> stringByReplacingCharactersInRanges(const QString& text,
    const QList<QMRange>& ranges, const QStringList& replacements, QList<QMRange>* newRanges = nullptr);
