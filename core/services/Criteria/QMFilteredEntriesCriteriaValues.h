#pragma once
// The stored values of a criteria and the per-kind rules the key table uses:
// when two values are the same, their hash, whether a value filters, and
// the "nil" of each kind. Internal to the criteria's files.

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"

#include "platform/objectstore/context/ManagedObject.h"

#include <QHashFunctions>

#include <functional>

struct QMFilteredEntriesCriteria::Values {
    ObjectSet<QMJournal> journals;
    QDateTime startDate;
    QDateTime endDate;
    ObjectSet<QMParticipant> authors;
    ObjectSet<QMTag> tags;
    bool matchAllTags = false;
    bool sortAscending = false;
    quint64 sortBy = QMFilteredEntriesSortByEntryDate;
    bool starred = false;
    bool published = false;
    MKCoordinateRegion region = MKCoordinateRegionNull;
    QString activityName;
    bool noActivity = false;
    bool hasMusic = false;
    ObjectSet<QMEntry> entriesMatchingSearch;
    QString searchKeyword;
    std::optional<QMWallClockDate> matchesOnThisDay;
    std::optional<QMWallClockDate> matchesDate;
    QMCriteriaHeldObject<QMLocation> location;
    bool noLocation = false;
    QString locality;
    QMCriteriaHeldObject<QMNamedRegion> namedRegion;
    QString promptID;
    bool allPrompts = false;
    bool noTags = false;
    bool hasAudio = false;
    bool hasVideo = false;
    bool hasPDF = false;
    bool hasPhoto = false;
    std::optional<QSet<QString>> weatherCodes;
    bool noWeather = false;
    QString creationDevice;
    bool noCreationDevice = false;
    bool hasChecklist = false;
    QString associatedTemplate;
    qint64 sharedJournalsEntriesFilter = QMSharedJournalsEntriesFilterAll;
};

// What the criteria does with one key, without knowing its type.
struct QMFilteredEntriesCriteria::KeyOps {
    QString key;
    std::function<bool(const Values&, const Values&)> same;
    std::function<quint64(const Values&)> hash;
    // The value filters (hasCriteriaOtherThenJournals).
    std::function<bool(const Values&)> inEffect;
    // Through the setter.
    std::function<void(QMFilteredEntriesCriteria&)> writeNil;
    std::function<void(QMFilteredEntriesCriteria&, const Values& source)> writeFrom;
};

namespace QMCriteriaValueRules {

// A stored object's identity: its permanent identifier, so the same record
// read in two contexts is the same value; otherwise the object itself
// (unsaved and detached objects are equal only to themselves).
bool sameObject(platform::ManagedObject* a, platform::ManagedObject* b);
size_t objectHash(platform::ManagedObject* object);

template <class T> bool same(const std::optional<QSet<T*>>& a, const std::optional<QSet<T*>>& b)
{
    // None and an empty set are the same value.
    const qsizetype countA = a ? a->size() : 0;
    const qsizetype countB = b ? b->size() : 0;
    if (countA != countB)
        return false;
    if (countA == 0)
        return true;
    for (T* object : *a) {
        if (b->contains(object))
            continue;
        bool found = false;
        for (T* other : *b) {
            if (sameObject(object, other)) {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

template <class T> quint64 hash(const std::optional<QSet<T*>>& value)
{
    // Order-free, and 0 for none and for an empty set alike.
    quint64 sum = 0;
    if (value) {
        for (T* object : *value)
            sum += objectHash(object);
    }
    return sum;
}

template <class T> bool inEffect(const std::optional<QSet<T>>& value)
{
    return value && !value->isEmpty();
}

template <class T> bool same(const QMCriteriaHeldObject<T>& a, const QMCriteriaHeldObject<T>& b)
{
    return sameObject(a.get(), b.get());
}

template <class T> quint64 hash(const QMCriteriaHeldObject<T>& value)
{
    return value ? objectHash(value.get()) : 0;
}

template <class T> bool inEffect(const QMCriteriaHeldObject<T>& value)
{
    return bool(value);
}

bool same(const std::optional<QSet<QString>>& a, const std::optional<QSet<QString>>& b);
quint64 hash(const std::optional<QSet<QString>>& value);

bool same(const QDateTime& a, const QDateTime& b);
quint64 hash(const QDateTime& value);
bool inEffect(const QDateTime& value);

// A null text (none) differs from an empty one.
bool same(const QString& a, const QString& b);
quint64 hash(const QString& value);
bool inEffect(const QString& value);

bool same(const std::optional<QMWallClockDate>& a, const std::optional<QMWallClockDate>& b);
quint64 hash(const std::optional<QMWallClockDate>& value);
bool inEffect(const std::optional<QMWallClockDate>& value);

bool same(const MKCoordinateRegion& a, const MKCoordinateRegion& b);
quint64 hash(const MKCoordinateRegion& value);
bool inEffect(const MKCoordinateRegion& value);

inline bool same(bool a, bool b)
{
    return a == b;
}
inline quint64 hash(bool value)
{
    return value ? 1 : 0;
}
inline bool inEffect(bool value)
{
    return value;
}
inline bool same(quint64 a, quint64 b)
{
    return a == b;
}
inline quint64 hash(quint64 value)
{
    return value;
}
inline bool inEffect(quint64)
{
    return true;
}
inline bool same(qint64 a, qint64 b)
{
    return a == b;
}
inline quint64 hash(qint64 value)
{
    return quint64(value);
}
inline bool inEffect(qint64)
{
    return true;
}

} // namespace QMCriteriaValueRules
