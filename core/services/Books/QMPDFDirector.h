#pragma once
// Turns a list of entries, or a printed book, into the pages of one PDF
// document: the title page, the summary of all entries, then month by month
// an optional monthly summary followed by the month's entries. Statistics
// are computed on a private context of the shared data model, one group
// after another on its serial queue, and every page is queued on the main
// queue in document order; one completion reports the whole request.
//
// A director is made for one request and holds itself until that request's
// completion has been reported. Main thread only.

#include "qmcoreservices_export.h"
#include "core/services/PDFContext/QMPDFContext.h"

#include "core/model/Store/QMManagedObjectContext.h"

#include <QList>

#include <memory>
#include <optional>

class QMBook;
class QMEntry;
class QMEntryGroup;
class QMPDFCompletionManager;

class QMCORESERVICES_TESTING_EXPORT QMPDFDirector : public std::enable_shared_from_this<QMPDFDirector> {
    struct PrivateKey {
        explicit PrivateKey() = default;
    };

public:
    using Completion = QMPDFContext::Completion;
    using Style = QMPDFContext::Style;

    // Without a context a new one is made with the default entry view.
    // Without a shared data model there is no data context, and the list and
    // book operations complete at once with noDataModel.
    static std::shared_ptr<QMPDFDirector> create(std::shared_ptr<QMPDFContext> pdfContext, Completion completion);
    QMPDFDirector(PrivateKey, std::shared_ptr<QMPDFContext> pdfContext, Completion completion);

    const std::shared_ptr<QMPDFContext>& pdfContext() const { return m_pdfContext; }
    QMManagedObjectContext* dataContext() const { return m_dataContext.get(); }
    bool isKeptAlive() const { return m_keepAlive != nullptr; }

    // One entry, reported through the completion.
    void doEntry(QMEntry& entry, bool shouldShowAuthor);
    // The whole document for these entries.
    void doEntriesAndWithOtherPages(const QList<QMEntry*>& entries);
    // The whole document for the book's entries, with its colour and title
    // and a blank page after the title page and after the book's summary.
    void doBook(QMBook& book);
    // Only the summary page of the book's entries.
    void addSummaryPageIfNeeded(QMBook& book);

    // True when more than one entry of a shared journal has a creator.
    static bool shouldShowAuthorInEntryHeaders(const QList<QMEntry*>& entries);
    // The book's form of a content about to be drawn: summary pages in the
    // book's colour, the title page from the book, a blank page queued after
    // the title page and after the book's (not monthly) summary; then the
    // base style's own customizer. Always a value.
    std::optional<QMPDFQueuedContent> customizeBookContent(
        const QMPDFQueuedContent& queued, QMBook& book, const Style& baseStyle, QMPDFContext& context);
    // Queues the summary page of `group` as the context's style asks, counted
    // by `manager`.
    void queueSummaryPage(QMEntryGroup& group, const std::shared_ptr<QMPDFCompletionManager>& manager);

    // The monthly summary's title for a month: "MMMM y" in capitals for the
    // user's locale.
    static QString monthTitle(int year, int month);
    // The title page's journal name: the one journal's name, else the
    // localised "Journal".
    static QString journalName(const QList<QMEntry*>& sortedEntries);

private:
    void queueCounted(QMPDFContentRef content, const std::shared_ptr<QMPDFCompletionManager>& manager);
    QList<QMEntry*> fetchBookEntries(QMBook& book) const;
    void reportNoDataModel();

    std::shared_ptr<QMPDFContext> m_pdfContext;
    std::unique_ptr<QMManagedObjectContext> m_dataContext;
    Completion m_completion;
    std::shared_ptr<QMPDFDirector> m_keepAlive;
};
