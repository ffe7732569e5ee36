#pragma once
// The queued item of one entry. It has no drawing of its own: executing it
// hands the entry to the context's entry renderer, which reports the end
// through the queued item's completion once the entry is printed.

#include "core/services/PDFContext/QMPDFContent.h"

class QMEntry;

class QMPDFContentEntry final : public QMPDFContent {
public:
    QMPDFContentEntry(QMEntry& entry, bool shouldShowAuthor)
        : m_entry(&entry)
        , m_shouldShowAuthor(shouldShowAuthor)
    {
    }

    QMEntry& entry() const { return *m_entry; }
    bool shouldShowAuthor() const { return m_shouldShowAuthor; }

    QMPDFStatus drawQueued(const QMPDFQueuedContent& queued, QMPDFContext& context) const override;
    bool isEntryContent() const override { return true; }
    std::optional<QString> entryUUID() const override;

private:
    QMEntry* m_entry;
    bool m_shouldShowAuthor;
};
