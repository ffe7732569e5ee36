#pragma once
// A stored "Participant": one person who is, or was, a member of a shared
// journal, hanging under the journal's sharing information. A participant
// whose role is "previous" stays so that what they wrote keeps an author.
// Every member is used on the queue of the participant's context.

#include "qmcoreentities_export.h"
#include "_QMParticipant.h"

#include "core/entities/Sharing/ParticipantRole.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class QMJournal;
struct QMWebParticipant;

class QMCOREENTITIES_EXPORT QMParticipant : public _QMParticipant {
public:
    // The name without leading and trailing blanks; the localised "Member"
    // without a name.
    QString displayName();
    // The server's initials, else the initials of displayName read as a
    // person name, else its first character.
    QString displayInitials();

    // The stored role; an absent or unknown one counts as member.
    ParticipantRole roleType();
    bool isOwner();
    bool isMember();

    // memberSince in the locale's long date style without weekday or time;
    // the earliest date when absent.
    QString memberSinceString();

    // Entries of the participant's journal whose server record names this
    // user as creator; none without context, userID, sharing information,
    // journal or the journal's sync ID.
    std::optional<qint64> numberOfEntries();
    // Entry reactions by this user in the participant's journal; none
    // without context, userID, sharing information or journal.
    std::optional<qint64> numberOfReactions();

    // The colour named by profileColorName; the default participant colour
    // when the name is absent or unknown.
    QColor color();
    // The hex of profileColorName (the default's hex when absent or
    // unknown). Writing stores the name whose hex equals `hex` exactly, or
    // clears the name when none does.
    QString profileColorHex();
    void setProfileColorHex(const QString& hex);

    // The context's signed-in user has this userID (two absent IDs count as
    // equal); false without a context or signed-in user.
    bool isCurrentUser();
    // The journal's pending ownership transfer names this user as next owner.
    bool isPendingNextOwnerOfJournal();

    // Writes the server's participant record: userID, avatar, colour name,
    // initials, memberSince, name, the public key of its invitation and the
    // role text, each only when it differs (an absent value clears).
    void update(const QMWebParticipant& record);
    // The participant as a server record whose invitation carries only the
    // public key; none without a context or userID. Any thread: waits for
    // the context's queue.
    std::optional<QMWebParticipant> toWebParticipant();

    // The first participant of `participants` whose userID is present and
    // equals `userID`; null when none does.
    static QMParticipant* firstParticipant(const QList<QMParticipant*>& participants, const QString& userID);

    // The participants, one per user, who created at least one entry (in
    // `journal`, or anywhere without one), in fetch order; the signed-in
    // user only with `includeCurrentUser`. Empty without a signed-in user or
    // when the fetch fails. Any thread: it waits for the context's queue.
    static QList<QMParticipant*> uniqueEntryAuthors(
        QMJournal* journal, bool includeCurrentUser, platform::ManagedObjectContext& context);
};
