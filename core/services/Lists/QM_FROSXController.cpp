// The concrete results controller: wrapped store sections, header rows, index conversions and
// ordered change lists per cycle.
#include "core/services/Lists/QM_FROSXController.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

// ---- QM_FROSXSection ----

namespace {

// A free function because the key is needed for the base class, before the section's own members
// exist. The key is null when the controller has no function for turning names into keys.
QVariant frosxSectionKey(const std::shared_ptr<platform::FetchedResultsSectionInfo>& info,
    const std::shared_ptr<QMFetchedResultsController>& controller)
{
    if (!info || !controller || !controller->keyFromSectionName())
        return QVariant();
    return controller->keyFromSectionName()(info->name());
}

} // namespace

// The base class is initialised before m_sectionInfo, so the key is read from sectionInfo while it
// still holds its pointer; only then is it moved into the member.
QM_FROSXSection::QM_FROSXSection(std::shared_ptr<platform::FetchedResultsSectionInfo> sectionInfo,
    const std::shared_ptr<QMFetchedResultsController>& controller)
    : QMFetchedResultsSection(frosxSectionKey(sectionInfo, controller))
    , m_sectionInfo(std::move(sectionInfo))
{
    setController(controller);
}

qint64 QM_FROSXSection::numberOfObjects() const
{
    return m_sectionInfo ? m_sectionInfo->numberOfObjects() : 0;
}

QList<platform::ManagedObject*> QM_FROSXSection::objects() const
{
    return m_sectionInfo ? m_sectionInfo->objects() : QList<platform::ManagedObject*>();
}

platform::ManagedObject* QM_FROSXSection::objectAtIndex(qint64 index) const
{
    return m_sectionInfo ? m_sectionInfo->objectAtIndex(index) : nullptr;
}

// Hashes the name alone, so the hash does not change as rows come and go in the section.
size_t QM_FROSXSection::hash() const
{
    return qHash(m_sectionInfo ? m_sectionInfo->name() : QString());
}

// ---- QM_FROSXController ----

std::shared_ptr<QM_FROSXController> QM_FROSXController::create(const platform::FetchRequest& fetchRequest,
    platform::ManagedObjectContext* context, const QString& sectionKeyPath, const QString& sectionNamePath,
    const QString& cacheName)
{
    // The controller has to be owned by a shared_ptr: wrap() and the change callbacks call
    // shared_from_this, which throws without such an owner.
    return std::make_shared<QM_FROSXController>(
        Passkey {}, fetchRequest, context, sectionKeyPath, sectionNamePath, cacheName);
}

// The store's controller groups rows by sectionNamePath; sectionKeyPath is just kept. From here on
// the store's controller calls back into this object through its delegate pointer.
QM_FROSXController::QM_FROSXController(Passkey, const platform::FetchRequest& fetchRequest,
    platform::ManagedObjectContext* context, const QString& sectionKeyPath, const QString& sectionNamePath,
    const QString& cacheName)
    : m_frc(std::make_unique<platform::FetchedResultsController>(fetchRequest, context, sectionNamePath, cacheName))
    , m_sectionKeyPath(sectionKeyPath)
{
    m_frc->setDelegate(this);
}

QM_FROSXController::~QM_FROSXController()
{
    // Cut the link before the members are destroyed, so that no callback can reach an object that
    // is going away.
    m_frc->setDelegate(nullptr);
}

const platform::FetchRequest& QM_FROSXController::fetchRequest() const
{
    return m_frc->fetchRequest();
}

platform::ManagedObjectContext* QM_FROSXController::managedObjectContext() const
{
    return m_frc->managedObjectContext();
}

QList<QMFetchedResultsController::SectionInfo> QM_FROSXController::frcSections() const
{
    readRestFirst();
    return m_frc->sections();
}

// A failed fetch leaves the cached sections and the fetched flag as they were.
QMStatus QM_FROSXController::performFetch()
{
    const QMStatus fetched = m_frc->performFetch();
    if (fetched) {
        m_hasPerformedFetch = true;
        // Sections asked for before the fetch were those of no results.
        m_cachedSections.reset();
    }
    return fetched;
}

QMStatus QM_FROSXController::readRest()
{
    return m_frc->readRest();
}

// For callers whose answer needs all rows. A failed read is ignored and they go on with the rows
// read so far. Reading the rest can clear m_cachedSections through controllerDidReadRest, so call
// this before taking a reference to the cached list.
void QM_FROSXController::readRestFirst() const
{
    if (m_frc->hasRestToRead())
        (void)m_frc->readRest();
}

// Makes a new wrapper at each call, so the same store section can have several wrappers; compare
// them by value, not by pointer. The const_pointer_cast is needed because the section takes a
// non-const controller and this method is const.
std::shared_ptr<QM_FROSXSection> QM_FROSXController::wrap(const SectionInfo& info) const
{
    auto self = std::const_pointer_cast<QMFetchedResultsController>(shared_from_this());
    return std::make_shared<QM_FROSXSection>(info, self);
}

QList<std::shared_ptr<QMFetchedResultsSection>> QM_FROSXController::wrapSections() const
{
    QList<std::shared_ptr<QMFetchedResultsSection>> wrapped;
    for (const SectionInfo& info : m_frc->sections())
        wrapped.append(wrap(info));
    return wrapped;
}

QList<std::shared_ptr<QMFetchedResultsSection>> QM_FROSXController::sections() const
{
    // The order matters: filling the cache first would return wrappers of the part read so far.
    readRestFirst();
    return sectionsReadSoFar();
}

// Fills the cache on first use. The reference is good until the cache is reset or replaced, as a
// fetch, a change cycle or controllerDidReadRest does; sections() returns a copy instead.
const QList<std::shared_ptr<QMFetchedResultsSection>>& QM_FROSXController::sectionsReadSoFar() const
{
    if (!m_cachedSections)
        m_cachedSections = wrapSections();
    return *m_cachedSections;
}

std::shared_ptr<QMFetchedResultsSection> QM_FROSXController::sectionAtIndex(qint64 index) const
{
    const QList<std::shared_ptr<QMFetchedResultsSection>> all = sections();
    return index >= 0 && index < all.size() ? all.at(index) : nullptr;
}

// Turns the key into a name and compares names, since the store's sections know no keys. Without
// that conversion function, or without a match, the answer is null.
std::shared_ptr<QMFetchedResultsSection> QM_FROSXController::sectionForKey(const QVariant& sectionKey) const
{
    if (!nameFromSectionKey())
        return nullptr;
    readRestFirst();
    const QString name = nameFromSectionKey()(sectionKey);
    for (const SectionInfo& info : m_frc->sections()) {
        if (info->name() == name)
            return wrap(info);
    }
    return nullptr;
}

// Describes the rows as runs: one for each header, one for a whole section whose rows are still
// IDs, and one per object otherwise. With headers on, two sections of 2 and 3 ID rows make four
// runs instead of seven items. Unlike resultsWithSections, this does not read the rest first.
QList<QMFetchedResultsRun> QM_FROSXController::resultRunsWithSections(bool withSections) const
{
    QList<QMFetchedResultsRun> runs;
    // The rows read so far: the first screen needs no more.
    const QList<SectionInfo> infos = m_frc->sections();
    // Header objects only where the list shows header rows: the count with
    // sections and every flattened index leave them out otherwise.
    const bool headers = withSections && sectionRowsOn();
    const QList<std::shared_ptr<QMFetchedResultsSection>>& wrapped = sectionsReadSoFar();
    for (qsizetype s = 0; s < infos.size(); ++s) {
        // The wrappers may come from the cache while infos was read just now; the bound keeps at()
        // in range should their lengths differ.
        if (headers && s < wrapped.size())
            runs.append({ QMFetchedResultsItem(wrapped.at(s)), nullptr });
        // Rows still kept as IDs stay so: each is made when its item is read.
        if (const std::shared_ptr<platform::FetchedRows>& rows = infos.at(s)->rows()) {
            // An empty section adds no run of rows, though its header run stays.
            if (infos.at(s)->numberOfObjects() > 0)
                runs.append({ {}, rows, infos.at(s)->firstRow(), infos.at(s)->numberOfObjects() });
            continue;
        }
        for (platform::ManagedObject* o : infos.at(s)->objects())
            runs.append({ QMFetchedResultsItem(o), nullptr });
    }
    return runs;
}

QList<QMFetchedResultsItem> QM_FROSXController::resultsWithSections(bool withSections) const
{
    // Has to come before the runs are built, as those cover the rows read so far. Every row's item
    // is then made, which makes this the costly way to walk a long list.
    readRestFirst();
    const QList<QMFetchedResultsRun> runs = resultRunsWithSections(withSections);
    // Counted from the runs because one run may stand for many rows; the list is then allocated
    // once.
    qsizetype count = 0;
    for (const QMFetchedResultsRun& run : runs)
        count += run.count;
    QList<QMFetchedResultsItem> results;
    results.reserve(count);
    for (const QMFetchedResultsRun& run : runs) {
        for (qsizetype i = 0; i < run.count; ++i)
            results.append(run.at(i));
    }
    return results;
}

// With sections of 2 and 3 rows, path (1, 2) gives 1 for the headers before it, plus 2 rows, plus
// 1 for its own header, plus item 2: 6. The header path (1) gives 1 + 2 = 3. It counts the
// sections read so far and does not check the path against them.
qint64 QM_FROSXController::flattenedIndexForIndexPath(const QMIndexPath& indexPath) const
{
    if (!sectionRowsOn())
        return indexPath.itemIndex();
    const QList<SectionInfo> infos = m_frc->sections();
    const qint64 section = indexPath.sectionIndex();
    qint64 flattened = section;
    for (qint64 j = 0; j < section && j < infos.size(); ++j)
        flattened += infos.at(j)->numberOfObjects();
    if (indexPath.length() == 2)
        flattened += 1 + indexPath.itemIndex();
    return flattened;
}

// The inverse of flattenedIndexForIndexPath, taking a header and its rows off the index section by
// section. With 2 and 3 rows, index 6 is past the first section (6 - 1 is not below 2), leaves 3,
// and 3 - 1 = 2 gives path (1, 2).
std::optional<QMIndexPath> QM_FROSXController::indexPathForFlattenedIndex(qint64 flattenedIndex) const
{
    if (!sectionRowsOn())
        return QMIndexPath::indexPathWithSection(0, flattenedIndex);
    if (flattenedIndex < 0)
        return std::nullopt;
    const QList<SectionInfo> infos = m_frc->sections();
    qint64 remaining = flattenedIndex;
    for (qint64 s = 0; s < infos.size(); ++s) {
        // Nothing left to skip means the index is on this section's header. The check also comes
        // before the row test, which a remainder of 0 would pass with item -1.
        if (remaining == 0)
            return QMIndexPath::indexPathWithSection(s);
        const qint64 count = infos.at(s)->numberOfObjects();
        if (remaining - 1 < count)
            return QMIndexPath::indexPathWithSection(s, remaining - 1);
        remaining -= 1 + count;
    }
    // The index lies past the last row read so far.
    return std::nullopt;
}

// Like the flattened case but without headers: with 2 and 3 rows, result index 4 leaves 2 after
// the first section and gives (1, 2). Empty sections are passed over, as no remainder is below 0.
std::optional<QMIndexPath> QM_FROSXController::indexPathForResultIndex(qint64 resultIndex) const
{
    if (!sectionRowsOn())
        return QMIndexPath::indexPathWithSection(0, resultIndex);
    if (resultIndex < 0)
        return std::nullopt;
    const QList<SectionInfo> infos = m_frc->sections();
    qint64 remaining = resultIndex;
    for (qint64 s = 0; s < infos.size(); ++s) {
        const qint64 count = infos.at(s)->numberOfObjects();
        if (remaining < count)
            return QMIndexPath::indexPathWithSection(s, remaining);
        remaining -= count;
    }
    return std::nullopt;
}

// The length of the path decides the kind of item: two indexes name an object, one names a section
// header, and any other length gives an empty item.
QMFetchedResultsItem QM_FROSXController::objectAtIndexPath(const QMIndexPath& indexPath) const
{
    if (indexPath.length() == 2)
        return QMFetchedResultsItem(m_frc->objectAtIndexPath(indexPath.indexes()));
    if (indexPath.length() == 1)
        return QMFetchedResultsItem(sectionAtIndex(indexPath.sectionIndex()));
    return {};
}

// The path wins over the result index, and that over the flattened index. A position with a path
// is answered from it alone; a result index that leads nowhere still lets the flattened index be
// tried. The rest is read first because the conversions count loaded sections.
QMFetchedResultsItem QM_FROSXController::objectAtPosition(const QMResultPosition& position) const
{
    readRestFirst();
    if (position.indexPath())
        return objectAtIndexPath(*position.indexPath());
    if (position.resultIndex() != QMNotFound) {
        if (const std::optional<QMIndexPath> path = indexPathForResultIndex(position.resultIndex()))
            return objectAtIndexPath(*path);
    }
    if (position.flattenedIndex() != QMNotFound) {
        if (const std::optional<QMIndexPath> path = indexPathForFlattenedIndex(position.flattenedIndex()))
            return objectAtIndexPath(*path);
    }
    return {};
}

std::optional<QMResultPosition> QM_FROSXController::positionOfObject(const QMFetchedResultsItem& item) const
{
    readRestFirst();
    if (item.isSection()) {
        const QList<std::shared_ptr<QMFetchedResultsSection>> all = sections();
        for (qsizetype s = 0; s < all.size(); ++s) {
            // Compared by value, since the caller's wrapper may be from an earlier cache.
            if (*all.at(s) == *item.section()) {
                const QMIndexPath header = QMIndexPath::indexPathWithSection(s);
                // Without section rows there is no header row to name.
                const qint64 flattened = sectionRowsOn() ? flattenedIndexForIndexPath(header) : QMNotFound;
                return QMResultPosition(header, flattened, QMNotFound);
            }
        }
        return std::nullopt;
    }
    if (!item.object())
        return std::nullopt;
    const std::optional<platform::FetchedIndexPath> found = m_frc->indexPathForObject(item.object());
    if (!found)
        return std::nullopt;
    const QMIndexPath path(*found);
    const qint64 flattened = flattenedIndexForIndexPath(path);
    qint64 result = flattened;
    // Takes off the headers up to and including the object's own. For (1, 2) at flattened index 6
    // that is 6 - 1 - 1 = 4. Without section rows both indexes are the same.
    if (sectionRowsOn())
        result = path.length() == 1 ? QMNotFound : flattened - path.sectionIndex() - 1;
    return QMResultPosition(path, flattened, result);
}

// The flag decides what the index counts. With sections of 2 and 3 rows and headers shown, index 3
// with sections is the second header, which has no result index; without sections it is object (1,
// 1), whose flattened index is 5.
std::optional<QMResultPosition> QM_FROSXController::positionForResultIndex(qint64 index, bool includeSections) const
{
    readRestFirst();
    if (includeSections) {
        const std::optional<QMIndexPath> path = indexPathForFlattenedIndex(index);
        if (!path)
            return std::nullopt;
        qint64 result = index;
        if (sectionRowsOn())
            result = path->length() == 1 ? QMNotFound : index - path->sectionIndex() - 1;
        return QMResultPosition(path, index, result);
    }
    // The path of the object at `index` among all fetched objects, found by
    // counting through the sections rather than listing every object.
    if (index < 0)
        return std::nullopt;
    const QList<SectionInfo> infos = m_frc->sections();
    qint64 remaining = index;
    for (qint64 s = 0; s < infos.size(); ++s) {
        const qint64 count = infos.at(s)->numberOfObjects();
        if (remaining < count) {
            const QMIndexPath path = QMIndexPath::indexPathWithSection(s, remaining);
            return QMResultPosition(path, flattenedIndexForIndexPath(path), index);
        }
        remaining -= count;
    }
    return std::nullopt;
}

// ---- Change cycle of the store's controller ----

void QM_FROSXController::controllerWillChangeContent(platform::FetchedResultsController&)
{
    // Opens a change cycle: the sections are wrapped as they stand before the change and given to
    // a new adapter. The section and object callbacks then feed that adapter, and
    // controllerDidChangeContent turns what it gathered into one ordered list.
    m_cachedSections = wrapSections();
    m_tableAdapter = std::make_unique<QMFetchedResultsControllerTableViewAdapter>(*m_cachedSections);
    if (const std::shared_ptr<QMFetchedResultsControllerDelegate> listener = delegate();
        listener && listener->controllerWillChangeContent)
        listener->controllerWillChangeContent(*this);
}

void QM_FROSXController::controllerDidChangeSection(platform::FetchedResultsController&, const SectionInfo& section,
    qint64 index, platform::FetchedResultsChangeType type)
{
    // No adapter means no cycle is open, so there is nothing to record the change in.
    if (!m_tableAdapter)
        return;
    const std::shared_ptr<QM_FROSXSection> wrapped = wrap(section);
    // Other kinds of section change are not recorded.
    if (type == platform::FetchedResultsChangeType::Insert)
        m_tableAdapter->sectionInserted(wrapped, index);
    else if (type == platform::FetchedResultsChangeType::Delete)
        m_tableAdapter->sectionDeleted(wrapped, index);
}

void QM_FROSXController::controllerDidChangeObject(platform::FetchedResultsController&, platform::ManagedObject* object,
    const std::optional<platform::FetchedIndexPath>& indexPath, platform::FetchedResultsChangeType type,
    const std::optional<platform::FetchedIndexPath>& newIndexPath)
{
    if (!m_tableAdapter)
        return;
    // A missing path becomes an empty one. An insert uses just the new path, a delete just the old
    // one, and a move needs both.
    const QMIndexPath from(indexPath.value_or(platform::FetchedIndexPath()));
    const QMIndexPath to(newIndexPath.value_or(platform::FetchedIndexPath()));
    switch (type) {
    case platform::FetchedResultsChangeType::Insert:
        m_tableAdapter->objectInserted(object, to);
        break;
    case platform::FetchedResultsChangeType::Delete:
        m_tableAdapter->objectDeleted(object, from);
        break;
    case platform::FetchedResultsChangeType::Move:
        m_tableAdapter->objectMoved(object, from, to);
        break;
    case platform::FetchedResultsChangeType::Update:
        // Updates are applied last, to the rows as they are after the
        // change, so they name the row where the object is now.
        m_tableAdapter->objectUpdated(object, newIndexPath ? to : from);
        break;
    }
}

void QM_FROSXController::controllerDidReadRest(platform::FetchedResultsController&, bool firstRowsKept)
{
    // Kept sections are the same store sections, grown; new ones need wrappers.
    m_cachedSections.reset();
    // Kept alive through the delegate's call, which may drop the controller.
    const std::shared_ptr<QMFetchedResultsController> self = shared_from_this();
    // The delegate is held by a shared_ptr during the call, and a handler it has not set is
    // skipped.
    if (const std::shared_ptr<QMFetchedResultsControllerDelegate> listener = delegate();
        listener && listener->controllerReadRest)
        listener->controllerReadRest(*this, firstRowsKept);
}

void QM_FROSXController::controllerDidChangeContent(platform::FetchedResultsController&)
{
    // Wrapped again because the cycle may have added or removed sections. The adapter began with
    // the sections from before the change and needs these to work out positions after it.
    m_cachedSections = wrapSections();
    // Kept alive through the delegate's calls, which may drop the controller.
    const std::shared_ptr<QMFetchedResultsController> self = shared_from_this();
    const std::shared_ptr<QMFetchedResultsControllerDelegate> listener = delegate();
    if (m_tableAdapter) {
        QList<QMFetchedResultsChange> changes = m_tableAdapter->appliedChanges(sectionRowsOn(), *m_cachedSections);
        // Dropped before the delegate is called: if the delegate sets off another cycle, that one
        // makes its own adapter, which a later reset here would destroy.
        m_tableAdapter.reset();
        // The adapter is given sections but no controller, so the changes get theirs here, before
        // the delegate sees them.
        for (QMFetchedResultsChange& change : changes)
            change.controller = self;
        if (listener && listener->controllerAppliedChanges)
            listener->controllerAppliedChanges(changes);
    }
    // Comes after the change list, so a delegate with both handlers has the changes before it
    // hears that the cycle ended. It is called even when no adapter was there.
    if (listener && listener->controllerDidChangeContent)
        listener->controllerDidChangeContent(*this);
}
