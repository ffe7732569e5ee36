#pragma once
// The statistics of a book, or of given entries: entries, photos, months,
// days, words, journals and places, the most frequent places, the month
// span as text, the measured text height and a page estimate. For a book
// the results can be written back into the book record.
//
// A calculation is a chain of steps on the object's own private context,
// run one after another. Starting a newer calculation while an older one
// is pending makes the older one's remaining steps change nothing and drops
// its completion. Completions run on that context's queue.
//
// Lifetime: the destructor skips the pending steps and waits for the one
// running (on the main thread it keeps the main queue served meanwhile);
// never destroy the object from one of its own completions.

#include "qmcoreservices_export.h"
#include "core/services/Books/QMBookSelection.h"
#include "core/model/Store/QMManagedObjectContext.h"

#include "platform/objectstore/context/FetchRequest.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

class QMBook;
class QMPhoto;

class QMCORESERVICES_TESTING_EXPORT QMBookStats {
public:
    static constexpr double approximatePageHeight = 506.0;
    static constexpr qint64 approximateEntryHeadersPerPage = 22;
    static constexpr qint64 approximatePhotosPerPage = 1;
    static constexpr qint64 basePages = 3;
    // The longest list of common places.
    static constexpr int maxCommonCityNames = 12;

    // Statistics of the book; its private context is a child of the book's
    // context. Nothing is computed until recalculate().
    explicit QMBookStats(QMBook* book);
    // Statistics of exactly these entries, on a private context of the same
    // store as `context` (saved data only). The journal count is taken on
    // `context` at once (call on its queue). With `wait` the constructor
    // returns once every statistic is final (and the completion has run).
    QMBookStats(platform::ManagedObjectContext& context, QList<platform::ManagedObjectID> entryIDs, bool wait,
        std::function<void()> completion = {});
    ~QMBookStats();
    QMBookStats(const QMBookStats&) = delete;
    QMBookStats& operator=(const QMBookStats&) = delete;

    // Plain reads; final after the completion or a construction in waiting mode.
    qint64 entryCount() const { return m_entryCount; }
    qint64 photoCount() const { return m_photoCount; }
    qint64 monthCount() const { return m_monthCount; }
    qint64 journalCount() const { return m_journalCount; }
    const QString& monthRangeString() const { return m_monthRangeString; }
    const QString& abvMonthRangeString() const { return m_abvMonthRangeString; }
    qint64 dayCount() const { return m_dayCount; }
    qint64 wordCount() const { return m_wordCount; }
    double textHeight() const { return m_textHeight; }
    qint64 cityCount() const { return m_cityCount; }
    const QStringList& commonCityNames() const { return m_commonCityNames; }
    qint64 estimatedNumberOfPages() const { return m_estimatedNumberOfPages; }

    // True once a newer calculation (or an operation) has begun.
    bool isCancelled() const;

    // Re-reads the book's selection and calculates; with persistBookStats
    // the results are written into the book and saved before `completion`.
    // Without a book `completion` is called at once, on the caller's thread.
    void recalculate(bool persistBookStats, std::function<void()> completion = {});

    // Marks an outside operation as running: every calculation started or
    // pending until endOperation() is superseded. Each call must be paired.
    void startOperation();
    void endOperation();

    // Queues the nine steps of one calculation; `completion` runs after the
    // last, unless superseded.
    void calculateStats(std::function<void()> completion);

    // basePages + ceil(textHeight / approximatePageHeight) + ceil(months × 0.8)
    // + ceil(entries / approximateEntryHeadersPerPage) + photos
    // + (months − 1 with section pages and months > 0).
    static qint64 estimatedPages(
        double textHeight, qint64 monthCount, qint64 entryCount, qint64 photoCount, bool includeSectionPages);
    void updateEstimatedNumberOfPages();

    // The entry condition of the current selection, as objects of the
    // statistics' own context. Call on that context's queue.
    platform::Predicate basePredicate();

    // Writes the results into the book (on its context, waiting) and saves
    // with persistChanges. Nothing without a book in a context.
    void updateBook(bool persistChanges);

    // ---- Queries over a book's entries and photos (QMBookQueries.cpp).
    // Stateless; call on the queue of the book's context.

    // The book's entries as identifiers, oldest first; excluded entries are
    // left out. Without a book: every entry.
    static platform::FetchRequest entryFetchRequestForBook(QMBook* book);
    // The same as objects, with the excluded entries.
    static platform::FetchRequest entryFetchRequestForBookIncludingExcludedEntries(QMBook* book);
    // The book's photos and videos.
    static platform::Predicate predicateForBookPhotos(QMBook& book);
    // Those of them still without their full-resolution file.
    static platform::Predicate predicateForBookAttachmentsMissingFullResolutionData(QMBook& book);
    // Up to `num` photos with data, chosen at random with distinct digests,
    // each a new unsaved copy in the book's context; every photo (duplicates
    // of a digest included) when `num` covers them all. Tags are always all
    // required; excluded entries are not considered.
    static QList<QMPhoto*> getPhotosForBook(QMBook* book, qint64 num);
    // The first and last normalised entry date of the book's journals and
    // tags (all required), ignoring dates and excluded entries; now for none.
    static std::pair<QDateTime, QDateTime> calculateAllEntriesStartAndEndDate(QMBook& book);

private:
    void writeStats(QMBook& book, bool persistChanges);
    // One operation or calculation fewer; on the private queue.
    void finishOperation();
    platform::FetchRequest entryRequest(bool newestFirst = false);
    void submit(std::function<void()> step);

    void countEntries();
    void countPhotos();
    void findCommonCities();
    void countMonths();
    void makeMonthRangeStrings();
    void countDays();
    void countWordsAndTextHeight();

    qint64 m_entryCount = 0;
    qint64 m_photoCount = 0;
    qint64 m_monthCount = 0;
    qint64 m_journalCount = 0;
    QString m_monthRangeString;
    QString m_abvMonthRangeString;
    qint64 m_dayCount = 0;
    qint64 m_wordCount = 0;
    double m_textHeight = 0;
    qint64 m_cityCount = 0;
    QStringList m_commonCityNames;
    qint64 m_estimatedNumberOfPages = 0;

    // Read by the steps on the private queue; replaced on that queue too, so
    // an older calculation never sees a half-written selection.
    QMBookSelection m_selection;

    mutable std::mutex m_countMutex;
    int m_recalcOperations = 0;
    // Set by the destructor: every remaining step is skipped.
    bool m_discarded = false;

    QMBook* m_book = nullptr;
    std::unique_ptr<QMManagedObjectContext> m_backgroundContext;
};
