// The stored "EntryReaction": its type and participant, and creating a new reaction.
#include "core/entities/Sharing/QMEntryReaction.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"
#include "core/entities/Users/QMUser.h"

// A missing name and an unknown one both read as none; reactionName() tells them apart when that
// matters.
std::optional<UserReactionType> QMEntryReaction::type()
{
    const QString name = reactionName();
    if (name.isNull())
        return std::nullopt;
    return UserReactionTypeFromRawValue(name);
}

void QMEntryReaction::setType(std::optional<UserReactionType> type)
{
    // A null string stands for no reaction, which type() reads back as none.
    setReactionName(type ? rawValue(*type) : QString());
}

// Looks the participant up on each call by way of entry, journal and sharing information, so the
// answer changes when the entry moves to another journal. A reaction not yet attached to an entry
// gives null.
QMParticipant* QMEntryReaction::participant()
{
    const QString user = userID();
    QMEntry* reactedOn = entry();
    QMJournal* journal = reactedOn ? reactedOn->journal() : nullptr;
    QMSharedJournalInfo* info = journal ? journal->sharedJournalInfo() : nullptr;
    if (user.isNull() || !info)
        return nullptr;
    return QMParticipant::firstParticipant(info->participantSet(), user);
}

void QMEntryReaction::setParticipant(QMParticipant* participant)
{
    setUserID(participant ? participant->userID() : QString());
}

QMEntryReaction* QMEntryReaction::createNewReaction(UserReactionType type, platform::ManagedObjectContext& context)
{
    QMEntryReaction* reaction = insertInManagedObjectContext(&context);
    reaction->setReactionName(rawValue(type));
    // Set at creation so that a merge of server data arriving before the upload leaves this
    // reaction alone.
    reaction->setNeedsUploadValue(true);
    // Without a signed-in user the reaction is still returned, with userID left unset.
    if (QMUser* user = QMUser::currentUserInContext(context); user && !user->userID().isNull())
        reaction->setUserID(user->userID());
    return reaction;
}
