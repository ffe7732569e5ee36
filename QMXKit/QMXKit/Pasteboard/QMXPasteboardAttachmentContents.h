#pragma once
// A pasteboard result as a candidate of the core's attachment filter: its
// kind, a name to show and whether its file or bytes keep within the size
// rules; and the filter over a list of results.

#include "qmxkit_export.h"
#include "QMXKit/Pasteboard/QMXPasteboardResult.h"

#include "core/entities/Attachments/Import/QMAttachmentFilter.h"

#include <QList>

class QMXKIT_EXPORT QMXPasteboardAttachmentContents : public QMAttachmentContents {
public:
    // The result's file (its url, else its attachment's data file) as a
    // file candidate; else its bytes with their type; else its type alone
    // (always within the rules). None for a result of no attachment kind.
    static std::shared_ptr<QMXPasteboardAttachmentContents> make(const QMXPasteboardResult& result);

    const QMXPasteboardResult& pasteboardResult() const { return m_result; }
    bool isSizeAllowed() const override { return m_sizeAllowed; }

private:
    QMXPasteboardAttachmentContents(
        QMXPasteboardResult result, QMAttachmentType type, std::optional<QString> displayName, bool sizeAllowed);

    QMXPasteboardResult m_result;
    bool m_sizeAllowed;
};

namespace QMXPasteboardAttachmentFilter {
// The contents of every result that has some, judged by the core filter.
QMXKIT_EXPORT QMFilteredAttachmentContents filteredAttachmentContents(
    const QList<QMXPasteboardResult>& results, int existingAttachmentCount, QMJournalType journalType);
} // namespace QMXPasteboardAttachmentFilter
