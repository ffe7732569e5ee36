// Values lists and menus show for an entry: its time of day or relative
// edit time, its reaction kinds, and journal ownership.

#include "QMCore/Entries/QMEntry.h"

#include "QMCore/Journals/QMJournal.h"
#include "QMCore/Product/QMLocalizedString.h"
#include "QMCore/Sharing/NotificationEventType.h"
#include "QMCore/Sharing/QMEntryReaction.h"
#include "QMCore/Utilities/QMCalendar.h"
#include "QMCore/Utilities/QMRelativeDateFormatting.h"

#include <QLocale>

#include <mutex>

namespace {

// The shared creation-time formatter: the locale current at first use; a
// lock guards the time zone set on every call.
struct CreatedTimeFormatter {
    // Held for the whole formatting call, so callers on several threads take turns with the one
    // shared locale.
    std::mutex lock;
    QLocale locale = QLocale();
};

CreatedTimeFormatter& createdTimeFormatter()
{
    static CreatedTimeFormatter formatter;
    return formatter;
}

} // namespace

// Has a value only while the entry's journal sorts by entry date; displayRelativeEditTime() asks
// for the edit-date mode, so for one sort mode at most one of the two returns text.
std::optional<QString> QMEntry::displayCreatedTime()
{
    QMJournal* current = journal();
    if (!current || current->sortModeValue() != JournalSortMode::entryDate)
        return std::nullopt;
    // Without a valid creation date the current time is shown, and without a valid zone the
    // system's, so the text is never built from an invalid date or zone.
    const QDateTime date = creationDate().isValid() ? creationDate() : QDateTime::currentDateTimeUtc();
    const QTimeZone zone = timeZone().isValid() ? timeZone() : QTimeZone::systemTimeZone();
    CreatedTimeFormatter& formatter = createdTimeFormatter();
    std::lock_guard guard(formatter.lock);
    return formatter.locale.toString(date.toTimeZone(zone).time(), QLocale::ShortFormat);
}

std::optional<QString> QMEntry::displayRelativeEditTime()
{
    QMJournal* current = journal();
    if (!current || current->sortModeValue() != JournalSortMode::editDate)
        return std::nullopt;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime date = modifiedDate().isValid() ? modifiedDate() : now;
    // The difference is also below 60 when the edit date lies ahead of this clock, so such an
    // entry reads as just edited; 59 seconds gives the label, 60 gives the relative phrase.
    if (date.secsTo(now) < 60)
        return QMMainLocalizedString(QStringLiteral("Just Now"), QStringLiteral("Label saying an entry was edited just now"));
    return capitalizedWords(relativeDateTimePhrase(QMCalendar::current(), date, now), QLocale());
}

QList<UserReactionType> QMEntry::reactionsTypes()
{
    QList<UserReactionType> kinds;
    for (QMEntryReaction* reaction : reactions()) {
        if (!reaction)
            continue;
        const QString name = reaction->reactionName();
        if (name.isNull())
            continue;
        // A name that maps to no known kind is dropped. Kinds are not merged: two reactions of one
        // kind give two elements, in the order of reactions().
        if (const std::optional<UserReactionType> kind = UserReactionTypeFromRawValue(name))
            kinds.append(*kind);
    }
    return kinds;
}

bool QMEntry::isInJournalOwnedByCurrentUser()
{
    QMJournal* journal = effectiveJournal();
    return journal && journal->isOwnedByCurrentUser();
}

bool QMEntry::isDeleteOrRestoreAllowed()
{
    // Outside the Trash the answer is no, even for the creator. In the Trash either the creator or
    // the owner of the effective journal may act.
    if (!inTrashJournal())
        return false;
    if (creatorIsCurrentUser())
        return true;
    return isInJournalOwnedByCurrentUser();
}
