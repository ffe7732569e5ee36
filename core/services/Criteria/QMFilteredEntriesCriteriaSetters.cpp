// The criteria's getters and setters, and the adjustments a change of the
// journals brings (sort order, filters that mean nothing for them).

#include "core/services/Criteria/QMFilteredEntriesCriteriaValues.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

namespace {

const QMFilteredEntriesCriteriaPropertyNames& criteriaKeys()
{
    return QMFilteredEntriesCriteriaProperties;
}

} // namespace

// Compares before asking canChangeCriteriaKey(), so the permission check runs for real changes
// only. Equality follows QMCriteriaValueRules: replacing an absent weatherCodes set by an empty
// one counts as no change, and the old value stays.
template <class V>
bool QMFilteredEntriesCriteria::shouldStore(V Values::*member, const QString& key, const V& value) const
{
    if (QMCriteriaValueRules::same(m_values.get()->*member, value))
        return false;
    return canChangeCriteriaKey(key);
}

// Writes first and notifies second, so that whoever reacts to filteredEntriesCriteriaChanged()
// reads the new value. Returns whether the value was stored; a refused or unchanged value sends no
// notification.
template <class V> bool QMFilteredEntriesCriteria::storeIfAllowed(V Values::*member, const QString& key, const V& value)
{
    if (!shouldStore(member, key, value))
        return false;
    m_values.get()->*member = value;
    filteredEntriesCriteriaChanged(key);
    return true;
}

// Maps objects to the instances of this criteria's own context. An absent set, or a criteria
// without a context, returns the input as it is; otherwise the result can be smaller than the
// input, and is empty rather than absent if nothing maps. Of three tags, one from this context,
// one saved and one unsaved from elsewhere, the first two remain, provided the saved one is found.
template <class T>
QMFilteredEntriesCriteria::ObjectSet<T> QMFilteredEntriesCriteria::objectsOfContext(const ObjectSet<T>& objects) const
{
    platform::ManagedObjectContext* ownContext = context();
    if (!objects || !ownContext)
        return objects;
    QSet<T*> result;
    ownContext->performAndWait([&] {
        for (T* object : *objects) {
            if (!object)
                continue;
            // Tested before the ID, so this context's own unsaved objects are kept although their
            // IDs are temporary.
            if (object->managedObjectContext() == ownContext) {
                result.insert(object);
                continue;
            }
            // Unsaved objects of another context do not exist here.
            const platform::ManagedObjectID id = object->platform::ManagedObject::objectID();
            if (!object->managedObjectContext() || id.isTemporaryID())
                continue;
            // An ID that cannot be found is left out, and so is an object of another type, for
            // which the cast gives null.
            QMResult<platform::ManagedObject*> existing = ownContext->existingObjectWithID(id);
            if (existing.ok()) {
                if (T* same = dynamic_cast<T*>(*existing))
                    result.insert(same);
            }
        }
    });
    return result;
}

// ---- Journals ----

QMFilteredEntriesCriteria::ObjectSet<QMJournal> QMFilteredEntriesCriteria::journals() const
{
    return m_values->journals;
}

// The journals are stored first because both adjustments read them. Each adjustment goes through
// its own setter, so it can be refused and notifies separately; the journals' notification goes
// last, when the dependent keys have settled.
void QMFilteredEntriesCriteria::setJournals(const ObjectSet<QMJournal>& journals)
{
    if (!shouldStore(&Values::journals, criteriaKeys().journals, journals))
        return;
    auto work = [&] {
        m_values->journals = objectsOfContext(journals);
        // Their notifications come before the one for the journals.
        updateSortByFromJournalsIfNeeded();
        clearInvalidFiltersForCurrentJournals();
    };
    // The work reads attributes of managed objects, so it runs in the context's block.
    // objectsOfContext() calls performAndWait() again from inside it, so nested calls must be
    // possible.
    if (platform::ManagedObjectContext* ownContext = context())
        ownContext->performAndWait(work);
    else
        work();
    filteredEntriesCriteriaChanged(criteriaKeys().journals);
}

// A single journal decides the sort by its own mode; with none or several the entry date is used.
// Going from one journal sorted by edit date to two thus puts sortBy back to entry date. The flat
// edit-date mode is not among the outcomes, so a change of journals replaces it.
void QMFilteredEntriesCriteria::updateSortByFromJournalsIfNeeded()
{
    // A child that ignores its parent's sortBy keeps the value it has.
    if (isChild() && ignoredParentCriteriaKeys().contains(criteriaKeys().sortBy))
        return;
    quint64 wanted = QMFilteredEntriesSortByEntryDate;
    const ObjectSet<QMJournal>& selected = m_values->journals;
    if (selected && selected->size() == 1) {
        QMJournal* journal = *selected->cbegin();
        if (journal && journal->sortModeValue() == JournalSortMode::editDate)
            wanted = QMFilteredEntriesSortByEditDate;
    }
    if (m_values->sortBy != wanted)
        setSortBy(wanted);
}

void QMFilteredEntriesCriteria::clearInvalidFiltersForCurrentJournals()
{
    // One trash journal in the selection is enough. With the trash and one more journal, the other
    // filters go but sharedJournalsEntriesFilter stays, as it is not among the cleared keys and
    // the size is 2.
    if (isTrashJournalSelected())
        clearAllFiltersButJournal();
    // A single journal is either personal or shared.
    if (m_values->journals && m_values->journals->size() == 1)
        setSharedJournalsEntriesFilter(QMSharedJournalsEntriesFilterAll);
}

// Nil values are written by the setters in table order, so keys already unset send no notification
// and those that change send their own.
void QMFilteredEntriesCriteria::clearAllFiltersButJournal()
{
    const QSet<QString> cleared = setOfAllCriteriaKeysWithoutJournalKey();
    for (const KeyOps& ops : keyOps()) {
        if (cleared.contains(ops.key))
            ops.writeNil(*this);
    }
}

bool QMFilteredEntriesCriteria::isTrashJournalSelected() const
{
    if (!m_values->journals)
        return false;
    for (QMJournal* journal : *m_values->journals) {
        if (journal && journal->isTrashJournalValue())
            return true;
    }
    return false;
}

// ---- Object-valued keys ----

QMFilteredEntriesCriteria::ObjectSet<QMParticipant> QMFilteredEntriesCriteria::authors() const
{
    return m_values->authors;
}

// storeIfAllowed() does not fit here, as what gets stored is the mapped set and not the argument.
// The other object sets follow the same steps.
void QMFilteredEntriesCriteria::setAuthors(const ObjectSet<QMParticipant>& authors)
{
    if (!shouldStore(&Values::authors, criteriaKeys().authors, authors))
        return;
    m_values->authors = objectsOfContext(authors);
    filteredEntriesCriteriaChanged(criteriaKeys().authors);
}

QMFilteredEntriesCriteria::ObjectSet<QMTag> QMFilteredEntriesCriteria::tags() const
{
    return m_values->tags;
}

void QMFilteredEntriesCriteria::setTags(const ObjectSet<QMTag>& tags)
{
    if (!shouldStore(&Values::tags, criteriaKeys().tags, tags))
        return;
    m_values->tags = objectsOfContext(tags);
    filteredEntriesCriteriaChanged(criteriaKeys().tags);
}

// Changes a copy: after editing the stored set in place, setTags() would see no difference and
// send no notification. Adding a tag already in the set changes nothing.
void QMFilteredEntriesCriteria::addTag(QMTag* tag)
{
    if (!tag)
        return;
    QSet<QMTag*> tags = m_values->tags.value_or(QSet<QMTag*>());
    tags.insert(tag);
    setTags(tags);
}

// The set compares pointers, so the tag must be the instance it holds. Removing the last tag
// leaves an empty set, which the predicate treats like an absent one.
void QMFilteredEntriesCriteria::removeTag(QMTag* tag)
{
    if (!tag || !m_values->tags)
        return;
    QSet<QMTag*> tags = *m_values->tags;
    tags.remove(tag);
    setTags(tags);
}

QMFilteredEntriesCriteria::ObjectSet<QMEntry> QMFilteredEntriesCriteria::entriesMatchingSearch() const
{
    return m_values->entriesMatchingSearch;
}

void QMFilteredEntriesCriteria::setEntriesMatchingSearch(const ObjectSet<QMEntry>& entries)
{
    if (!shouldStore(&Values::entriesMatchingSearch, criteriaKeys().entriesMatchingSearch, entries))
        return;
    m_values->entriesMatchingSearch = objectsOfContext(entries);
    filteredEntriesCriteriaChanged(criteriaKeys().entriesMatchingSearch);
}

// The matches are set before the keyword, so a reaction to the first notification still reads the
// old keyword.
void QMFilteredEntriesCriteria::setEntriesMatchingSearch(const ObjectSet<QMEntry>& entries, const QString& keyword)
{
    setEntriesMatchingSearch(entries);
    setSearchKeyword(keyword);
}

QMLocation* QMFilteredEntriesCriteria::location() const
{
    return m_values->location.get();
}

// Stored as given, without the mapping that object sets get; the predicate looks up the matching
// locations in the criteria's context.
void QMFilteredEntriesCriteria::setLocation(const QMCriteriaHeldObject<QMLocation>& location)
{
    storeIfAllowed(&Values::location, criteriaKeys().location, location);
}

QMNamedRegion* QMFilteredEntriesCriteria::namedRegion() const
{
    return m_values->namedRegion.get();
}

void QMFilteredEntriesCriteria::setNamedRegion(const QMCriteriaHeldObject<QMNamedRegion>& namedRegion)
{
    storeIfAllowed(&Values::namedRegion, criteriaKeys().namedRegion, namedRegion);
}

// ---- Dates ----

QDateTime QMFilteredEntriesCriteria::startDate() const
{
    return m_values->startDate;
}

// An invalid date removes this bound. The end date is neither read nor changed.
void QMFilteredEntriesCriteria::setStartDate(const QDateTime& date)
{
    storeIfAllowed(&Values::startDate, criteriaKeys().startDate, date);
}

QDateTime QMFilteredEntriesCriteria::endDate() const
{
    return m_values->endDate;
}

void QMFilteredEntriesCriteria::setEndDate(const QDateTime& date)
{
    storeIfAllowed(&Values::endDate, criteriaKeys().endDate, date);
}

std::optional<QMWallClockDate> QMFilteredEntriesCriteria::matchesOnThisDay() const
{
    return m_values->matchesOnThisDay;
}

// The other day filter is cleared first, so its notification arrives before the new value is
// stored. The two setters call each other, but with std::nullopt, which fails the test on date and
// ends the recursion.
void QMFilteredEntriesCriteria::setMatchesOnThisDay(const std::optional<QMWallClockDate>& date)
{
    if (!shouldStore(&Values::matchesOnThisDay, criteriaKeys().matchesOnThisDay, date))
        return;
    // The two day filters are never both set.
    if (date && m_values->matchesDate)
        setMatchesDate(std::nullopt);
    m_values->matchesOnThisDay = date;
    filteredEntriesCriteriaChanged(criteriaKeys().matchesOnThisDay);
}

std::optional<QMWallClockDate> QMFilteredEntriesCriteria::matchesDate() const
{
    return m_values->matchesDate;
}

void QMFilteredEntriesCriteria::setMatchesDate(const std::optional<QMWallClockDate>& date)
{
    if (!shouldStore(&Values::matchesDate, criteriaKeys().matchesDate, date))
        return;
    if (date && m_values->matchesOnThisDay)
        setMatchesOnThisDay(std::nullopt);
    m_values->matchesDate = date;
    filteredEntriesCriteriaChanged(criteriaKeys().matchesDate);
}

// ---- Region ----

MKCoordinateRegion QMFilteredEntriesCriteria::region() const
{
    return m_values->region;
}

void QMFilteredEntriesCriteria::setRegion(const MKCoordinateRegion& region)
{
    storeIfAllowed(&Values::region, criteriaKeys().region, region);
}

// The region has no absent state, so writing the null region is how it is unset; hasRegionSet()
// then returns false.
void QMFilteredEntriesCriteria::clearRegion()
{
    setRegion(MKCoordinateRegionNull);
}

bool QMFilteredEntriesCriteria::hasRegionSet() const
{
    return QMCriteriaValueRules::inEffect(m_values->region);
}

// ---- Texts and sets of texts ----

QString QMFilteredEntriesCriteria::activityName() const
{
    return m_values->activityName;
}

// The predicate tests this text with isNull(), so an empty name is turned into a null one;
// otherwise it would filter for an empty activity name.
void QMFilteredEntriesCriteria::setActivityName(const QString& activityName)
{
    storeIfAllowed(
        &Values::activityName, criteriaKeys().activityName, activityName.isEmpty() ? QString() : activityName);
}

// The getter's name also picks the member and the key. Type must be exactly the member's type,
// because storeIfAllowed() deduces V from both arguments and a mismatch does not compile.
#define QM_CRITERIA_PLAIN_KEY(Type, ParamType, getter, setter)                                                         \
    Type QMFilteredEntriesCriteria::getter() const                                                                     \
    {                                                                                                                  \
        return m_values->getter;                                                                                       \
    }                                                                                                                  \
    void QMFilteredEntriesCriteria::setter(ParamType value)                                                            \
    {                                                                                                                  \
        storeIfAllowed(&Values::getter, criteriaKeys().getter, Type(value));                                           \
    }

// These setters do not turn empty texts into null: setLocality("") leaves a filter in effect, and
// clearing takes a null QString. For weatherCodes, absent and empty are the same.
QM_CRITERIA_PLAIN_KEY(QString, const QString&, searchKeyword, setSearchKeyword)
QM_CRITERIA_PLAIN_KEY(QString, const QString&, locality, setLocality)
QM_CRITERIA_PLAIN_KEY(QString, const QString&, promptID, setPromptID)
QM_CRITERIA_PLAIN_KEY(QString, const QString&, creationDevice, setCreationDevice)
QM_CRITERIA_PLAIN_KEY(QString, const QString&, associatedTemplate, setAssociatedTemplate)
QM_CRITERIA_PLAIN_KEY(std::optional<QSet<QString>>, const std::optional<QSet<QString>>&, weatherCodes, setWeatherCodes)

// ---- Flags and numbers ----

QM_CRITERIA_PLAIN_KEY(bool, bool, matchAllTags, setMatchAllTags)
QM_CRITERIA_PLAIN_KEY(bool, bool, sortAscending, setSortAscending)
QM_CRITERIA_PLAIN_KEY(quint64, quint64, sortBy, setSortBy)
QM_CRITERIA_PLAIN_KEY(bool, bool, starred, setStarred)
QM_CRITERIA_PLAIN_KEY(bool, bool, published, setPublished)
QM_CRITERIA_PLAIN_KEY(bool, bool, noActivity, setNoActivity)
QM_CRITERIA_PLAIN_KEY(bool, bool, hasMusic, setHasMusic)
QM_CRITERIA_PLAIN_KEY(bool, bool, noLocation, setNoLocation)
QM_CRITERIA_PLAIN_KEY(bool, bool, allPrompts, setAllPrompts)
QM_CRITERIA_PLAIN_KEY(bool, bool, noTags, setNoTags)
QM_CRITERIA_PLAIN_KEY(bool, bool, hasAudio, setHasAudio)
QM_CRITERIA_PLAIN_KEY(bool, bool, hasVideo, setHasVideo)
QM_CRITERIA_PLAIN_KEY(bool, bool, hasPDF, setHasPDF)
QM_CRITERIA_PLAIN_KEY(bool, bool, hasPhoto, setHasPhoto)
QM_CRITERIA_PLAIN_KEY(bool, bool, noWeather, setNoWeather)
QM_CRITERIA_PLAIN_KEY(bool, bool, noCreationDevice, setNoCreationDevice)
QM_CRITERIA_PLAIN_KEY(bool, bool, hasChecklist, setHasChecklist)
QM_CRITERIA_PLAIN_KEY(qint64, qint64, sharedJournalsEntriesFilter, setSharedJournalsEntriesFilter)

#undef QM_CRITERIA_PLAIN_KEY
