// The stored "Participant": display name and initials, role, owner and member checks, membership
// date and entry counts.
#include "core/entities/Sharing/QMParticipant.h"

#include "core/foundation/Appearance/QMParticipantColors.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Sharing/QMOwnershipTransfer.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"
#include "core/entities/Sharing/SharingText.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/entities/Users/QMUser.h"
#include "core/foundation/Text/QMStringAnalysis.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

using platform::Expression;
using platform::FetchRequest;
using platform::ManagedObjectContext;
using platform::Predicate;

namespace {

// The locale's long date pattern with the weekday taken out: month name,
// day and year.
QString longDatePatternWithoutWeekday(const QLocale& locale)
{
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    // Four d's are the weekday name in Qt's patterns, and a single d for the day number is left
    // alone. The separator goes with it on either side: "dddd, MMMM d, yyyy" becomes "MMMM d,
    // yyyy", and "d MMMM yyyy, dddd" becomes "d MMMM yyyy".
    static const QRegularExpression weekday(QStringLiteral("d{4}[,\\s]*|[,\\s]*d{4}"));
    pattern.remove(weekday);
    return pattern.trimmed();
}

// The pattern is computed from the locale, and members are initialised in the order of
// declaration, so locale has to stay first.
struct MemberSinceFormatter {
    QLocale locale = QLocale::system();
    QString pattern = longDatePatternWithoutWeekday(locale);
};

// The locale is read at the first call; a later change of the system's language or region isn't
// picked up while the program runs.
const MemberSinceFormatter& memberSinceFormatter()
{
    static const MemberSinceFormatter formatter; // made once, thread-safely; read-only after
    return formatter;
}

} // namespace

QString QMParticipant::displayName()
{
    const QString stored = name();
    // Just a missing name gets the placeholder. A stored name that is empty or blank is not null
    // and goes on to the trimming.
    if (stored.isNull())
        return QMCoreLocalizedString(
            QStringLiteral("Member"), QStringLiteral("Shared Journal participant name placeholder"));
    return trimmedBlanks(stored);
}

// Stored initials win, even when they are empty text. Otherwise they are made from the display
// name, so a participant without a name gets the initials of the localized placeholder.
QString QMParticipant::displayInitials()
{
    const QString stored = initials();
    if (!stored.isNull())
        return stored;
    return abbreviatedPersonNameInitials(displayName());
}

// A missing or unknown role counts as member, the lesser reading, so isOwner() is true just for a
// role that was recognised as owner.
ParticipantRole QMParticipant::roleType()
{
    return ParticipantRoleFromRawValue(role()).value_or(ParticipantRole::member);
}

bool QMParticipant::isOwner()
{
    return roleType() == ParticipantRole::owner;
}

bool QMParticipant::isMember()
{
    return roleType() == ParticipantRole::member;
}

QString QMParticipant::memberSinceString()
{
    const MemberSinceFormatter& formatter = memberSinceFormatter();
    const QDateTime since = memberSince();
    // The day is the local one: a membership from 1 March 23:30 UTC reads 2 March one hour ahead
    // of UTC. Without a date the text is that of 1 January of year 1, not an empty string.
    const QDate date = since.isValid() ? since.toLocalTime().date() : QDate(1, 1, 1);
    return formatter.locale.toString(date, formatter.pattern);
}

// None means the count can't be asked for, as opposed to 0 for a participant who wrote nothing.
// The journal must have a sync ID, because entries are matched by it.
std::optional<qint64> QMParticipant::numberOfEntries()
{
    ManagedObjectContext* context = managedObjectContext();
    const QString user = userID();
    QMSharedJournalInfo* info = sharedJournalInfo();
    QMJournal* journal = info ? info->journal() : nullptr;
    if (!context || user.isNull() || !journal || journal->syncJournalID().isNull())
        return std::nullopt;
    return QMEntryQueries::numberOfEntries(*context, user, journal->syncJournalID());
}

std::optional<qint64> QMParticipant::numberOfReactions()
{
    ManagedObjectContext* context = managedObjectContext();
    const QString user = userID();
    QMSharedJournalInfo* info = sharedJournalInfo();
    QMJournal* journal = info ? info->journal() : nullptr;
    // The journal check matters for the result too: numberOfReactions takes a null journal as a
    // request for reactions outside any journal.
    if (!context || user.isNull() || !journal)
        return std::nullopt;
    return QMEntryQueries::numberOfReactions(*context, user, journal);
}

QColor QMParticipant::color()
{
    const QString colorName = profileColorName();
    if (!colorName.isNull()) {
        // An unknown name and a name that yields an invalid colour both fall through to the
        // default, so callers get a usable colour.
        if (const std::optional<QColor> named = participantColor(colorName); named && named->isValid())
            return *named;
    }
    return defaultParticipantColor();
}

QString QMParticipant::profileColorHex()
{
    const QString colorName = profileColorName();
    if (!colorName.isNull()) {
        if (const std::optional<QString> hex = participantHexColor(colorName))
            return *hex;
    }
    return defaultParticipantHexColor();
}

// Stores the colour's name, not the hex text. A hex value with no matching name clears the stored
// name, and profileColorHex() then returns the default.
void QMParticipant::setProfileColorHex(const QString& hex)
{
    setProfileColorName(participantColorName(hex).value_or(QString()));
}

bool QMParticipant::isCurrentUser()
{
    ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return false;
    QMUser* user = QMUser::currentUserInContext(*context);
    return user && sameOptionalText(userID(), user->userID());
}

bool QMParticipant::isPendingNextOwnerOfJournal()
{
    const QString user = userID();
    QMSharedJournalInfo* info = sharedJournalInfo();
    QMOwnershipTransfer* transfer = info ? info->pendingTransfer() : nullptr;
    if (user.isNull() || !transfer)
        return false;
    const QString nextOwner = transfer->nextOwnerID();
    // The null tests are needed next to the comparison because Qt treats a null and an empty
    // QString as equal.
    return !nextOwner.isNull() && nextOwner == user;
}

QMParticipant* QMParticipant::firstParticipant(const QList<QMParticipant*>& participants, const QString& userID)
{
    if (userID.isNull())
        return nullptr;
    for (QMParticipant* participant : participants) {
        // A participant without a userID must not match an empty one, which the comparison alone
        // would allow in Qt.
        if (participant && !participant->userID().isNull() && participant->userID() == userID)
            return participant;
    }
    return nullptr;
}

// Fetches the participants, keeps one per userID, then keeps those with at least one entry.
// Without a signed-in user or when the fetch fails the list is empty. The participants belong to
// `context` and are to be used on its queue after the call.
QList<QMParticipant*> QMParticipant::uniqueEntryAuthors(
    QMJournal* journal, bool includeCurrentUser, ManagedObjectContext& context)
{
    QList<QMParticipant*> authors;
    context.performAndWait([&] {
        QMUser* user = QMUser::currentUserInContext(context);
        if (!user || user->userID().isNull())
            return;
        const QString currentUserID = user->userID();

        QList<Predicate> conditions;
        if (!includeCurrentUser) {
            const Expression key = Expression::keyPath(QMParticipantAttributes::userID());
            // Leaving out the current user also leaves out participants with no userID.
            conditions.append(Predicate::andPredicate({ key.notEqualTo(nullptr), key.notEqualTo(currentUserID) }));
        }
        // Without a journal, participants of all shared journals are considered.
        if (journal) {
            conditions.append(Expression::keyPath(QMParticipantRelationships::sharedJournalInfo() + QLatin1Char('.')
                + QMSharedJournalInfoRelationships::journal())
                                  .equalTo(journal->objectID()));
        }
        FetchRequest request = QMParticipant::fetchRequest();
        if (!conditions.isEmpty())
            request.predicate = Predicate::andPredicate(conditions);
        const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
        if (!fetched)
            return;

        // The first participant of each user: a user in several journals is
        // one author. An absent userID is a value of its own.
        QList<QMParticipant*> distinct;
        // A null QString equals an empty one in a QSet, so the absent userID is tracked by a flag
        // of its own. The request sets no sort order, so which of several records for one user is
        // kept is not fixed.
        QSet<QString> seenIDs;
        bool seenAbsent = false;
        for (platform::ManagedObject* object : fetched->objects) {
            auto* participant = dynamic_cast<QMParticipant*>(object);
            if (!participant)
                continue;
            const QString id = participant->userID();
            if (id.isNull() ? seenAbsent : seenIDs.contains(id))
                continue;
            if (id.isNull())
                seenAbsent = true;
            else
                seenIDs.insert(id);
            distinct.append(participant);
        }

        std::optional<QString> syncJournalID;
        if (journal) {
            // The journal may belong to another context than the one being queried, so its sync ID
            // is read on its own context's queue and copied out as plain text.
            if (ManagedObjectContext* journalContext = journal->managedObjectContext()) {
                journalContext->performAndWait([&] {
                    const QString id = journal->syncJournalID();
                    if (!id.isNull())
                        syncJournalID = id;
                });
            }
        }
        // Runs one count per distinct user, which is why duplicates are removed first.
        // Participants with no userID drop out here, as entries can't be matched to them.
        for (QMParticipant* participant : distinct) {
            const QString id = participant->userID();
            if (id.isNull())
                continue;
            FetchRequest entries = QMEntry::fetchRequest();
            entries.predicate = QMEntryQueries::predicateForEntries(id, syncJournalID);
            if (safeCountForFetchRequest(context, entries) > 0)
                authors.append(participant);
        }
    });
    return authors;
}
