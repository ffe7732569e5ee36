// The search popover's rules: text changes, the prefix mark at the caret,
// one search at a time, the result list, opening rows, applying groups and
// the keys. The list's model and drawing are in QMXSearchResultsView.cpp.

#include "Quillmark/Toolbar/SearchPopoverViewController.h"

#include "Quillmark/Toolbar/QMXSearchExcerpt.h"
#include "Quillmark/Toolbar/QMXSearchResultsView.h"

#include "QMXKit/Controls/QMXKitAccessibility.h"
#include "QMXKit/Layout/QMXTextScale.h"
#include "QMXKit/DataModel/QMXImageCacheDatasource.h"
#include "QMXKit/Extensions/QMXResponderActions.h"
#include "QMXKit/Logging/QMXLog.h"

#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/services/DataModel/QMSearchCatchUpDeferral.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/services/Search/QMEntrySearchOperation.h"
#include "core/services/Search/QMSearchEntryTexts.h"
#include "core/services/Search/QMSearchIndex.h"
#include "core/services/Search/QMSearchIndexQueue.h"
#include "core/services/Search/QMSearchMaintainer.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/Journals/QMJournalDisplayName.h"
#include "core/model/Store/QMStoreWork.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/ui/Contrast.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ResponderChain.h"
#include "platform/ui/accessibility/ItemViewAccessible.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>
#include <future>

namespace {

// The results list, read by our own list reading: its rows stop showing
// for a reader once the popover has closed, and only the row with the keys
// reads as focused.
class SearchResultsList : public QListView {
    Q_OBJECT
public:
    explicit SearchResultsList(QWidget* parent)
        : QListView(parent)
    {
        platform::itemviewaccessible::readTrueFocus(this);
    }
};

} // namespace

// A dynamic_cast of a null pointer gives null, so a group row, which has no object, answers null
// here and in tag() and location(). Callers can therefore ask a row for each kind in turn without
// testing isGroup() first.
QMEntry* SearchPopoverResult::entry() const
{
    return dynamic_cast<QMEntry*>(object);
}

QMTag* SearchPopoverResult::tag() const
{
    return dynamic_cast<QMTag*>(object);
}

QMLocation* SearchPopoverResult::location() const
{
    return dynamic_cast<QMLocation*>(object);
}

SearchPopoverViewController::SearchPopoverViewController(QObject* parent)
    : platform::ViewController(parent)
    , m_searchQueue(QStringLiteral("SearchPopoverViewController"))
    , m_model(new QMXSearchResultsModel(this, this))
{
    // One search at a time: after a cancel, the next search starts only when the cancelled one has
    // left the queue. The waits in handOverFirstPage watch for the cancel for that reason.
    m_searchQueue.setMaxConcurrentOperationCount(1);
    registerAction(QStringLiteral("moveDown:"), [this](const platform::ActionSender&) { moveDown(); });
}

SearchPopoverViewController::~SearchPopoverViewController()
{
    // Cancelling also ends a wait in handOverFirstPage on the search's thread. Reports already
    // queued find their QPointer empty and do nothing.
    m_searchQueue.cancelAllOperations();
}

// Takes over the filter that searches are narrowed by and results are applied to. Null is allowed:
// searches then have no journal, and applying a group only closes the popover.
void SearchPopoverViewController::setCriteria(std::shared_ptr<QMFilteredEntriesCriteria> criteria)
{
    // The old observer goes before the criteria it watches are replaced, so a change of the former
    // criteria starts no search here.
    m_criteriaObserver.reset();
    m_criteria = std::move(criteria);
    if (!m_criteria)
        return;
    // The notification and the queued call both come later than this method, and the controller
    // may be gone by then. The QPointer is tested on the main queue, where the object is used.
    QPointer<SearchPopoverViewController> self(this);
    m_criteriaObserver
        = platform::NotificationCenter::defaultCenter().addObserver(QMFilteredEntriesCriteriaChangedNotification,
            m_criteria.get(), {}, [self](const platform::Notification& notification) {
                const QString key = notification.userInfo.value(QMFilteredEntriesCriteriaChangedNameInfoKey).toString();
                // Only a change of journals changes what a search finds. Other changes, such as
                // the matches that applyFilterForGroupResult hands to the same criteria, must not
                // start the search again.
                if (key != QMFilteredEntriesCriteriaProperties.journals)
                    return;
                // Setters may run off the main thread: search from the main queue.
                QMetaObject::invokeMethod(
                    qApp,
                    [self] {
                        if (self)
                            self->updateSearchTextFromLastRaw();
                    },
                    Qt::QueuedConnection);
            });
}

const QList<SearchPopoverResult>& SearchPopoverViewController::searchResults() const
{
    return m_model->results();
}

// A context set on the controller wins over the shared model's main context. The answer is null
// when there is neither, and callers have to test for it.
platform::ManagedObjectContext* SearchPopoverViewController::searchContext() const
{
    if (m_context)
        return m_context;
    const auto model = QMDataModel::sharedDataModel();
    return model ? &model->mainContext() : nullptr;
}

QMSearchIndexQueue* SearchPopoverViewController::searchIndexQueue()
{
    // A file that cannot be opened leaves the queue unset; the next use tries again.
    if (!m_searchIndexQueue)
        m_searchIndexQueue = QMSearchIndexQueue::queueWithIndexFileURL(QMSearchIndex::defaultSearchIndexURL());
    return m_searchIndexQueue.get();
}

// ---- Typing ----

void SearchPopoverViewController::clearSearchField()
{
    if (m_searchField)
        m_searchField->clear();
    // QLineEdit reports a change only when its text differs, so clearing an already empty field
    // would go unnoticed. The direct call covers that case: rows still shown under an empty field
    // are searched anew.
    searchTextDidChange();
}

void SearchPopoverViewController::searchTextDidChange()
{
    // Trimmed texts are compared, so a blank typed after "rain" starts no new search. The one
    // repeat let through is an empty field whose list still has rows, which must be brought in
    // line with the empty text.
    const QString trimmed = m_searchField ? m_searchField->text().trimmed() : QString();
    if (trimmed == m_lastRawSearchTFValue
        && !(trimmed.isEmpty() && m_searchField && m_searchField->text().isEmpty() && !m_model->results().isEmpty()))
        return;
    updateSearchFieldState();
    // Stored before the search below, which reads its text from this member. So do later reruns
    // after a change of journals, and the filter takes its text from here too.
    m_lastRawSearchTFValue = trimmed;
    // An emptied field lifts the filter an earlier search set: a list kept
    // narrowed by a search the field no longer shows reads as empty.
    if (trimmed.isEmpty() && m_criteria && m_criteria->entriesMatchingSearch())
        m_criteria->setEntriesMatchingSearch(std::nullopt, QString());
    updateSearchTextFromLastRaw();
}

void SearchPopoverViewController::updateSearchFieldState()
{
    if (m_clearButton && m_searchField)
        m_clearButton->setVisible(!m_searchField->text().isEmpty());
}

// Repeats the search for the remembered text with the caret where it is now. Both typing and a
// change of journals come through here, so the prefix mark is placed by the same rule for both.
void SearchPopoverViewController::updateSearchTextFromLastRaw()
{
    // Without a field the caret counts as standing at the end of the text.
    qsizetype position = m_lastRawSearchTFValue.size();
    if (m_searchField) {
        // The caret, or the selection's end, in the field's own text, which
        // may have leading blanks the trimmed text lacks.
        position = m_searchField->hasSelectedText()
            ? m_searchField->selectionStart() + m_searchField->selectedText().size()
            : m_searchField->cursorPosition();
        const QString raw = m_searchField->text();
        qsizetype leading = 0;
        while (leading < raw.size() && raw.at(leading).isSpace())
            ++leading;
        // Moves the caret from the field's text to the trimmed one. In "  rain  " a caret at 4
        // becomes 4 - 2 = 2, one at 8 would become 6 and is held to 4, and one at 1 is held to 0.
        position = std::clamp<qsizetype>(position - leading, 0, m_lastRawSearchTFValue.size());
    }
    updateSearchText(m_lastRawSearchTFValue, position);
}

// Starts the search for one text, or puts it off. The order matters: the running search is
// cancelled first, then come the reasons to wait, and only a search that goes ahead gets a new
// generation number.
void SearchPopoverViewController::updateSearchText(const QString& text, qsizetype currentPosition)
{
    m_searchQueue.cancelAllOperations();
    // A cancelled search sends no excerpts: rows still shown read their own.
    m_excerptsComing.clear();
    m_searchText = text;
    if (searchIndexRebuilding()) {
        QMXLogWarn("Delaying search for (%@), search index db is currently rebuilding...", text);
        return;
    }
    if (deferUntilCatchUp(text, currentPosition))
        return;
    // From here on only this search's reports are taken.
    const int generation = ++m_searchGeneration;
    // A group chosen from the previous search but still waiting for its matches is dropped, so
    // that it cannot be applied once this text has been typed.
    m_pendingApply.reset();
    // The marked text replaces the plain one in the member because excerptForEntry reads it later:
    // excerpts have to be made for the same query that found the rows.
    m_searchText = QMSearchIndex::stringByAppendingPrefixCharToCurrentTokenInSearchString(text, currentPosition);
    platform::ManagedObjectContext* context = searchContext();
    QMSearchIndexQueue* indexQueue = searchIndexQueue();
    // The generation has already moved on, so a late report of the cancelled search cannot fill
    // the list again after it is emptied here.
    if (!context || !indexQueue) {
        // Without an index nothing can match.
        m_entryGroupRow = -1;
        m_model->setResults({});
        updatePopoverSize();
        return;
    }
    auto operation = std::make_shared<QMEntrySearchOperation>(m_searchText, *context, *indexQueue);
    // Without journals, with an empty set or with a null journal the operation gets none. Its
    // journalID then stays unset, which also decides the group's title and whether a second group
    // for all journals is added.
    const auto journals = m_criteria ? m_criteria->journals() : std::nullopt;
    if (journals && !journals->isEmpty() && *journals->begin())
        operation->setJournal(*journals->begin());
    operation->setPageSize(m_pageSize);
    // The blocks are set before the operation enters the queue, because it may start on another
    // thread as soon as it is added and its first page would go unreported.
    reportSearchToMainQueue(operation, generation);
    ++m_searchesStarted;
    m_searchQueue.addOperation(operation);
}

// A function set in indexIsRebuilding answers in place of the shared model. With no model or no
// maintainer the index counts as not rebuilding.
bool SearchPopoverViewController::searchIndexRebuilding() const
{
    if (indexIsRebuilding)
        return indexIsRebuilding();
    const auto model = QMDataModel::sharedDataModel();
    return model && model->searchMaintainer() && model->searchMaintainer()->rebuilding();
}

// Returns true when the search has to wait, and the caller then starts nothing. One catch-up is
// asked for, however much is typed meanwhile: "ra", "rai" and "rain" replace each other in the
// saved text, and a single search for "rain" follows.
bool SearchPopoverViewController::deferUntilCatchUp(const QString& text, qsizetype currentPosition)
{
    // What other processes wrote while the program was not running reaches
    // the index only with its catch-up, which the start defers: a search
    // typed before then waits for it instead of missing those entries.
    if (!m_waitingForCatchUp && !QMSearchCatchUpPending())
        return false;
    m_textAfterCatchUp = text;
    m_positionAfterCatchUp = currentPosition;
    if (m_waitingForCatchUp)
        return true;
    m_waitingForCatchUp = true;
    QPointer<SearchPopoverViewController> self(this);
    QMCatchUpSearchIndex([self] {
        QMetaObject::invokeMethod(
            qApp,
            [self] {
                if (!self)
                    return;
                // Cleared before the search is repeated. With the flag still set,
                // deferUntilCatchUp would save the text again and return true, and no search would
                // run.
                self->m_waitingForCatchUp = false;
                self->updateSearchText(self->m_textAfterCatchUp, self->m_positionAfterCatchUp);
            },
            Qt::QueuedConnection);
    });
    return true;
}

// Connects an operation, before it is queued, with the main queue. It reports twice: its first
// page, which the search's thread waits to see taken, and its completion, which is only posted.
// Both carry the generation that the receiving methods compare.
void SearchPopoverViewController::reportSearchToMainQueue(
    const std::shared_ptr<QMEntrySearchOperation>& operation, int generation)
{
    // The operation owns these blocks, so a shared pointer inside them would keep it alive for
    // good. Each block locks the weak pointer when it runs and passes a strong one to the main
    // queue.
    const std::weak_ptr<QMEntrySearchOperation> weakOperation = operation;
    QPointer<SearchPopoverViewController> self(this);
    // The queue travels with the operation, which keeps a reference to it.
    std::shared_ptr<QMSearchIndexQueue> keepIndex = m_searchIndexQueue;
    // The reports hold the operation until the main queue has taken its results.
    const QString searchText = m_searchText;
    operation->setFirstPageBlock([self, weakOperation, keepIndex, searchText, generation] {
        handOverFirstPage(self, weakOperation.lock(), keepIndex, searchText, generation);
    });
    operation->setCompletionBlock([self, weakOperation, keepIndex, generation] {
        std::shared_ptr<QMEntrySearchOperation> finished = weakOperation.lock();
        QMetaObject::invokeMethod(
            qApp,
            [self, finished, generation] {
                if (self)
                    self->searchCompleted(finished, generation);
            },
            Qt::QueuedConnection);
    });
}

// Runs on the search's thread and holds the search up while the main queue shows the page; then it
// reads the excerpts and posts them. The controller belongs to the main thread, so it is touched
// only inside the posted calls, and everything else needed comes in as arguments.
void SearchPopoverViewController::handOverFirstPage(const QPointer<SearchPopoverViewController>& self,
    const std::shared_ptr<QMEntrySearchOperation>& running, const std::shared_ptr<QMSearchIndexQueue>& keepIndex,
    const QString& searchText, int generation)
{
    // Shared between this thread and the posted call, because the wait may reach its deadline
    // before the call has run. The call must still find a promise to fulfil then.
    auto taken = std::make_shared<std::promise<void>>();
    std::future<void> shown = taken->get_future();
    QMetaObject::invokeMethod(
        qApp,
        [self, running, generation, taken] {
            if (self)
                self->searchFirstPageArrived(running, generation);
            // Fulfilled even when the popover is gone, so that the search does not sit out the
            // rest of its deadline.
            taken->set_value();
        },
        Qt::QueuedConnection);
    // The rest of the run reads every match through the store's one
    // reading connection: the window reads its page's rows first, or it
    // waits for that read to draw them, the keys typed meanwhile unshown.
    // A report that never runs (the program ending) breaks the promise; a
    // closed popover's search, cancelled, and the store's end wait no more.
    const auto deadline = std::chrono::steady_clock::now() + kFirstPageHandOver;
    const auto stopped = [&running] { return !running || running->isCancelled() || QMStoreWork::ending(); };
    // Waits in steps of 10 ms rather than once up to the deadline, so a cancel is noticed soon.
    // The next search cannot start on the queue until this one returns.
    while (!stopped() && std::chrono::steady_clock::now() < deadline
        && shown.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) { }
    // The page's excerpts are read here, on the search's thread, and
    // follow the rows: read while the rows are drawn, the walk over a
    // common word's matches held the window for as long as it took. The
    // store is the search's own: the popover's context may be gone.
    auto excerpts = std::make_shared<QHash<QString, QMSearchSnippet>>();
    platform::PersistentStoreCoordinator* coordinator = running ? running->coordinator() : nullptr;
    if (!stopped() && keepIndex && coordinator) {
        // The index keeps no texts: the excerpts are made from the store's.
        const QMSearchEntryTexts texts = QMSearchEntryTextsFromStore(*coordinator, running->firstPageIdentifiers());
        keepIndex->inSearchIndex([&](QMSearchIndex* index) {
            // Asked again inside the index: the search may have been cancelled while the texts
            // were read or while this block waited for its turn.
            if (index && !running->isCancelled())
                *excerpts = index->snippetsForEntryIDs(texts, searchText, kExcerptLength);
        });
    }
    // Posted even when nothing was read, because the page's entries are marked as having excerpts
    // on the way and show none until this arrives. It is queued after the first page's call and to
    // the same receiver, so the rows are there first.
    QMetaObject::invokeMethod(
        qApp,
        [self, running, excerpts, generation] {
            if (self)
                self->searchExcerptsArrived(running, generation, *excerpts);
        },
        Qt::QueuedConnection);
}

// Puts a new list together on the main queue: tags and places first, then the group row, then the
// first page of entries. The group stays incomplete and the remaining matches are missing until
// searchCompleted.
void SearchPopoverViewController::searchFirstPageArrived(
    const std::shared_ptr<QMEntrySearchOperation>& operation, int generation)
{
    // Generations tell a late report from a current one. If the search for "ra" was number 7 and
    // "rai" has become number 8, a page posted by number 7 stops here instead of replacing the
    // newer rows.
    if (!operation || generation != m_searchGeneration)
        return;
    // The chosen row survives fresh results of the same search, so Return
    // still opens what is highlighted.
    const int chosenRow = selectedRow();
    const QList<SearchPopoverResult>& shown = m_model->results();
    // Remembered as an object, not as a row number, since the new list may place it elsewhere.
    // Taken before setResults replaces the list that `shown` refers to. A group row has no object,
    // so nothing is chosen again for it.
    platform::ManagedObject* chosen = chosenRow >= 0 && chosenRow < shown.size() ? shown.at(chosenRow).object : nullptr;
    // Excerpts are kept by entry alone, without the query they were made for. Those of an earlier
    // text have to go, or an entry found by both searches would show the old highlights.
    m_excerpts.clear();
    m_excerptsComing.clear();
    QList<SearchPopoverResult> rows;
    // Only the matches the list draws and can act on: a journal's name, a
    // named place or an attachment would show as a blank row (an
    // attachment's entry is among the entries already).
    for (platform::ManagedObject* object : operation->metadataResults()) {
        const SearchPopoverResult row { object, nullptr };
        if (row.tag() || row.location())
            rows.append(row);
    }
    m_entryGroupRow = -1;
    const QList<platform::ManagedObjectID> firstPage = operation->firstPage();
    if (!firstPage.isEmpty()) {
        platform::ManagedObjectContext* context = searchContext();
        QMJournal* journal = nullptr;
        // A journal that cannot be found leaves `journal` null, and the title falls back to "All
        // Entries".
        if (operation->journalID() && context)
            journal = dynamic_cast<QMJournal*>(context->objectWithID(*operation->journalID()));
        auto group = std::make_shared<QMXSearchPopoverGroupResult>();
        group->title = journal ? QMMainLocalizedString(QStringLiteral("%@ Entries"))
                                     .replace(QStringLiteral("%@"), QMJournalDisplayName(journal))
                               : QMMainLocalizedString(QStringLiteral("All Entries"));
        // Counted once every match is ordered.
        group->resultCount = -1;
        group->appliesToAllJournals = false;
        // The group's row is the number of tags and places before it: with two tags and one place
        // it is row 3. searchCompleted fills in the group at this row, which holds as long as
        // later rows are added behind it.
        m_entryGroupRow = int(rows.size());
        rows.append({ nullptr, group });
        const QList<SearchPopoverResult> entryRows = QMXSearchResultsModel::entryRows(context, firstPage, m_pageSize);
        // Whole division drops the row cut off at the table's lower edge, and the 1 adds it back.
        // For a table of 500 and rows of 60, say, it gives 8 + 1 = 9 rows. Both heights grow by
        // the same scale, so the unscaled ones will do.
        int drawnAtOnce = kMaximumTableHeight / kEntryRowHeight + 1;
        for (const SearchPopoverResult& row : entryRows) {
            QMEntry* entry = row.entry();
            // The first value read loads the page's rows in one query, and
            // the rows the popover shows at once learn their photos, while
            // the search's later reads have not yet taken the store. Their
            // excerpts are on their way: drawing them waits for none.
            if (!entry)
                continue;
            m_excerptsComing.insert(entry);
            (void)entry->uuid();
            if (drawnAtOnce-- > 0)
                (void)entry->hasPhotos();
        }
        rows.append(entryRows);
    }
    m_model->setResults(std::move(rows));
    // Stops at the first row with the same object. If the new results no longer contain it,
    // nothing is selected and Return applies the first group instead.
    for (int row = 0; chosen && row < m_model->results().size(); ++row) {
        if (m_model->results().at(row).object == chosen) {
            selectRow(row);
            break;
        }
    }
    emit searchResultsChanged();
    QPointer<SearchPopoverViewController> self(this);
    // After the table has laid out its rows.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->updatePopoverSize();
    });
}

// Stores the excerpts read on the search's thread and has their rows drawn again. It works only on
// entries still marked as coming; updateSearchText empties that set when it cancels, so a
// cancelled search's excerpts change nothing.
void SearchPopoverViewController::searchExcerptsArrived(const std::shared_ptr<QMEntrySearchOperation>& operation,
    int generation, const QHash<QString, QMSearchSnippet>& excerpts)
{
    if (!operation || generation != m_searchGeneration)
        return;
    // Every entry of the page has its excerpt now; one that does not match
    // (an attachment's) an empty one.
    const QStringList identifiers = operation->firstPageIdentifiers();
    const QSet<QString> looked(identifiers.cbegin(), identifiers.cend());
    for (QMEntry* entry : std::as_const(m_excerptsComing)) {
        const QString identifier = entry->uuid();
        // An entry whose identifier was not among those looked up gets no stored excerpt. Once the
        // set is cleared below, excerptForEntry reads one for it when the row is drawn.
        if (!looked.contains(identifier))
            continue;
        const auto snippet = excerpts.constFind(identifier);
        // An entry without a snippet is stored with an empty excerpt. The stored blank counts as
        // an answer, so drawing the row does not walk the matches for it again.
        m_excerpts.insert(entry, excerptFromSnippet(snippet == excerpts.constEnd() ? nullptr : &*snippet));
    }
    m_excerptsComing.clear();
    // The rows read (and are told) with their excerpts now.
    const QList<SearchPopoverResult>& shown = m_model->results();
    for (int row = 0; row < shown.size(); ++row) {
        if (QMEntry* entry = shown.at(row).entry(); entry && m_excerpts.contains(entry))
            m_model->resultChanged(row);
    }
    if (m_tableView)
        m_tableView->viewport()->update();
}

// Finishes the list that searchFirstPageArrived began: fills in the group's count and matches,
// hands the model the entries still without rows, adds the group for all journals, and applies a
// group that was chosen too early.
void SearchPopoverViewController::searchCompleted(
    const std::shared_ptr<QMEntrySearchOperation>& operation, int generation)
{
    // The generation alone does not tell here: when updateSearchText cancels a search and then
    // puts the new text off, for a rebuild or a catch-up, the number has not moved on.
    if (!operation || generation != m_searchGeneration || operation->isCancelled())
        return;
    const QList<platform::ManagedObjectID> entries = operation->entryResultIDs();
    const QList<platform::ManagedObjectID> all = operation->allEntriesResultIDs();
    const qsizetype shown = operation->firstPage().size();
    if (m_entryGroupRow >= 0) {
        const auto& group = m_model->results().at(m_entryGroupRow).group;
        // The group is filled in place, not replaced. The row's button holds a weak pointer to
        // this object and m_pendingApply may hold it too, so both see the finished matches, and
        // its count of 0 or more makes it complete.
        group->entriesForFilter = all;
        group->resultCount = entries.size();
        m_model->resultChanged(m_entryGroupRow);
    }
    // The first page already has rows, so only what follows it waits. With 120 matches and a first
    // page of 50, 70 IDs are left for the model to turn into rows page by page.
    m_model->setWaitingEntries(searchContext(), entries.mid(shown), m_pageSize);
    // A search inside one journal also offers the matches of all journals, as the last row. If the
    // journal itself has no match there is no first group, and this one is what Return in the
    // field applies.
    if (operation->journalID() && !all.isEmpty()) {
        auto group = std::make_shared<QMXSearchPopoverGroupResult>();
        group->title = QMMainLocalizedString(QStringLiteral("All Entries"));
        group->entriesForFilter = all;
        group->resultCount = all.size();
        group->appliesToAllJournals = true;
        m_model->appendResult({ nullptr, group });
    }
    // The member is emptied before the group is applied, since applying changes the criteria and
    // may lead back into a search. The group is complete by now, so it is not put off a second
    // time.
    if (const auto pending = std::exchange(m_pendingApply, nullptr))
        applyFilterForGroupResult(pending);
    emit searchResultsChanged();
    QPointer<SearchPopoverViewController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->updatePopoverSize();
    });
}

// ---- Rows ----

int SearchPopoverViewController::heightOfRow(const SearchPopoverResult& result)
{
    // The design's heights, grown with the desktop's font.
    if (result.isGroup())
        return QMXScaled(kGroupRowHeight);
    if (result.entry())
        return QMXScaled(kEntryRowHeight);
    if (result.tag() || result.location())
        return QMXScaled(kTagRowHeight);
    return QMXScaled(kOtherRowHeight);
}

// The group that Return stands for when no row is chosen. The entry group comes before the one for
// all journals, so the latter is used only when it stands alone.
std::shared_ptr<QMXSearchPopoverGroupResult> SearchPopoverViewController::firstGroupResult() const
{
    for (const auto& result : m_model->results()) {
        if (result.group)
            return result.group;
    }
    return nullptr;
}

// Makes a group's matches the filter. The popover closes first in every case, also for a group
// whose matches are not ordered yet: that one is remembered, and searchCompleted calls this method
// again with it.
void SearchPopoverViewController::applyFilterForGroupResult(const std::shared_ptr<QMXSearchPopoverGroupResult>& group)
{
    if (m_popover)
        m_popover->performClose();
    if (!group || !m_criteria)
        return;
    if (!group->complete()) {
        // Its matches are still being ordered: applied when they are.
        m_pendingApply = group;
        return;
    }
    platform::ManagedObjectContext* context = searchContext();
    QSet<QMEntry*> entries;
    entries.reserve(group->entriesForFilter.size());
    for (const platform::ManagedObjectID& id : group->entriesForFilter) {
        // An ID that does not lead to an entry in this context is left out, so the set can be
        // smaller than the count on the row.
        if (auto* entry = context ? dynamic_cast<QMEntry*>(context->objectWithID(id)) : nullptr)
            entries.insert(entry);
    }
    // The filter gets the text as typed, not m_searchText with its prefix mark. The matches are
    // set even when the set is empty, unlike the nullopt that lifts the filter in
    // searchTextDidChange.
    m_criteria->setEntriesMatchingSearch(entries, m_lastRawSearchTFValue);
    if (group->appliesToAllJournals)
        m_criteria->setJournals(std::nullopt);
}

// Opens an entry, or adds a tag or a place to the criteria. A row out of range or a group row only
// closes the popover; groups are applied by applyFilterForGroupResult.
void SearchPopoverViewController::openEntryAtRowIndex(int row)
{
    if (m_popover)
        m_popover->performClose();
    if (row < 0 || row >= m_model->results().size())
        return;
    const SearchPopoverResult& result = m_model->results().at(row);
    if (QMEntry* entry = result.entry())
        tryToPerformForPrimaryAndSecondaryWithSelector(QMXResponderActions::handleReadForEntry, entry);
    else if (QMTag* tag = result.tag(); tag && m_criteria)
        m_criteria->addTag(tag);
    else if (QMLocation* location = result.location(); location && m_criteria)
        m_criteria->setLocation(location);
}

// Offers the action to the popover's own responder chain first and to the secondary responder only
// if nobody there took it. The entry travels as the sender's value. False means that neither
// handled it.
bool SearchPopoverViewController::tryToPerformForPrimaryAndSecondaryWithSelector(
    const QString& selector, QMEntry* entry)
{
    const auto sender = platform::ActionSender::withValue<QMEntry*>(entry, this);
    if (platform::ResponderChain::tryToPerform(view(), selector, sender))
        return true;
    platform::Responder* secondary = platform::ResponderChain::responderFor(m_secondaryResponder.data());
    if (!secondary || !secondary->respondsToAction(selector))
        return false;
    return secondary->performAction(selector, sender);
}

// Shows the selected entry while the popover stays open, unlike openEntryAtRowIndex. It follows
// the selection whether keys or code changed it; tags, places and a cleared selection, where the
// row is -1, do nothing.
void SearchPopoverViewController::handleTableSelectionChanged()
{
    const int row = selectedRow();
    if (row < 0 || row >= m_model->results().size())
        return;
    if (QMEntry* entry = m_model->results().at(row).entry())
        tryToPerformForPrimaryAndSecondaryWithSelector(QMXResponderActions::handleReadWithoutDismissalForEntry, entry);
}

// Answers from the stored excerpts if it can, with an empty text while the search's own are on
// their way, and otherwise reads a batch at once. The last case works on the calling thread, so a
// row drawn without a stored excerpt waits for it.
QString SearchPopoverViewController::excerptForEntry(QMEntry* entry, QList<std::pair<int, int>>* highlights)
{
    if (const auto cached = m_excerpts.constFind(entry); cached != m_excerpts.constEnd()) {
        if (highlights)
            *highlights = cached->highlights;
        return cached->text;
    }
    // The search reads the first page's excerpts itself and sends them.
    if (m_excerptsComing.contains(entry)) {
        // Emptied along with the text, so that ranges left in the caller's list are not drawn over
        // a text they do not belong to.
        if (highlights)
            highlights->clear();
        return QString();
    }
    QMSearchIndexQueue* queue = entry ? searchIndexQueue() : nullptr;
    if (!queue)
        return QString();
    // The rows from this one on that have no excerpt yet, up to a page, in
    // one walk over the matches: for a common word one walk per row was
    // most of the time a page took to draw.
    QList<QMEntry*> wanted { entry };
    const QList<SearchPopoverResult>& rows = m_model->results();
    qsizetype at = 0;
    while (at < rows.size() && rows.at(at).object != entry)
        ++at;
    // Starts behind the entry's own row. With a page of 50 and the entry at row 12, it looks from
    // row 13 on for up to 49 more; groups, tags and places are passed over. An entry that is not
    // in the list leaves the loop nothing to do and is read alone.
    for (++at; at < rows.size() && wanted.size() < m_pageSize; ++at) {
        QMEntry* next = rows.at(at).entry();
        if (next && next != entry && !m_excerpts.contains(next) && !m_excerptsComing.contains(next))
            wanted.append(next);
    }
    QStringList uuids;
    uuids.reserve(wanted.size());
    QMSearchEntryTexts texts;
    for (QMEntry* row : wanted) {
        // Kept in step with `wanted`: the identifier at position i belongs to the entry at
        // position i, and the loop that stores the excerpts relies on it.
        uuids.append(row->uuid());
        texts.insert(uuids.last(), QMSearchMaintainer::searchTextForEntry(*row));
    }
    const QString text = m_searchText;
    QHash<QString, QMSearchSnippet> snippets;
    queue->inSearchIndex([&](QMSearchIndex* index) {
        if (index)
            snippets = index->snippetsForEntryIDs(texts, text, kExcerptLength);
    });
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const auto snippet = snippets.constFind(uuids.at(i));
        m_excerpts.insert(wanted.at(i), excerptFromSnippet(snippet == snippets.constEnd() ? nullptr : &*snippet));
    }
    const Excerpt& excerpt = m_excerpts[entry];
    if (highlights)
        *highlights = excerpt.highlights;
    return excerpt.text;
}

SearchPopoverViewController::Excerpt SearchPopoverViewController::excerptFromSnippet(const QMSearchSnippet* snippet)
{
    Excerpt made;
    if (!snippet)
        return made;
    for (const auto& range : snippet->highlights)
        made.highlights.append({ int(range.location), int(range.length) });
    // The highlights are filled in before this call because it gets them together with the text:
    // their positions have to match the plain text it returns, not the snippet's.
    made.text = QMXSearchExcerptPlainText(snippet->text, &made.highlights);
    return made;
}

QString SearchPopoverViewController::dateTextForEntry(QMEntry* entry)
{
    if (!entry || !entry->creationDate().isValid())
        return QString();
    // The entry's own zone is used where it is valid, so the row shows the writer's clock. An
    // entry made at 14:30 UTC with a zone nine hours ahead reads 23:30, whatever zone the desktop
    // is in.
    const QTimeZone zone = entry->timeZone().isValid() ? entry->timeZone() : QTimeZone::systemTimeZone();
    const QDateTime local = entry->creationDate().toTimeZone(zone);
    const QLocale locale;
    return QStringLiteral("%1   %2").arg(
        locale.toString(local.date(), QLocale::LongFormat), locale.toString(local.time(), QLocale::ShortFormat));
}

// The cache is looked up on first use. Without a cache or an entry the result is a null image.
QImage SearchPopoverViewController::thumbnailForEntry(QMEntry* entry)
{
    if (!m_imageCache)
        m_imageCache = QMImageCache::sharedImageCache();
    return m_imageCache && entry ? m_imageCache->imageForEntry(entry, QMCacheImageTypeTimelineThumbnail) : QImage();
}

// ---- Size and keys ----

void SearchPopoverViewController::updatePopoverSize()
{
    // Scaled like the heights from heightOfRow, so that both sides of the comparison grow with the
    // font.
    const int most = QMXScaled(kMaximumTableHeight);
    int height = 0;
    for (const auto& result : m_model->results()) {
        height += heightOfRow(result);
        // Further rows cannot make the table higher, so a long list is not added up to its end.
        if (height >= most)
            break;
    }
    m_tableHeight = std::min(height, most);
    if (!m_tableView)
        return;
    // The table's height is settled before the view adjusts and its size hint is read, or the
    // popover would get the size of the previous list. An empty list hides the table and leaves
    // only the field.
    m_tableView->setFixedHeight(m_tableHeight);
    m_tableView->setVisible(m_tableHeight > 0);
    view()->adjustSize();
    if (m_popover) {
        m_popover->setContentSize(view()->sizeHint());
        // Shown again at the same view and edge, so that a popover already open is placed anew for
        // its changed size.
        if (m_popover->isShown())
            m_popover->show(QRect(), m_popover->positioningView(), m_popover->appliedEdge());
    }
}

// Moves the keys from the field into the list. It is reached by Down in the field and by the
// registered "moveDown:" action. A row that is already selected stays selected.
void SearchPopoverViewController::moveDown()
{
    if (!m_tableView)
        return;
    // The first result is current before the list takes the keys: a list
    // with no current row starts at its top, the section header a reader
    // would hear.
    for (int row = 0; selectedRow() < 0 && row < m_model->results().size(); ++row) {
        if (isSelectableRow(m_model->results().at(row)))
            selectRow(row);
    }
    m_tableView->setFocus();
}

void SearchPopoverViewController::moveUpFromFirstRow()
{
    if (m_searchField)
        m_searchField->setFocus();
    QPointer<SearchPopoverViewController> self(this);
    QTimer::singleShot(0, this, [self] {
        // Clears the selection but not the current row, which QItemSelectionModel keeps apart.
        // selectedRow then gives -1, so the next moveDown begins at the first selectable row
        // again.
        if (self && self->m_tableView)
            self->m_tableView->selectionModel()->clearSelection();
    });
}

int SearchPopoverViewController::selectedRow() const
{
    if (!m_tableView || !m_tableView->selectionModel())
        return -1;
    const auto rows = m_tableView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void SearchPopoverViewController::selectRow(int row)
{
    if (!m_tableView || !m_model)
        return;
    const QModelIndex index = m_model->index(row);
    // Sets the current row and the selection together: the keys work from the selection, while the
    // view's focus follows the current row. The change of selection also runs
    // handleTableSelectionChanged, so an entry reached this way is shown.
    m_tableView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_tableView->scrollTo(index);
}

QWidget* SearchPopoverViewController::initialFirstResponder()
{
    // Asking for the view makes it if needed; m_searchField is set only by loadView.
    view();
    return m_searchField;
}

QWidget* SearchPopoverViewController::loadView()
{
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("SearchPopoverViewController"));
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(root);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(10, 8, 8, 8);
    m_searchField = new QLineEdit(header);
    m_searchField->setFrame(false);
    QFont font = m_searchField->font();
    font.setPointSizeF(font.pointSizeF() * 1.25);
    m_searchField->setFont(font);
    m_searchField->setPlaceholderText(QMMainLocalizedString(QStringLiteral("Search")));
    m_searchField->setAccessibleName(QMMainLocalizedString(
        QStringLiteral("Search Entries"), QStringLiteral("Screen reader name of the search field")));
    m_searchField->setMinimumWidth(360);
    m_searchField->installEventFilter(this);
    m_clearButton = new QToolButton(header);
    m_clearButton->setAutoRaise(true);
    m_clearButton->setText(QStringLiteral("\u2715"));
    m_clearButton->setAccessibleName(QMMainLocalizedString(QStringLiteral("Clear Search")));
    m_clearButton->setVisible(false);
    row->addWidget(m_searchField, 1);
    row->addWidget(m_clearButton);
    column->addWidget(header);

    m_tableView = new SearchResultsList(root);
    m_tableView->setObjectName(QStringLiteral("searchResults"));
    m_tableView->setAccessibleName(QMMainLocalizedString(
        QStringLiteral("Search Results"), QStringLiteral("Screen reader name of the search results")));
    // The model comes before the connections below. setModel gives the table a new selection
    // model, and it connects the table to the model first: on a reset the table drops its row
    // widgets before placeApplyFilterButtons makes new ones.
    m_tableView->setModel(m_model);
    m_tableView->setItemDelegate(new QMXSearchResultsItemDelegate(this, m_tableView));
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { placeApplyFilterButtons(); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { placeApplyFilterButtons(); });
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { placeApplyFilterButtons(); });
    QMXKitAccessibility::tellRowTextChanges(m_tableView);
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tableView->setMouseTracking(true);
    m_tableView->installEventFilter(this);
    // Mouse events of a scrolling view arrive at its viewport and key events at the view itself,
    // so eventFilter has to watch both.
    m_tableView->viewport()->installEventFilter(this);
    column->addWidget(m_tableView);

    connect(m_searchField, &QLineEdit::textChanged, this, [this] { searchTextDidChange(); });
    connect(m_clearButton, &QToolButton::clicked, this, [this] { clearSearchField(); });
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { handleTableSelectionChanged(); });
    updateSearchFieldState();
    // Put off until the event loop runs, because updatePopoverSize asks for view(), which this
    // method is still making.
    QTimer::singleShot(0, this, [this] { updatePopoverSize(); });
    m_tableView->setVisible(false);
    return root;
}

// Gives each group row its button and brings the button's words up to date. It runs after every
// reset, insertion and change of data, so it keeps a button that is already there and only sets
// its text again, as when the count becomes known.
void SearchPopoverViewController::placeApplyFilterButtons()
{
    if (!m_tableView || !m_model)
        return;
    const QList<SearchPopoverResult>& shown = m_model->results();
    for (int row = 0; row < shown.size(); ++row) {
        const std::shared_ptr<QMXSearchPopoverGroupResult>& group = shown.at(row).group;
        if (!group)
            continue;
        const QModelIndex index = m_model->index(row);
        QWidget* holder = m_tableView->indexWidget(index);
        auto* button = holder ? holder->findChild<QToolButton*>() : nullptr;
        if (!button) {
            // Over the row, at its right end; the row draws its title beside it.
            holder = new QWidget;
            auto* line = new QHBoxLayout(holder);
            line->setContentsMargins(0, 0, QMXScaled(6), 0);
            line->addStretch(1);
            button = new QToolButton(holder);
            button->setObjectName(QStringLiteral("applyFilterButton"));
            button->setAutoRaise(true);
            button->setCursor(Qt::PointingHandCursor);
            QFont link = m_tableView->font();
            link.setPointSizeF(link.pointSizeF() * 0.9);
            button->setFont(link);
            // 5:1, so that its small antialiased words still read at 4.5:1 as drawn.
            QPalette palette = button->palette();
            palette.setColor(QPalette::ButtonText,
                platform::readableOn(
                    palette.color(QPalette::Link), { m_tableView->palette().color(QPalette::Base) }, 5.0));
            button->setPalette(palette);
            line->addWidget(button);
            // The click is tied to the group, not to its row number, which moves when another page
            // of entries is inserted above it. The pointer is weak, so a button does not keep a
            // replaced group alive.
            const std::weak_ptr<QMXSearchPopoverGroupResult> applied = group;
            connect(button, &QToolButton::clicked, this, [this, applied] {
                if (const auto chosen = applied.lock())
                    applyFilterForGroupResult(chosen);
            });
            // The table owns the holder from here on and deletes it with the row or at a reset.
            m_tableView->setIndexWidget(index, holder);
        }
        button->setText(QMXSearchResultsItemDelegate::applyFilterText(*group));
    }
}

// Handles the keys of the field and the list and the clicks on rows. Returning true keeps an event
// from the widget it was meant for; what is not handled here goes on to the base class.
bool SearchPopoverViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == m_searchField) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                if (const auto group = firstGroupResult())
                    applyFilterForGroupResult(group);
                // Not consumed: the field still gets its Return after the group has been applied.
                return false;
            }
            if (key->key() == Qt::Key_Down) {
                moveDown();
                return true;
            }
        } else if (watched == m_tableView) {
            const int row = selectedRow();
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Nothing chosen: Return does what it does in the field, so
                // the popover always closes.
                if (row >= 0)
                    openEntryAtRowIndex(row);
                else if (const auto group = firstGroupResult())
                    applyFilterForGroupResult(group);
                else if (m_popover)
                    m_popover->performClose();
                return true;
            }
            if (key->key() == Qt::Key_Up) {
                int firstSelectable = -1;
                for (int i = 0; i < m_model->results().size() && firstSelectable < 0; ++i)
                    firstSelectable = isSelectableRow(m_model->results().at(i)) ? i : -1;
                // With nothing selected the row is -1, which is never above firstSelectable, so Up
                // leads back to the field then as well, and also when no row can be selected.
                if (row <= firstSelectable) {
                    moveUpFromFirstRow();
                    return true;
                }
                // Skip group rows on the way up.
                int previous = row - 1;
                // With a tag at 0, a group at 1 and an entry at 2, Up from the entry steps over 1
                // and selects 0.
                while (previous >= 0 && !isSelectableRow(m_model->results().at(previous)))
                    --previous;
                if (previous >= 0)
                    selectRow(previous);
                return true;
            }
            if (key->key() == Qt::Key_Down) {
                const auto nextSelectable = [&] {
                    int next = row + 1;
                    while (next < m_model->results().size() && !isSelectableRow(m_model->results().at(next)))
                        ++next;
                    return next;
                };
                int next = nextSelectable();
                // Past the entry rows made so far: the next page of entries.
                if ((next >= m_model->results().size() || !m_model->results().at(next).entry())
                    && m_model->canFetchMore({})) {
                    m_model->fetchMore({});
                    // Looked up again because fetching inserts rows: the row found before may now
                    // be a different one, or may exist only since the fetch.
                    next = nextSelectable();
                }
                if (next < m_model->results().size())
                    selectRow(next);
                // Consumed even at the last row, so that the list's own key handling does not move
                // onto a group row.
                return true;
            }
        }
    }
    if (event->type() == QEvent::MouseButtonRelease && m_tableView && watched == m_tableView->viewport()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_tableView->indexAt(mouse->position().toPoint());
        if (index.isValid() && mouse->button() == Qt::LeftButton) {
            const SearchPopoverResult& result = m_model->results().at(index.row());
            if (result.isGroup()) {
                // On a group row only the area of its apply text counts. A click elsewhere on the
                // row is consumed without effect, while on other rows the whole row opens.
                const QRect apply = QMXSearchResultsItemDelegate::applyFilterRect(
                    m_tableView->visualRect(index), m_tableView->font(), *result.group);
                if (apply.contains(mouse->position().toPoint()))
                    applyFilterForGroupResult(result.group);
            } else {
                openEntryAtRowIndex(index.row());
            }
            return true;
        }
    }
    return platform::ViewController::eventFilter(watched, event);
}

#include "SearchPopoverViewController.moc"
