// Values lists and menus show for an entry: its time of day or relative
// edit time, its reaction kinds, and journal ownership.

#include "core/entities/Entries/Entry/QMEntry.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/entities/Sharing/NotificationEventType.h"
#include "core/entities/Sharing/QMEntryReaction.h"
#include "core/foundation/Dates/QMCalendar.h"
#include "core/foundation/Dates/QMDateFormatter.h"
#include "core/foundation/Dates/QMRelativeDateFormatting.h"

#include <QLocale>

namespace {

// The creation-time style: the locale current at first use and its short
// time pattern (hours and minutes). Fixed once made, so any thread may read
// it; each call formats with its own zone.
struct CreatedTimeStyle {
    QLocale locale = QLocale();
    QString localeIdentifier = QString::fromUtf8(icuLocaleIdentifier(locale));
    QString pattern = shortTimePattern(locale);
};

const CreatedTimeStyle& createdTimeStyle()
{
    static const CreatedTimeStyle style;
    return style;
}

} // namespace

std::optional<QString> QMEntry::displayCreatedTime()
{
    QMJournal* current = journal();
    if (!current || current->sortModeValue() != JournalSortMode::entryDate)
        return std::nullopt;
    const QDateTime date = creationDate().isValid() ? creationDate() : QMClock::currentDateUtc();
    // Without a zone of its own the entry shows in the system's.
    const std::optional<QTimeZone> zone = timeZone().isValid() ? std::optional(timeZone()) : std::nullopt;
    const CreatedTimeStyle& style = createdTimeStyle();
    return QMDateFormatter(style.pattern, style.localeIdentifier, zone).stringFromDate(date);
}

std::optional<QString> QMEntry::displayRelativeEditTime()
{
    return displayRelativeEditTime(QMClock::currentDateUtc());
}

std::optional<QString> QMEntry::displayRelativeEditTime(const QDateTime& now)
{
    QMJournal* current = journal();
    if (!current || current->sortModeValue() != JournalSortMode::editDate)
        return std::nullopt;
    const QDateTime date = modifiedDate().isValid() ? modifiedDate() : now;
    if (date.secsTo(now) < 60)
        return QMMainLocalizedString(
            QStringLiteral("Just Now"), QStringLiteral("Label saying an entry was edited just now"));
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
    if (!inTrashJournal())
        return false;
    if (creatorIsCurrentUser())
        return true;
    return isInJournalOwnedByCurrentUser();
}
