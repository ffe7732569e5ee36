#pragma once
// The description of one entry list: which entries it shows (journals,
// tags, authors, dates, places, media, weather, devices, prompts, search
// results) and how it is sorted. A criteria is a mutable value; every
// effective change of one of its 36 keys posts
// QMFilteredEntriesCriteriaChangedNotification, which list controllers
// observe. A child criteria follows its parent for the keys it does not own.
//
// A criteria belongs to one context: the managed objects it holds are
// objects of that context, and it is used on that context's queue (only
// predicate() may be called from any thread). Criteria live in shared
// pointers: a child holds its parent strongly, a parent its children
// weakly.
//
// Files: the key tables (…Keys.cpp); getters, setters and the journals'
// adjustments (…Setters.cpp); notifications, children, copying, equality
// and hash (QMFilteredEntriesCriteria.cpp); predicate, sort order and entry
// order (…Predicate.cpp); filter URLs (…URL.cpp).

#include "qmcoreservices_export.h"
#include "core/services/Criteria/QMCriteriaHeldObject.h"
#include "core/entities/Places/QMCoordinateRegion.h"
#include "core/entities/Places/QMWallClockDate.h"

#include "platform/objectstore/predicate/Predicate.h"
#include "platform/objectstore/store/RowFetch.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <mutex>
#include <optional>

class QMEntry;
class QMJournal;
class QMLocation;
class QMNamedRegion;
class QMParticipant;
class QMTag;

namespace platform {
class ManagedObjectContext;
}

// Sort order and sectioning of a list.
enum QMFilteredEntriesSortBy : quint64 {
    // normalizedGMTDate, pinned first; month sections plus the pinned one.
    QMFilteredEntriesSortByEntryDate = 0,
    // modifiedDate, pinned first; a pinned and a recent section.
    QMFilteredEntriesSortByEditDate = 1,
    // modifiedDate, pinned entries not moved; no sections (the Trash).
    QMFilteredEntriesSortByEditDateFlat = 2,
};

enum QMSharedJournalsEntriesFilter : qint64 {
    QMSharedJournalsEntriesFilterAll = 0,
    // Entries of personal journals (type 0) only.
    QMSharedJournalsEntriesFilterPersonal = 1,
    // Entries of shared journals (type 1) only.
    QMSharedJournalsEntriesFilterShared = 2,
};

// Posted on the default centre with the criteria as object and the changed
// key's name under QMFilteredEntriesCriteriaChangedNameInfoKey.
inline const QString QMFilteredEntriesCriteriaChangedNotification
    = QStringLiteral("QMFilteredEntriesCriteriaChangedNotification");
inline const QString QMFilteredEntriesCriteriaChangedNameInfoKey
    = QStringLiteral("QMFilteredEntriesCriteriaChangedNameInfoKey");

// The key names, one field per key.
struct QMFilteredEntriesCriteriaPropertyNames {
    QString journals, startDate, endDate, authors, tags, noTags, matchAllTags, sortAscending, starred, published,
        region, activityName, noActivity, hasMusic, entriesMatchingSearch, searchKeyword, matchesOnThisDay, matchesDate,
        location, locality, noLocation, namedRegion, promptID, allPrompts, sortBy, hasAudio, hasVideo, hasPDF, hasPhoto,
        weatherCodes, noWeather, creationDevice, noCreationDevice, hasChecklist, associatedTemplate,
        sharedJournalsEntriesFilter;
};
extern QMCORESERVICES_EXPORT const QMFilteredEntriesCriteriaPropertyNames QMFilteredEntriesCriteriaProperties;

// The region of a criteria without a region filter: all four values -180.
extern QMCORESERVICES_EXPORT const MKCoordinateRegion MKCoordinateRegionNull;
// Whether the region's centre is no valid coordinate.
QMCORESERVICES_EXPORT bool MKCoordinateRegionIsNull(const MKCoordinateRegion& region);

// The key "normalizedGMTDate" entry lists sort and section by.
inline const QString QMEntrySortingKeyPath = QStringLiteral("normalizedGMTDate");

class QMCORESERVICES_EXPORT QMFilteredEntriesCriteria : public std::enable_shared_from_this<QMFilteredEntriesCriteria> {
public:
    template <class T> using ObjectSet = std::optional<QSet<T*>>;

    // A root criteria with the defaults: owns every key, no region,
    // sortAscending from the core preference. A null context is a
    // programming error (reported: "Need to provide a context for %@.").
    static std::shared_ptr<QMFilteredEntriesCriteria> criteriaWithContext(platform::ManagedObjectContext* context);
    virtual ~QMFilteredEntriesCriteria();

    QMFilteredEntriesCriteria(const QMFilteredEntriesCriteria&) = delete;
    QMFilteredEntriesCriteria& operator=(const QMFilteredEntriesCriteria&) = delete;

    // ---- Class-wide key tables ----

    // The 36 keys in canonical order (the order equality and hashing walk).
    static const QStringList& allCriteriaKeys();
    static const QSet<QString>& setOfAllCriteriaKeys();
    // All keys but journals, sortAscending, sortBy and
    // sharedJournalsEntriesFilter.
    static QSet<QString> setOfAllCriteriaKeysWithoutJournalKey();
    // The key of a setter name ("setStartDate:" -> "startDate"), or of a
    // name that is itself a key; an empty string otherwise.
    static QString criteriaPropertyKeyFromSelector(const QString& selector);
    // "Stationary", "Walking", "Running", "Biking", "Eating", "Automotive",
    // "Flying", "Train".
    static const QStringList& allFilterableActivityNames();

    // ---- Keys ----
    // Every setter stores only an effective change the criteria may make
    // (see canSetCriteriaValue), then posts the change notification and
    // passes the change to its children. Managed objects given from another
    // context are stored as the same objects of this criteria's context;
    // those that do not exist there are left out.

    // Empty or none: entries of all visible journals. Setting them also
    // updates sortBy from the journals and clears filters that mean nothing
    // for them; those notifications come before the one for "journals".
    ObjectSet<QMJournal> journals() const;
    void setJournals(const ObjectSet<QMJournal>& journals);
    // At or after; invalid: none.
    QDateTime startDate() const;
    void setStartDate(const QDateTime& date);
    // Before (exclusive); invalid: none.
    QDateTime endDate() const;
    void setEndDate(const QDateTime& date);
    ObjectSet<QMParticipant> authors() const;
    void setAuthors(const ObjectSet<QMParticipant>& authors);
    ObjectSet<QMTag> tags() const;
    void setTags(const ObjectSet<QMTag>& tags);
    bool matchAllTags() const;
    void setMatchAllTags(bool matchAllTags);
    bool sortAscending() const;
    void setSortAscending(bool sortAscending);
    quint64 sortBy() const;
    void setSortBy(quint64 sortBy);
    bool starred() const;
    void setStarred(bool starred);
    bool published() const;
    void setPublished(bool published);
    MKCoordinateRegion region() const;
    void setRegion(const MKCoordinateRegion& region);
    // Empty text is stored as none (null).
    QString activityName() const;
    void setActivityName(const QString& activityName);
    bool noActivity() const;
    void setNoActivity(bool noActivity);
    bool hasMusic() const;
    void setHasMusic(bool hasMusic);
    ObjectSet<QMEntry> entriesMatchingSearch() const;
    void setEntriesMatchingSearch(const ObjectSet<QMEntry>& entries);
    // The text that produced entriesMatchingSearch; never filters.
    QString searchKeyword() const;
    void setSearchKeyword(const QString& searchKeyword);
    // Setting one of matchesOnThisDay and matchesDate clears the other
    // first (with its own notification).
    std::optional<QMWallClockDate> matchesOnThisDay() const;
    void setMatchesOnThisDay(const std::optional<QMWallClockDate>& date);
    std::optional<QMWallClockDate> matchesDate() const;
    void setMatchesDate(const std::optional<QMWallClockDate>& date);
    QMLocation* location() const;
    void setLocation(const QMCriteriaHeldObject<QMLocation>& location);
    bool noLocation() const;
    void setNoLocation(bool noLocation);
    QString locality() const;
    void setLocality(const QString& locality);
    QMNamedRegion* namedRegion() const;
    void setNamedRegion(const QMCriteriaHeldObject<QMNamedRegion>& namedRegion);
    QString promptID() const;
    void setPromptID(const QString& promptID);
    bool allPrompts() const;
    void setAllPrompts(bool allPrompts);
    bool noTags() const;
    void setNoTags(bool noTags);
    bool hasAudio() const;
    void setHasAudio(bool hasAudio);
    bool hasVideo() const;
    void setHasVideo(bool hasVideo);
    bool hasPDF() const;
    void setHasPDF(bool hasPDF);
    bool hasPhoto() const;
    void setHasPhoto(bool hasPhoto);
    std::optional<QSet<QString>> weatherCodes() const;
    void setWeatherCodes(const std::optional<QSet<QString>>& weatherCodes);
    bool noWeather() const;
    void setNoWeather(bool noWeather);
    QString creationDevice() const;
    void setCreationDevice(const QString& creationDevice);
    bool noCreationDevice() const;
    void setNoCreationDevice(bool noCreationDevice);
    bool hasChecklist() const;
    void setHasChecklist(bool hasChecklist);
    QString associatedTemplate() const;
    void setAssociatedTemplate(const QString& templateIdentifier);
    qint64 sharedJournalsEntriesFilter() const;
    void setSharedJournalsEntriesFilter(qint64 filter);

    // ---- Convenience ----

    // entriesMatchingSearch, then searchKeyword (two notifications).
    void setEntriesMatchingSearch(const ObjectSet<QMEntry>& entries, const QString& keyword);
    // Null is ignored.
    void addTag(QMTag* tag);
    void removeTag(QMTag* tag);
    void clearRegion();
    // Writes "nil" to a key by name: objects become none, flags NO, numbers
    // 0, the region null. False (nothing written) for a name that is no key.
    bool setNilValueForKey(const QString& key);
    // Writes `key` with the value `source` holds for it, through the setter.
    // False for a name that is no key.
    bool setValueForKeyFromCriteria(const QString& key, const QMFilteredEntriesCriteria& source);

    // Whether a new value of `key` that differs from the current one would
    // be stored: never for an unknown key; otherwise while the parent's
    // change is copied in, or when this criteria owns the key (a child
    // refuses direct changes to the keys it follows). Setters also skip a
    // value that is the same as the current one (none and an empty set are
    // the same).
    bool canChangeCriteriaKey(const QString& key) const;

    // sortBy 1 for exactly one journal sorted by edit date, else 0, unless
    // this is a child that owns sortBy.
    void updateSortByFromJournalsIfNeeded();
    // The Trash clears every filter but the journal; a single journal drops
    // the shared-journals filter.
    void clearInvalidFiltersForCurrentJournals();
    // Writes nil to every key of setOfAllCriteriaKeysWithoutJournalKey.
    void clearAllFiltersButJournal();

    // ---- Derived state ----

    bool hasRegionSet() const;
    bool isChild() const;
    bool isTrashJournalSelected() const;
    // Any key of setOfAllCriteriaKeysWithoutJournalKey is in effect.
    bool hasCriteriaOtherThenJournals() const;

    platform::ManagedObjectContext* context() const;
    void setContext(platform::ManagedObjectContext* context);
    std::shared_ptr<QMFilteredEntriesCriteria> parent() const;
    // The keys this criteria owns (all keys for a root criteria).
    QSet<QString> ignoredParentCriteriaKeys() const;
    // The children still alive, in the order they were added.
    QList<std::shared_ptr<QMFilteredEntriesCriteria>> children() const;
    bool parentIsCurrentlyModifiyingProperties() const;
    bool disableNotifications() const;
    void setDisableNotifications(bool disable);

    // ---- Children ----

    // A copy of this criteria that follows it for every key but those of
    // `ownedKeys` (which it owns). Keys that are none of the 36 are dropped
    // with a warning.
    std::shared_ptr<QMFilteredEntriesCriteria> childCriteriaByIgnoringKeySet(const QSet<QString>& ownedKeys);
    std::shared_ptr<QMFilteredEntriesCriteria> childCriteriaByIgnoringKeyArray(const QStringList& ownedKeys);
    // A child that follows only the keys of `followedKeys`.
    std::shared_ptr<QMFilteredEntriesCriteria> childCriteriaByIgnoringAllExceptKeySet(
        const QSet<QString>& followedKeys);
    std::shared_ptr<QMFilteredEntriesCriteria> childCriteriaByIgnoringAllExceptKeyArray(
        const QStringList& followedKeys);
    // Adds `child` (held weakly) to the criteria told of this one's changes.
    void addChild(const std::shared_ptr<QMFilteredEntriesCriteria>& child);
    // A change of `key` in `parent`: copied in unless this criteria owns it.
    void filteredEntriesParentCriteriaChangedCriteriaKey(const QMFilteredEntriesCriteria& parent, const QString& key);

    // ---- Copying, equality, hash ----

    // A root criteria of the same context with this one's values; posts
    // nothing. Sets share their members and a saved place is shared; any
    // other location and a named region become detached copies, so such a
    // copy is not equal to the original.
    std::shared_ptr<QMFilteredEntriesCriteria> copy() const;
    // The 36 values; context, parent and ownership do not take part. Stored
    // objects compare by their stored identity, so criteria of different
    // contexts over the same records are equal.
    bool isEqual(const QMFilteredEntriesCriteria& other) const;
    bool operator==(const QMFilteredEntriesCriteria& other) const { return isEqual(other); }
    // Consistent with isEqual.
    quint64 hash() const;

    // ---- Predicate and order (QMFilteredEntriesCriteriaPredicate.cpp) ----

    // The entries of the list, built on the context's queue (waited for);
    // any thread.
    platform::Predicate predicate() const;
    // The same on the calling thread, which must be the context's queue.
    platform::Predicate createPredicateWithoutPerformBlockInContext() const;
    // modifiedDate for sortBy 1 and 2, else normalizedGMTDate; sortAscending.
    platform::SortDescriptor sortDescriptor() const;
    // [isPinned descending (sortBy 0 and 1 only), primary, uuid ascending].
    QList<platform::SortDescriptor> sortDescriptors() const;
    // -1, 0 or 1: the order of two entries in the list.
    int orderingForEntry(QMEntry* first, QMEntry* second) const;

    // ---- Filter URLs (QMFilteredEntriesCriteriaURL.cpp) ----

    // Applies the query of a "filter" URL: starred, hasMusic and
    // sortAscending flags, a known activity name, and existing tags by name.
    // Anything else is ignored; the URL's values never reach a query.
    // Call on the context's queue.
    void applyCriteriaValuesFromURLComponents(const QUrl& url);

protected:
    explicit QMFilteredEntriesCriteria(platform::ManagedObjectContext* context);

private:
    struct Values;
    struct KeyOps;
    static const QList<KeyOps>& keyOps();
    static const KeyOps* opsForKey(const QString& key);
    template <class V, class Write>
    static KeyOps makeKeyOps(const QString& key, V Values::*member, V nilValue, Write write);

    // Stores `value` in `member` when it differs and this criteria may
    // change `key`, then tells of the change; false when nothing was stored.
    template <class V> bool storeIfAllowed(V Values::*member, const QString& key, const V& value);
    // Whether a setter of `key` would store `value`.
    template <class V> bool shouldStore(V Values::*member, const QString& key, const V& value) const;
    void filteredEntriesCriteriaChanged(const QString& key);
    void postChange(const QString& key);
    template <class T> ObjectSet<T> objectsOfContext(const ObjectSet<T>& objects) const;
    std::shared_ptr<QMFilteredEntriesCriteria> makeChild(QSet<QString> ownedKeys, const char* operation);

    std::unique_ptr<Values> m_values;
    // Guards context, parent, ownership and children, which other threads
    // may read (predicate() runs from any thread).
    mutable std::mutex m_stateMutex;
    platform::ManagedObjectContext* m_context = nullptr;
    std::shared_ptr<QMFilteredEntriesCriteria> m_parent;
    QSet<QString> m_ignoredParentCriteriaKeys;
    QList<std::weak_ptr<QMFilteredEntriesCriteria>> m_children;
    bool m_parentIsModifying = false;
    bool m_disableNotifications = false;
};
