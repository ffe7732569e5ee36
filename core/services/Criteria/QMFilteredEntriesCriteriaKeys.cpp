// The criteria's class-wide key tables and the per-key operations that
// equality, hashing, clearing, copying and children walk.

#include "core/services/Criteria/QMFilteredEntriesCriteriaValues.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Tags/QMTag.h"

#include "core/entities/Places/Positioning/QMLocationFix.h"
#include "core/entities/Sharing/QMParticipant.h"

#include <QHash>
#include <QTimeZone>

#include <cmath>

// Ties the name of each filter key to its stored value, its setter and its rules for equality,
// hashing and being set. keyOps() builds the table on first use, and the key list, key set and
// lookup maps are derived from it once and then shared. Reads go straight to a Values object,
// while writes pass through the setters with their checks and notifications. The names below are
// filled in by position, so their order must follow the fields of the struct.
const QMFilteredEntriesCriteriaPropertyNames QMFilteredEntriesCriteriaProperties = {
    QStringLiteral("journals"),
    QStringLiteral("startDate"),
    QStringLiteral("endDate"),
    QStringLiteral("authors"),
    QStringLiteral("tags"),
    QStringLiteral("noTags"),
    QStringLiteral("matchAllTags"),
    QStringLiteral("sortAscending"),
    QStringLiteral("starred"),
    QStringLiteral("published"),
    QStringLiteral("region"),
    QStringLiteral("activityName"),
    QStringLiteral("noActivity"),
    QStringLiteral("hasMusic"),
    QStringLiteral("entriesMatchingSearch"),
    QStringLiteral("searchKeyword"),
    QStringLiteral("matchesOnThisDay"),
    QStringLiteral("matchesDate"),
    QStringLiteral("location"),
    QStringLiteral("locality"),
    QStringLiteral("noLocation"),
    QStringLiteral("namedRegion"),
    QStringLiteral("promptID"),
    QStringLiteral("allPrompts"),
    QStringLiteral("sortBy"),
    QStringLiteral("hasAudio"),
    QStringLiteral("hasVideo"),
    QStringLiteral("hasPDF"),
    QStringLiteral("hasPhoto"),
    QStringLiteral("weatherCodes"),
    QStringLiteral("noWeather"),
    QStringLiteral("creationDevice"),
    QStringLiteral("noCreationDevice"),
    QStringLiteral("hasChecklist"),
    QStringLiteral("associatedTemplate"),
    QStringLiteral("sharedJournalsEntriesFilter"),
};

// The latitude of -180 lies outside the valid range of -90 to 90, so this value cannot collide
// with a real place.
const MKCoordinateRegion MKCoordinateRegionNull = { { -180, -180 }, { -180, -180 } };

// Any region with an invalid centre counts as null, not just MKCoordinateRegionNull; the span is
// not looked at.
bool MKCoordinateRegionIsNull(const MKCoordinateRegion& region)
{
    return !QMLocationCoordinateIsValid(region.center);
}

// ---- Value rules ----

namespace QMCriteriaValueRules {

// Compares by pointer first, then by permanent object ID, so two instances of one stored object
// held by different contexts are the same. Two nulls are the same; a null and an object are not.
bool sameObject(platform::ManagedObject* a, platform::ManagedObject* b)
{
    if (a == b)
        return true;
    if (!a || !b || !a->managedObjectContext() || !b->managedObjectContext())
        return false;
    const platform::ManagedObjectID idA = a->objectID();
    // Checking idA is enough: if it is permanent and equals the other ID, that one is permanent
    // too.
    return !idA.isTemporaryID() && idA == b->objectID();
}

// Follows sameObject(): objects that match by permanent ID hash by that ID, others by address. The
// result changes when an object gets its permanent ID, so it should not be kept across a save.
size_t objectHash(platform::ManagedObject* object)
{
    if (!object)
        return 0;
    if (object->managedObjectContext() && !object->objectID().isTemporaryID())
        return qHash(object->objectID());
    return qHash(static_cast<const void*>(object));
}

// An absent set and an empty one are the same, so going from std::nullopt to {} is no change,
// while going from {} to {"a"} is.
bool same(const std::optional<QSet<QString>>& a, const std::optional<QSet<QString>>& b)
{
    const bool emptyA = !a || a->isEmpty();
    const bool emptyB = !b || b->isEmpty();
    if (emptyA || emptyB)
        return emptyA == emptyB;
    return *a == *b;
}

// A sum does not depend on the order in which QSet yields its items, so equal sets hash alike.
// Absent and empty both give 0, matching same().
quint64 hash(const std::optional<QSet<QString>>& value)
{
    quint64 sum = 0;
    if (value) {
        for (const QString& text : *value)
            sum += qHash(text);
    }
    return sum;
}

// Invalid dates are equal to each other and differ from valid ones. Valid dates compare as
// instants: 12:00 UTC and 13:00 at UTC+1 are the same.
bool same(const QDateTime& a, const QDateTime& b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a == b;
}

quint64 hash(const QDateTime& value)
{
    return value.isValid() ? qHash(value.toMSecsSinceEpoch()) : 0;
}

bool inEffect(const QDateTime& value)
{
    return value.isValid();
}

// QString's == takes null and empty as equal, so the null state is compared separately: null means
// the key is unset, while an empty text is a value.
bool same(const QString& a, const QString& b)
{
    return a.isNull() == b.isNull() && a == b;
}

quint64 hash(const QString& value)
{
    return value.isNull() ? 0 : qHash(value);
}

bool inEffect(const QString& value)
{
    return !value.isNull();
}

bool same(const std::optional<QMWallClockDate>& a, const std::optional<QMWallClockDate>& b)
{
    return a == b;
}

quint64 hash(const std::optional<QMWallClockDate>& value)
{
    if (!value)
        return 0;
    // The wall-clock reading, which is what makes two such dates equal.
    return qHash(value->dateIn(QTimeZone::utc()).toMSecsSinceEpoch());
}

bool inEffect(const std::optional<QMWallClockDate>& value)
{
    return value.has_value();
}

bool same(const MKCoordinateRegion& a, const MKCoordinateRegion& b)
{
    return a == b;
}

quint64 hash(const MKCoordinateRegion& value)
{
    return qHashMulti(
        0, value.center.latitude, value.center.longitude, value.span.latitudeDelta, value.span.longitudeDelta);
}

bool inEffect(const MKCoordinateRegion& value)
{
    return !MKCoordinateRegionIsNull(value);
}

} // namespace QMCriteriaValueRules

// ---- Key table ----

// The operations of one key stored in `member` and written by `write`
// (which calls the key's setter).
template <class V, class Write>
QMFilteredEntriesCriteria::KeyOps QMFilteredEntriesCriteria::makeKeyOps(
    const QString& key, V Values::*member, V nilValue, Write write)
{
    KeyOps ops;
    ops.key = key;
    ops.same = [member](const Values& a, const Values& b) { return QMCriteriaValueRules::same(a.*member, b.*member); };
    ops.hash = [member](const Values& values) { return quint64(QMCriteriaValueRules::hash(values.*member)); };
    ops.inEffect = [member](const Values& values) { return QMCriteriaValueRules::inEffect(values.*member); };
    // Both writers go through the setter, so a write can be refused, is skipped when the value is
    // unchanged, and may adjust other keys.
    ops.writeNil = [write, nilValue](QMFilteredEntriesCriteria& criteria) { write(criteria, nilValue); };
    ops.writeFrom = [write, member](
                        QMFilteredEntriesCriteria& criteria, const Values& source) { write(criteria, source.*member); };
    return ops;
}

// One name supplies the key text, the member and its type, so the three cannot drift apart. The
// cast turns std::nullopt, nullptr or 0 into the member's type. Calling the setter inside a lambda
// lets overload resolution pick the one-argument setEntriesMatchingSearch().
#define QM_CRITERIA_KEY(name, nilValue, setter)                                                                        \
    makeKeyOps(QMFilteredEntriesCriteriaProperties.name, &Values::name, decltype(Values::name)(nilValue),              \
        [](QMFilteredEntriesCriteria& criteria, const decltype(Values::name)& value) { criteria.setter(value); })

// A loop that writes in this order sets journals first. setJournals() may change sortBy and
// sharedJournalsEntriesFilter, and their own rows come later, so copied values replace the derived
// ones.
const QList<QMFilteredEntriesCriteria::KeyOps>& QMFilteredEntriesCriteria::keyOps()
{
    // The canonical order.
    static const QList<KeyOps> table = {
        QM_CRITERIA_KEY(journals, std::nullopt, setJournals),
        QM_CRITERIA_KEY(startDate, QDateTime(), setStartDate),
        QM_CRITERIA_KEY(endDate, QDateTime(), setEndDate),
        QM_CRITERIA_KEY(authors, std::nullopt, setAuthors),
        QM_CRITERIA_KEY(tags, std::nullopt, setTags),
        QM_CRITERIA_KEY(matchAllTags, false, setMatchAllTags),
        QM_CRITERIA_KEY(sortAscending, false, setSortAscending),
        QM_CRITERIA_KEY(sortBy, 0, setSortBy),
        QM_CRITERIA_KEY(starred, false, setStarred),
        QM_CRITERIA_KEY(published, false, setPublished),
        QM_CRITERIA_KEY(region, MKCoordinateRegionNull, setRegion),
        QM_CRITERIA_KEY(activityName, QString(), setActivityName),
        QM_CRITERIA_KEY(noActivity, false, setNoActivity),
        QM_CRITERIA_KEY(hasMusic, false, setHasMusic),
        QM_CRITERIA_KEY(entriesMatchingSearch, std::nullopt, setEntriesMatchingSearch),
        QM_CRITERIA_KEY(searchKeyword, QString(), setSearchKeyword),
        QM_CRITERIA_KEY(matchesOnThisDay, std::nullopt, setMatchesOnThisDay),
        QM_CRITERIA_KEY(matchesDate, std::nullopt, setMatchesDate),
        QM_CRITERIA_KEY(location, nullptr, setLocation),
        QM_CRITERIA_KEY(noLocation, false, setNoLocation),
        QM_CRITERIA_KEY(locality, QString(), setLocality),
        QM_CRITERIA_KEY(namedRegion, nullptr, setNamedRegion),
        QM_CRITERIA_KEY(promptID, QString(), setPromptID),
        QM_CRITERIA_KEY(allPrompts, false, setAllPrompts),
        QM_CRITERIA_KEY(noTags, false, setNoTags),
        QM_CRITERIA_KEY(hasAudio, false, setHasAudio),
        QM_CRITERIA_KEY(hasVideo, false, setHasVideo),
        QM_CRITERIA_KEY(hasPDF, false, setHasPDF),
        QM_CRITERIA_KEY(hasPhoto, false, setHasPhoto),
        QM_CRITERIA_KEY(weatherCodes, std::nullopt, setWeatherCodes),
        QM_CRITERIA_KEY(noWeather, false, setNoWeather),
        QM_CRITERIA_KEY(creationDevice, QString(), setCreationDevice),
        QM_CRITERIA_KEY(noCreationDevice, false, setNoCreationDevice),
        QM_CRITERIA_KEY(hasChecklist, false, setHasChecklist),
        QM_CRITERIA_KEY(associatedTemplate, QString(), setAssociatedTemplate),
        QM_CRITERIA_KEY(sharedJournalsEntriesFilter, 0, setSharedJournalsEntriesFilter),
    };
    return table;
}

#undef QM_CRITERIA_KEY

// Returns null for an unknown key, which the caller has to check.
const QMFilteredEntriesCriteria::KeyOps* QMFilteredEntriesCriteria::opsForKey(const QString& key)
{
    static const QHash<QString, const KeyOps*> byKey = [] {
        QHash<QString, const KeyOps*> map;
        // Binding by reference matters: the map keeps addresses of elements in the static table,
        // which stay valid because the table is never modified.
        for (const KeyOps& ops : keyOps())
            map.insert(ops.key, &ops);
        return map;
    }();
    return byKey.value(key, nullptr);
}

const QStringList& QMFilteredEntriesCriteria::allCriteriaKeys()
{
    static const QStringList keys = [] {
        QStringList list;
        for (const KeyOps& ops : keyOps())
            list.append(ops.key);
        return list;
    }();
    return keys;
}

const QSet<QString>& QMFilteredEntriesCriteria::setOfAllCriteriaKeys()
{
    static const QSet<QString> keys(allCriteriaKeys().cbegin(), allCriteriaKeys().cend());
    return keys;
}

// Works on a copy, leaving the shared set intact. Besides journals it leaves out the two sort keys
// and the shared-journals filter, so clearAllFiltersButJournal() keeps these as well.
QSet<QString> QMFilteredEntriesCriteria::setOfAllCriteriaKeysWithoutJournalKey()
{
    QSet<QString> keys = setOfAllCriteriaKeys();
    keys.remove(QMFilteredEntriesCriteriaProperties.journals);
    keys.remove(QMFilteredEntriesCriteriaProperties.sortAscending);
    keys.remove(QMFilteredEntriesCriteriaProperties.sortBy);
    keys.remove(QMFilteredEntriesCriteriaProperties.sharedJournalsEntriesFilter);
    return keys;
}

// Accepts a key or its setter selector: both startDate and setStartDate: give startDate. An
// unknown text gives a null string.
QString QMFilteredEntriesCriteria::criteriaPropertyKeyFromSelector(const QString& selector)
{
    static const QHash<QString, QString> setterToKey = [] {
        QHash<QString, QString> map;
        // Upper-cases the first letter and keeps the rest, so promptID becomes setPromptID: with
        // its capitals intact.
        for (const QString& key : allCriteriaKeys())
            map.insert(QStringLiteral("set") + key.at(0).toUpper() + key.mid(1) + QLatin1Char(':'), key);
        return map;
    }();
    if (setOfAllCriteriaKeys().contains(selector))
        return selector;
    return setterToKey.value(selector);
}

const QStringList& QMFilteredEntriesCriteria::allFilterableActivityNames()
{
    static const QStringList names = {
        QStringLiteral("Stationary"),
        QStringLiteral("Walking"),
        QStringLiteral("Running"),
        QStringLiteral("Biking"),
        QStringLiteral("Eating"),
        QStringLiteral("Automotive"),
        QStringLiteral("Flying"),
        QStringLiteral("Train"),
    };
    return names;
}
