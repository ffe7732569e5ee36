// The predicate builders of entries. Keys come from the generated name
// classes; objects enter predicates by their identifiers.

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Tags/QMTag.h"
#include "core/foundation/Dates/QMDateExtensions.h"

#include "_QMAttachment.h"
#include "_QMRemoteEntry.h"
#include "_QMTemplate.h"
#include "_QMUserActivity.h"
#include "_QMWeather.h"

using platform::Expression;
using platform::ManagedObjectID;
using platform::Predicate;

namespace {

// Joins relationship and attribute names with dots, so that a predicate can reach through a
// relationship: the parts "journal" and "hidden" give "journal.hidden".
QString keyPath(std::initializer_list<QString> components)
{
    return QStringList(components).join(QLatin1Char('.'));
}

Expression key(const QString& path)
{
    return Expression::keyPath(path);
}

// Null pointers are dropped, so the result can be shorter than the input and a list of nulls gives
// an empty one. The qualified call picks the base class's objectID() whatever T itself declares.
template <class T> QList<ManagedObjectID> objectIDs(const QList<T*>& objects)
{
    QList<ManagedObjectID> ids;
    ids.reserve(objects.size());
    for (T* object : objects) {
        if (object)
            ids.append(object->platform::ManagedObject::objectID());
    }
    return ids;
}

// Compares by object identifier, so the journals are read while the predicate is built and not
// when it is evaluated. An empty list leaves an IN over no identifiers.
Predicate journalIn(const QList<QMJournal*>& journals)
{
    return key(QMEntryRelationships::journal()).in(objectIDs(journals));
}

// `predicate` AND journal IN journals when journals are given.
Predicate restrictedToJournals(const Predicate& predicate, const std::optional<QList<QMJournal*>>& journals)
{
    // An absent list means no restriction at all, so entries of hidden journals stay in.
    // predicateForInAnyJournal reads an absent list differently and limits the result to visible
    // journals, so the two can't be swapped.
    if (!journals)
        return predicate;
    return Predicate::andPredicate({ predicate, journalIn(*journals) });
}

// Builds a half-open range: the start is included and the end is not. From 1 May 00:00 to 2 May
// 00:00 matches 1 May 23:59 but not 2 May 00:00, so adjoining ranges never share an entry.
Predicate dateBetween(const QString& dateKey, const QDateTime& startDate, const QDateTime& endDate)
{
    QList<Predicate> parts;
    // An invalid date and the distant-past marker both mean an open start; the same goes for the
    // distant future at the other end. Leaving the clause out also lets entries with no date
    // through when both ends are open.
    if (startDate.isValid() && startDate != QMDistantPast())
        parts.append(key(dateKey).greaterThanOrEqualTo(startDate));
    if (endDate.isValid() && endDate != QMDistantFuture())
        parts.append(key(dateKey).lessThan(endDate));
    // With both ends open there is nothing to combine, so the result is spelled out as a predicate
    // that matches everything.
    if (parts.isEmpty())
        return Predicate::truePredicate();
    return Predicate::andPredicate(parts);
}

// The day is the one the device's time zone shows for this instant at the time of the call. 1
// March 23:30 UTC is 2 March on a device one hour ahead of UTC. A predicate built from it keeps
// those numbers if the zone changes later.
QMDateComponents systemGregorianComponents(const QDateTime& date)
{
    return gregorianEntryComponents(date, QTimeZone::systemTimeZone());
}

} // namespace

// Marks an open start of a range. dateBetween recognises it by equality, so a caller has to pass
// exactly this instant; a merely very early date becomes an ordinary bound.
QDateTime QMDistantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

// The counterpart for an open end, also recognised by equality in dateBetween.
QDateTime QMDistantFuture()
{
    return QDateTime(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC);
}

Predicate QMEntryQueries::predicateForEntriesInVisibleJournal()
{
    return key(keyPath({ QMEntryRelationships::journal(), QMJournalAttributes::hidden() })).equalTo(false);
}

Predicate QMEntryQueries::predicateForEntriesThatShouldShowInOnThisDay()
{
    return key(keyPath({ QMEntryRelationships::journal(), QMJournalAttributes::shouldBeIncludedInOnThisDay() }))
        .equalTo(true);
}

Predicate QMEntryQueries::predicateForEntriesThatShouldShowInTodayView()
{
    return key(keyPath({ QMEntryRelationships::journal(), QMJournalAttributes::shouldBeIncludedInTodayView() }))
        .equalTo(true);
}

// Three cases: no list means the journals that aren't hidden, an empty list matches nothing, and a
// filled list is taken as given, so a hidden journal named in it is included.
Predicate QMEntryQueries::predicateForInAnyJournal(const std::optional<QList<QMJournal*>>& journals, bool)
{
    if (!journals)
        return predicateForEntriesInVisibleJournal();
    // Kept apart from the absent list: a caller who selected no journals must get no entries, not
    // those of all visible journals.
    if (journals->isEmpty())
        return Predicate::falsePredicate();
    return journalIn(*journals);
}

Predicate QMEntryQueries::predicateForInAnyJournal(const std::optional<QList<QMJournal*>>& journals)
{
    return predicateForInAnyJournal(journals, true);
}

Predicate QMEntryQueries::predicateForEntriesInJournals(const std::optional<QList<QMJournal*>>& journals)
{
    return predicateForInAnyJournal(journals);
}

// Leaves the year out, so 14 March 2020 matches entries of 14 March in any year, its own included,
// and 29 February finds entries of leap years. The entry's journal must also be visible and opted
// in to On This Day.
Predicate QMEntryQueries::predicateForOnGregorianDayOfDate(const QDateTime& date)
{
    const QMDateComponents components = systemGregorianComponents(date);
    // Compares the day and month numbers stored on the entry, not its creation date, so an entry's
    // day doesn't move with the zone of the device that asks.
    const Predicate sameDay = key(QMEntryAttributes::gregorianDay()).equalTo(components.day.value_or(0))
        && key(QMEntryAttributes::gregorianMonth()).equalTo(components.month.value_or(0));
    return Predicate::andPredicate(
        { sameDay, predicateForEntriesInVisibleJournal(), predicateForEntriesThatShouldShowInOnThisDay() });
}

// Adds the year to the comparison, so it finds a single calendar day. The journal has to be
// visible, but its On This Day setting plays no part here.
Predicate QMEntryQueries::predicateForInSameDayAsDate(const QDateTime& date)
{
    const QMDateComponents components = systemGregorianComponents(date);
    const Predicate sameDay = key(QMEntryAttributes::gregorianDay()).equalTo(components.day.value_or(0))
        && key(QMEntryAttributes::gregorianMonth()).equalTo(components.month.value_or(0))
        && key(QMEntryAttributes::gregorianYear()).equalTo(components.year.value_or(0));
    return Predicate::andPredicate({ sameDay, predicateForEntriesInVisibleJournal() });
}

Predicate QMEntryQueries::predicateForCreationDateBetweenStartDate(const QDateTime& startDate, const QDateTime& endDate)
{
    return dateBetween(QMEntryAttributes::creationDate(), startDate, endDate);
}

// Same range rules as for the creation date, applied to the normalized GMT date instead; the
// bounds passed in must be normalized the same way to line up with it.
Predicate QMEntryQueries::predicateForNormalizedDateBetweenStartDate(
    const QDateTime& startDate, const QDateTime& endDate)
{
    return dateBetween(QMEntryAttributes::normalizedGMTDate(), startDate, endDate);
}

// Both parts keep their own defaults: no journals means the visible ones, and open dates add a
// clause that is true for any entry.
Predicate QMEntryQueries::predicateForEntriesInJournals(
    const std::optional<QList<QMJournal*>>& journals, const QDateTime& startDate, const QDateTime& endDate)
{
    return Predicate::andPredicate(
        { predicateForInAnyJournal(journals), predicateForCreationDateBetweenStartDate(startDate, endDate) });
}

Predicate QMEntryQueries::predicateForEntriesInJournals(
    const std::optional<QList<QMJournal*>>& journals, const QList<QMLocation*>& withLocations)
{
    return Predicate::andPredicate({ predicateForInAnyJournal(journals), predicateForHasAnyLocation(withLocations) });
}

Predicate QMEntryQueries::predicateForIsStarred()
{
    return key(QMEntryAttributes::starred()).equalTo(true);
}

Predicate QMEntryQueries::predicateForIsPublished()
{
    return key(QMEntryAttributes::publishURL()).notEqualTo(nullptr);
}

// Matches the creator recorded on the entry's remote entry, one equality per participant joined by
// OR. Null participants are skipped.
Predicate QMEntryQueries::predicateForCreatedByParticipantInSet(const QList<QMParticipant*>& participants)
{
    const QString creatorKey
        = keyPath({ QMEntryRelationships::remoteEntry(), QMRemoteEntryAttributes::creatorUserID() });
    QList<Predicate> matches;
    for (QMParticipant* participant : participants) {
        if (participant)
            matches.append(key(creatorKey).equalTo(participant->userID()));
    }
    return Predicate::orPredicate(matches);
}

// One shared tag is enough: an entry tagged A and C matches a request for A or B.
Predicate QMEntryQueries::predicateForHasAnyTagInSet(const QList<QMTag*>& tags)
{
    return key(QMEntryRelationships::tags()).any().in(objectIDs(tags));
}

// Each tag gets an ANY clause of its own, since a single ANY ... IN would be satisfied by one of
// them. An entry tagged A and C fails a request for A and B on the clause for B.
Predicate QMEntryQueries::predicateForHasAllTagsInSet(const QList<QMTag*>& tags)
{
    QList<Predicate> each;
    for (QMTag* tag : tags) {
        if (tag)
            each.append(key(QMEntryRelationships::tags()).any().equalTo(tag->platform::ManagedObject::objectID()));
    }
    return Predicate::andPredicate(each);
}

// Counts, for each tag, the entry's tags equal to it and requires 0. ANY with "not equal" would
// not do: an entry tagged A and B has a tag other than A, namely B, and would pass a request to
// exclude A.
Predicate QMEntryQueries::predicateForHasNoneTags(const QList<QMTag*>& tags)
{
    QList<Predicate> each;
    for (QMTag* tag : tags) {
        if (!tag)
            continue;
        // The variable name must be the same as the one given to the subquery, which binds it to
        // each tag of the entry in turn.
        const Predicate isTag
            = Expression::variable(QStringLiteral("t")).equalTo(tag->platform::ManagedObject::objectID());
        each.append(
            Expression::subquery(key(QMEntryRelationships::tags()), QStringLiteral("t"), isTag).count().equalTo(0));
    }
    return Predicate::andPredicate(each);
}

// Without a list this covers tagless entries in hidden journals too.
Predicate QMEntryQueries::predicateForTaglessEntriesInJournals(const std::optional<QList<QMJournal*>>& journals)
{
    return restrictedToJournals(key(QMEntryRelationships::tags()).count().equalTo(0), journals);
}

// Goes by the tag's name rather than its identity, so the caller needs no QMTag object; one tag
// with that name is enough.
Predicate QMEntryQueries::predicateForIncludesTagName(
    const QString& tagName, const std::optional<QList<QMJournal*>>& inJournals)
{
    const Predicate named
        = key(keyPath({ QMEntryRelationships::tags(), QMTagAttributes::name() })).any().equalTo(tagName);
    return restrictedToJournals(named, inJournals);
}

Predicate QMEntryQueries::predicateForHasWeatherCodes(
    const QStringList& weatherCodes, const std::optional<QList<QMJournal*>>& inJournals)
{
    const Predicate coded
        = key(keyPath({ QMEntryRelationships::weather(), QMWeatherAttributes::weatherCode() })).in(weatherCodes);
    return restrictedToJournals(coded, inJournals);
}

Predicate QMEntryQueries::predicateForHasCreationDevice(
    const QString& creationDevice, const std::optional<QList<QMJournal*>>& inJournals)
{
    return restrictedToJournals(key(QMEntryAttributes::creationDevice()).equalTo(creationDevice), inJournals);
}

Predicate QMEntryQueries::predicateForHasNoCreationDevice()
{
    return key(QMEntryAttributes::creationDevice()).equalTo(nullptr);
}

Predicate QMEntryQueries::predicateForFromIFTTT()
{
    return key(QMEntryAttributes::creationDevice()).equalTo(QStringLiteral("IFTTT"));
}

// The exact complement of predicateForEntriesInSet, so a change there changes what is excluded
// here.
Predicate QMEntryQueries::predicateForExcludedEntries(const QList<QMEntry*>& entries)
{
    return Predicate::notPredicate(predicateForEntriesInSet(entries));
}

// Tests the entry itself, not one of its keys, against the identifiers. Null entries are dropped
// first.
Predicate QMEntryQueries::predicateForEntriesInSet(const QList<QMEntry*>& entries)
{
    return Expression::evaluatedObject().in(objectIDs(entries));
}

// For callers that hold identifiers alone, for instance ones carried over from another context,
// where the entry objects can't be used.
Predicate QMEntryQueries::predicateForEntriesInSet(const QList<ManagedObjectID>& entryIDs)
{
    return Expression::evaluatedObject().in(entryIDs);
}

Predicate QMEntryQueries::predicateForHasLocality(const QString& localityName)
{
    return key(keyPath({ QMEntryRelationships::location(), QMLocationAttributes::localityName() }))
        .equalTo(localityName);
}

// A null in the list is dropped and does not stand for "no location", as a null does in
// predicateForLocation.
Predicate QMEntryQueries::predicateForHasAnyLocation(const QList<QMLocation*>& locations)
{
    return key(QMEntryRelationships::location()).in(objectIDs(locations));
}

Predicate QMEntryQueries::predicateForLocation(QMLocation* location)
{
    // Null asks for entries without a location, so a caller can pass on an entry's location
    // unchecked.
    if (!location)
        return predicateForHasNoLocation();
    return key(QMEntryRelationships::location()).equalTo(location->platform::ManagedObject::objectID());
}

Predicate QMEntryQueries::predicateForHasLocation()
{
    return key(QMEntryRelationships::location()).notEqualTo(nullptr);
}

Predicate QMEntryQueries::predicateForHasNoLocation()
{
    return key(QMEntryRelationships::location()).equalTo(nullptr);
}

Predicate QMEntryQueries::predicateForHasNoWeather()
{
    return key(QMEntryRelationships::weather()).equalTo(nullptr);
}

// Goes by the total number of items, so a checklist with all its items ticked still counts.
Predicate QMEntryQueries::predicateForHasChecklist()
{
    return key(QMEntryAttributes::checklistTotalItems()).greaterThan(0);
}

Predicate QMEntryQueries::predicateForHasNoActivity()
{
    return key(QMEntryRelationships::userActivity()).equalTo(nullptr);
}

Predicate QMEntryQueries::predicateForActivityName(const QString& activityName)
{
    return key(keyPath({ QMEntryRelationships::userActivity(), QMUserActivityAttributes::activityName() }))
        .equalTo(activityName);
}

Predicate QMEntryQueries::predicateForHasMusic()
{
    return key(QMEntryRelationships::music()).notEqualTo(nullptr);
}

// Compares the entity name stored on each attachment, so the text must match that stored name
// exactly. The subquery counts the matching attachments: with two photos and a PDF, "Photo" counts
// 2 and the entry matches.
Predicate QMEntryQueries::predicateForHasAttachmentsWith(const QString& entityName)
{
    const Predicate ofKind = Expression::variable(QStringLiteral("x"))
                                 .valueForKeyPath(QMAttachmentAttributes::qm_entityName())
                                 .equalTo(entityName);
    return Expression::subquery(key(QMEntryRelationships::attachments()), QStringLiteral("x"), ofKind)
        .count()
        .greaterThan(0);
}

Predicate QMEntryQueries::predicateForHasPhotos()
{
    return predicateForHasAttachmentsWith(QStringLiteral("Photo"));
}

Predicate QMEntryQueries::predicateForHasAudio()
{
    return predicateForHasAttachmentsWith(QStringLiteral("Audio"));
}

Predicate QMEntryQueries::predicateForHasVideo()
{
    return predicateForHasAttachmentsWith(QStringLiteral("Video"));
}

Predicate QMEntryQueries::predicateForHasPDF()
{
    // The stored name of this kind is longer than that of the others, which are a single word;
    // "PDF" alone would not equal it.
    return predicateForHasAttachmentsWith(QStringLiteral("PDFAttachment"));
}

Predicate QMEntryQueries::predicateForHasTemplate()
{
    return key(QMEntryRelationships::template_()).notEqualTo(nullptr);
}

// Matches by the template's uuid, reached through the relationship; predicateForHasTemplate asks
// just for the relationship to be set.
Predicate QMEntryQueries::predicateForHasAssociatedTemplate(const QString& templateUUID)
{
    return key(keyPath({ QMEntryRelationships::template_(), QMTemplateAttributes::uuid() })).equalTo(templateUUID);
}

Predicate QMEntryQueries::predicateForHasDailyPrompt()
{
    return key(QMEntryAttributes::promptID()).notEqualTo(nullptr);
}

Predicate QMEntryQueries::predicateForHasPromptWithPromptId(const QString& promptID)
{
    return key(QMEntryAttributes::promptID()).equalTo(promptID);
}

namespace {

// In the journal with `syncJournalID`, or moved to the Trash from it.
Predicate inOrTrashedFromJournal(const QString& syncJournalID)
{
    const Predicate inJournal = key(keyPath({ QMEntryRelationships::journal(), QMJournalAttributes::syncJournalID() }))
                                    .equalTo(syncJournalID);
    // An entry in the Trash has the Trash as its journal and keeps the old one as
    // restorationJournal. One trashed from journal "5" fails the first test and passes here with
    // "5". The Trash check keeps out an entry that has a restoration journal but sits in an
    // ordinary journal.
    const Predicate trashedFromJournal
        = key(keyPath({ QMEntryRelationships::journal(), QMJournalAttributes::isTrashJournal() })).equalTo(true)
        && key(keyPath({ QMEntryRelationships::restorationJournal(), QMJournalAttributes::syncJournalID() }))
               .equalTo(syncJournalID);
    return Predicate::orPredicate({ inJournal, trashedFromJournal });
}

} // namespace

// The uuid is matched together with the journal, so an entry with the same uuid in another journal
// isn't returned. Hidden journals are not filtered out, and neither are trashed entries.
Predicate QMEntryQueries::predicateForUUID(const QString& uuid, const QString& syncJournalID)
{
    return Predicate::andPredicate(
        { key(QMEntryAttributes::uuid()).equalTo(uuid), inOrTrashedFromJournal(syncJournalID) });
}

Predicate QMEntryQueries::predicateForUUIDs(const QStringList& uuids, const QString& syncJournalID)
{
    return Predicate::andPredicate({ key(QMEntryAttributes::uuid()).in(uuids), inOrTrashedFromJournal(syncJournalID) });
}
