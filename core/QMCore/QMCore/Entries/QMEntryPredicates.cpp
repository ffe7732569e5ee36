// The predicate builders of entries. Keys come from the generated name
// classes; objects enter predicates by their identifiers.

#include "QMCore/Entries/QMEntry.h"

#include "QMCore/Journals/QMJournal.h"
#include "QMCore/Places/QMLocation.h"
#include "QMCore/Sharing/QMParticipant.h"
#include "QMCore/Tags/QMTag.h"
#include "QMCore/Utilities/QMDateExtensions.h"

#include "_QMAttachment.h"
#include "_QMRemoteEntry.h"
#include "_QMTemplate.h"
#include "_QMUserActivity.h"
#include "_QMWeather.h"

using platform::Expression;
using platform::ManagedObjectID;
using platform::Predicate;

namespace {

// Builds a path that crosses relationships: {"a", "b"} becomes "a.b".
QString keyPath(std::initializer_list<QString> components)
{
    return QStringList(components).join(QLatin1Char('.'));
}

Expression key(const QString& path)
{
    return Expression::keyPath(path);
}

// Turns objects into the identifiers that predicates compare. Null pointers are skipped, while
// order and duplicates stay, so the result can be shorter than the input, and empty for a list of
// nulls.
template <class T>
QList<ManagedObjectID> objectIDs(const QList<T*>& objects)
{
    QList<ManagedObjectID> ids;
    ids.reserve(objects.size());
    for (T* object : objects) {
        if (object)
            ids.append(object->platform::ManagedObject::objectID());
    }
    return ids;
}

Predicate journalIn(const QList<QMJournal*>& journals)
{
    return key(QMEntryRelationships::journal()).in(objectIDs(journals));
}

// `predicate` AND journal IN journals when journals are given.
Predicate restrictedToJournals(const Predicate& predicate, const std::optional<QList<QMJournal*>>& journals)
{
    // No list means no journal condition at all, so entries of hidden journals match too.
    // predicateForInAnyJournal reads a missing list differently, as the visible journals. An empty
    // list is still a condition here.
    if (!journals)
        return predicate;
    return Predicate::andPredicate({predicate, journalIn(*journals)});
}

// Half-open range: the start is included, the end is not, so adjoining ranges share no entry. From
// 1 March 0:00 to 2 March 0:00 covers exactly 1 March. An invalid date, or the matching distant
// date, leaves that side open.
Predicate dateBetween(const QString& dateKey, const QDateTime& startDate, const QDateTime& endDate)
{
    QList<Predicate> parts;
    if (startDate.isValid() && startDate != QMDistantPast())
        parts.append(key(dateKey).greaterThanOrEqualTo(startDate));
    if (endDate.isValid() && endDate != QMDistantFuture())
        parts.append(key(dateKey).lessThan(endDate));
    // With both sides open there is nothing to combine, and the result states outright that every
    // entry matches.
    if (parts.isEmpty())
        return Predicate::truePredicate();
    return Predicate::andPredicate(parts);
}

// Uses the system time zone at the time of the call. The same instant can thus give another day
// after the zone changes, so a predicate built from it should not be kept for long.
QMDateComponents systemGregorianComponents(const QDateTime& date)
{
    return gregorianEntryComponents(date, QTimeZone::systemTimeZone());
}

} // namespace

// Marker for "no start", compared by equality in dateBetween. A caller must pass exactly this
// instant; one second later is an ordinary bound.
QDateTime QMDistantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

// Marker for "no end", the counterpart of QMDistantPast. Passed as a start date it is not treated
// as open.
QDateTime QMDistantFuture()
{
    return QDateTime(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC);
}

Predicate QMEntry::predicateForEntriesInVisibleJournal()
{
    return key(keyPath({QMEntryRelationships::journal(), QMJournalAttributes::hidden()})).equalTo(false);
}

Predicate QMEntry::predicateForEntriesThatShouldShowInOnThisDay()
{
    return key(keyPath({QMEntryRelationships::journal(), QMJournalAttributes::shouldBeIncludedInOnThisDay()}))
        .equalTo(true);
}

Predicate QMEntry::predicateForEntriesThatShouldShowInTodayView()
{
    return key(keyPath({QMEntryRelationships::journal(), QMJournalAttributes::shouldBeIncludedInTodayView()}))
        .equalTo(true);
}

// Three readings of the list: missing means every visible journal, empty means no entry at all,
// and otherwise the named journals count, even hidden ones.
Predicate QMEntry::predicateForInAnyJournal(const std::optional<QList<QMJournal*>>& journals, bool)
{
    if (!journals)
        return predicateForEntriesInVisibleJournal();
    if (journals->isEmpty())
        return Predicate::falsePredicate();
    return journalIn(*journals);
}

Predicate QMEntry::predicateForInAnyJournal(const std::optional<QList<QMJournal*>>& journals)
{
    return predicateForInAnyJournal(journals, true);
}

Predicate QMEntry::predicateForEntriesInJournals(const std::optional<QList<QMJournal*>>& journals)
{
    return predicateForInAnyJournal(journals);
}

// Leaves the year out, so 5 March 2024 matches entries of 5 March in any year, 2024 included. The
// journal must be visible and also take part in "on this day".
Predicate QMEntry::predicateForOnGregorianDayOfDate(const QDateTime& date)
{
    const QMDateComponents components = systemGregorianComponents(date);
    // A missing component becomes 0, which is no calendar day or month, so it does not match by
    // accident.
    const Predicate sameDay = key(QMEntryAttributes::gregorianDay()).equalTo(components.day.value_or(0)) &&
                              key(QMEntryAttributes::gregorianMonth()).equalTo(components.month.value_or(0));
    return Predicate::andPredicate(
        {sameDay, predicateForEntriesInVisibleJournal(), predicateForEntriesThatShouldShowInOnThisDay()});
}

// Adds the year to the comparison and needs only a visible journal; the journal's "on this day"
// setting plays no part.
Predicate QMEntry::predicateForInSameDayAsDate(const QDateTime& date)
{
    const QMDateComponents components = systemGregorianComponents(date);
    const Predicate sameDay = key(QMEntryAttributes::gregorianDay()).equalTo(components.day.value_or(0)) &&
                              key(QMEntryAttributes::gregorianMonth()).equalTo(components.month.value_or(0)) &&
                              key(QMEntryAttributes::gregorianYear()).equalTo(components.year.value_or(0));
    return Predicate::andPredicate({sameDay, predicateForEntriesInVisibleJournal()});
}

Predicate QMEntry::predicateForCreationDateBetweenStartDate(const QDateTime& startDate, const QDateTime& endDate)
{
    return dateBetween(QMEntryAttributes::creationDate(), startDate, endDate);
}

// Same range rules as for the creation date, applied to the stored normalized date.
Predicate QMEntry::predicateForNormalizedDateBetweenStartDate(const QDateTime& startDate, const QDateTime& endDate)
{
    return dateBetween(QMEntryAttributes::normalizedGMTDate(), startDate, endDate);
}

// Both parts must hold. A missing journal list narrows the result to visible journals, while open
// dates add no limit.
Predicate QMEntry::predicateForEntriesInJournals(const std::optional<QList<QMJournal*>>& journals,
                                                 const QDateTime& startDate, const QDateTime& endDate)
{
    return Predicate::andPredicate(
        {predicateForInAnyJournal(journals), predicateForCreationDateBetweenStartDate(startDate, endDate)});
}

// The location list has no "any" value: an empty one is passed on as an empty set of identifiers,
// not dropped as a condition.
Predicate QMEntry::predicateForEntriesInJournals(const std::optional<QList<QMJournal*>>& journals,
                                                 const QList<QMLocation*>& withLocations)
{
    return Predicate::andPredicate({predicateForInAnyJournal(journals), predicateForHasAnyLocation(withLocations)});
}

Predicate QMEntry::predicateForIsStarred()
{
    return key(QMEntryAttributes::starred()).equalTo(true);
}

// An entry counts as published when it has a publish URL; no separate flag is consulted.
Predicate QMEntry::predicateForIsPublished()
{
    return key(QMEntryAttributes::publishURL()).notEqualTo(nullptr);
}

// The creator is stored on the remote entry as a user ID, so participants are compared by that ID
// and not by object identifier. Each non-null participant adds one alternative.
Predicate QMEntry::predicateForCreatedByParticipantInSet(const QList<QMParticipant*>& participants)
{
    const QString creatorKey = keyPath({QMEntryRelationships::remoteEntry(), QMRemoteEntryAttributes::creatorUserID()});
    QList<Predicate> matches;
    for (QMParticipant* participant : participants) {
        if (participant)
            matches.append(key(creatorKey).equalTo(participant->userID()));
    }
    return Predicate::orPredicate(matches);
}

Predicate QMEntry::predicateForHasAnyTagInSet(const QList<QMTag*>& tags)
{
    return key(QMEntryRelationships::tags()).any().in(objectIDs(tags));
}

// Each tag needs its own ANY clause, joined by AND. A single "in" over the list, as in
// predicateForHasAnyTagInSet, would accept an entry with just one of the tags. Null tags add no
// clause.
Predicate QMEntry::predicateForHasAllTagsInSet(const QList<QMTag*>& tags)
{
    QList<Predicate> each;
    for (QMTag* tag : tags) {
        if (tag)
            each.append(key(QMEntryRelationships::tags()).any().equalTo(tag->platform::ManagedObject::objectID()));
    }
    return Predicate::andPredicate(each);
}

// Counts the entry's tags equal to each given tag and requires 0. "ANY tag differs" would be
// wrong: for an entry tagged A and B with A excluded, B differs and the entry would pass, whereas
// the count for A is 1 and rejects it.
Predicate QMEntry::predicateForHasNoneTags(const QList<QMTag*>& tags)
{
    QList<Predicate> each;
    for (QMTag* tag : tags) {
        if (!tag)
            continue;
        const Predicate isTag = Expression::variable(QStringLiteral("t")).equalTo(tag->platform::ManagedObject::objectID());
        each.append(
            Expression::subquery(key(QMEntryRelationships::tags()), QStringLiteral("t"), isTag).count().equalTo(0));
    }
    return Predicate::andPredicate(each);
}

// Without a journal list this includes tagless entries of hidden journals, since it goes through
// restrictedToJournals.
Predicate QMEntry::predicateForTaglessEntriesInJournals(const std::optional<QList<QMJournal*>>& journals)
{
    return restrictedToJournals(key(QMEntryRelationships::tags()).count().equalTo(0), journals);
}

// Compares the whole name for equality on any of the entry's tags; no tag object is needed, so a
// name that no tag has is a valid argument.
Predicate QMEntry::predicateForIncludesTagName(const QString& tagName, const std::optional<QList<QMJournal*>>& inJournals)
{
    const Predicate named = key(keyPath({QMEntryRelationships::tags(), QMTagAttributes::name()})).any().equalTo(tagName);
    return restrictedToJournals(named, inJournals);
}

Predicate QMEntry::predicateForHasWeatherCodes(const QStringList& weatherCodes,
                                               const std::optional<QList<QMJournal*>>& inJournals)
{
    const Predicate coded =
        key(keyPath({QMEntryRelationships::weather(), QMWeatherAttributes::weatherCode()})).in(weatherCodes);
    return restrictedToJournals(coded, inJournals);
}

Predicate QMEntry::predicateForHasCreationDevice(const QString& creationDevice,
                                                 const std::optional<QList<QMJournal*>>& inJournals)
{
    return restrictedToJournals(key(QMEntryAttributes::creationDevice()).equalTo(creationDevice), inJournals);
}

// Tests for a null value, which is not the same as an empty device name.
Predicate QMEntry::predicateForHasNoCreationDevice()
{
    return key(QMEntryAttributes::creationDevice()).equalTo(nullptr);
}

// Entries from IFTTT are recognised solely by this exact text in the creation device.
Predicate QMEntry::predicateForFromIFTTT()
{
    return key(QMEntryAttributes::creationDevice()).equalTo(QStringLiteral("IFTTT"));
}

// The exact opposite of predicateForEntriesInSet, so a change to how that one identifies entries
// carries over to here.
Predicate QMEntry::predicateForExcludedEntries(const QList<QMEntry*>& entries)
{
    return Predicate::notPredicate(predicateForEntriesInSet(entries));
}

// Compares the entry itself, not one of its attributes, with the identifiers of the list.
Predicate QMEntry::predicateForEntriesInSet(const QList<QMEntry*>& entries)
{
    return Expression::evaluatedObject().in(objectIDs(entries));
}

Predicate QMEntry::predicateForHasLocality(const QString& localityName)
{
    return key(keyPath({QMEntryRelationships::location(), QMLocationAttributes::localityName()})).equalTo(localityName);
}

Predicate QMEntry::predicateForHasAnyLocation(const QList<QMLocation*>& locations)
{
    return key(QMEntryRelationships::location()).in(objectIDs(locations));
}

// Null is a valid argument and asks for entries without a location.
Predicate QMEntry::predicateForLocation(QMLocation* location)
{
    if (!location)
        return predicateForHasNoLocation();
    return key(QMEntryRelationships::location()).equalTo(location->platform::ManagedObject::objectID());
}

Predicate QMEntry::predicateForHasLocation()
{
    return key(QMEntryRelationships::location()).notEqualTo(nullptr);
}

Predicate QMEntry::predicateForHasNoLocation()
{
    return key(QMEntryRelationships::location()).equalTo(nullptr);
}

Predicate QMEntry::predicateForHasNoWeather()
{
    return key(QMEntryRelationships::weather()).equalTo(nullptr);
}

// Relies on the stored item total; the entry's text is not examined.
Predicate QMEntry::predicateForHasChecklist()
{
    return key(QMEntryAttributes::checklistTotalItems()).greaterThan(0);
}

Predicate QMEntry::predicateForHasNoActivity()
{
    return key(QMEntryRelationships::userActivity()).equalTo(nullptr);
}

Predicate QMEntry::predicateForActivityName(const QString& activityName)
{
    return key(keyPath({QMEntryRelationships::userActivity(), QMUserActivityAttributes::activityName()}))
        .equalTo(activityName);
}

Predicate QMEntry::predicateForHasMusic()
{
    return key(QMEntryRelationships::music()).notEqualTo(nullptr);
}

// The shared test behind the photo, audio, video and PDF predicates. The subquery collects the
// attachments whose stored entity name equals the argument, and one is enough. The names are plain
// strings, so a misspelt one compiles and simply finds nothing.
Predicate QMEntry::predicateForHasAttachmentsWith(const QString& entityName)
{
    const Predicate ofKind =
        Expression::variable(QStringLiteral("x")).valueForKeyPath(QMAttachmentAttributes::qm_entityName()).equalTo(entityName);
    return Expression::subquery(key(QMEntryRelationships::attachments()), QStringLiteral("x"), ofKind)
        .count()
        .greaterThan(0);
}

Predicate QMEntry::predicateForHasPhotos()
{
    return predicateForHasAttachmentsWith(QStringLiteral("Photo"));
}

Predicate QMEntry::predicateForHasAudio()
{
    return predicateForHasAttachmentsWith(QStringLiteral("Audio"));
}

Predicate QMEntry::predicateForHasVideo()
{
    return predicateForHasAttachmentsWith(QStringLiteral("Video"));
}

Predicate QMEntry::predicateForHasPDF()
{
    return predicateForHasAttachmentsWith(QStringLiteral("PDFAttachment"));
}

Predicate QMEntry::predicateForHasTemplate()
{
    // The name ends in an underscore because "template" is a C++ keyword.
    return key(QMEntryRelationships::template_()).notEqualTo(nullptr);
}

// Goes by the template's UUID, so the caller does not need the template object itself.
Predicate QMEntry::predicateForHasAssociatedTemplate(const QString& templateUUID)
{
    return key(keyPath({QMEntryRelationships::template_(), QMTemplateAttributes::uuid()})).equalTo(templateUUID);
}

// Any prompt ID will do; predicateForHasPromptWithPromptId asks for a particular one.
Predicate QMEntry::predicateForHasDailyPrompt()
{
    return key(QMEntryAttributes::promptID()).notEqualTo(nullptr);
}

Predicate QMEntry::predicateForHasPromptWithPromptId(const QString& promptID)
{
    return key(QMEntryAttributes::promptID()).equalTo(promptID);
}

// Finds an entry by UUID within one journal, even after it was moved to the trash. For journal "7"
// it accepts an entry that lies in "7", or one in a trash journal whose restoration journal is
// "7". The same UUID in another journal does not match.
Predicate QMEntry::predicateForUUID(const QString& uuid, const QString& syncJournalID)
{
    const Predicate inJournal =
        key(keyPath({QMEntryRelationships::journal(), QMJournalAttributes::syncJournalID()})).equalTo(syncJournalID);
    // Both conditions are needed: a restoration journal alone does not show that the entry is in
    // the trash, and the trash alone does not show where it came from.
    const Predicate trashedFromJournal =
        key(keyPath({QMEntryRelationships::journal(), QMJournalAttributes::isTrashJournal()})).equalTo(true) &&
        key(keyPath({QMEntryRelationships::restorationJournal(), QMJournalAttributes::syncJournalID()}))
            .equalTo(syncJournalID);
    return Predicate::andPredicate({key(QMEntryAttributes::uuid()).equalTo(uuid),
                                    Predicate::orPredicate({inJournal, trashedFromJournal})});
}
