#pragma once
// Diagnostics and input-system marks over the editor's text storages:
//  - the line-style runs of a storage by identifier, for logs;
//  - the inline completion the input system proposes inside marked text
//    ("NSTextCompletion" runs) shown as provisional text, and unmarked again.
//
// Thread: the storage's (main) thread.

#include "qmcoreentities_export.h"
#include "platform/text/AttributedString.h"

#include <QString>

#include <map>

class QMRichTextStorage;
class QMTextStorage;

// The attribute the input system sets on the part of marked text that is an
// inline completion (a boolean).
inline const QString QMTextCompletionAttributeName = QStringLiteral("NSTextCompletion");

struct QMTextRangeLess {
    bool operator()(platform::TextRange a, platform::TextRange b) const
    {
        return a.location != b.location ? a.location < b.location : a.length < b.length;
    }
};

// Every run of the line-style attribute mapped to its style's identifier,
// or to "NULL" for a run without a line style; empty for an empty text.
QMCOREENTITIES_EXPORT std::map<platform::TextRange, QString, QMTextRangeLess> qm_lineStyleIDsPerRange(
    const QMTextStorage& storage);

// Marks as provisional, inside one editing pass, each completion run of
// `markedText` shifted by `replacementRange`'s location. A replacement
// range without a location (the current marked text) or a run that would
// fall outside the text marks nothing.
QMCOREENTITIES_EXPORT void qm_applyAttributesFromMarkedText(
    QMRichTextStorage& storage, const platform::AttributedString& markedText, platform::TextRange replacementRange);
// Removes the provisional mark from `range` within the text; nothing when
// that part is empty.
QMCOREENTITIES_EXPORT void qm_unmarkText(QMRichTextStorage& storage, platform::TextRange range);
