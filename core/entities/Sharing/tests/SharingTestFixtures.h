#pragma once
// Small shared-journal graphs for the sharing tests: journals with their
// sharing information, participants, entries by a creator, the signed-in
// user.

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/entities/Users/QMUser.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

namespace sharingtest {

inline QMUser* signIn(platform::ManagedObjectContext& context, const QString& userID)
{
    QMUser* user = QMUser::insertInManagedObjectContext(&context);
    user->setUserID(userID);
    return user;
}

// A journal with sync ID `syncID` and a sharing information object.
inline QMJournal* sharedJournal(platform::ManagedObjectContext& context, const QString& syncID, qint32 maximum = 10)
{
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
    journal->setSyncJournalID(syncID);
    QMSharedJournalInfo* info = QMSharedJournalInfo::insertInManagedObjectContext(&context);
    info->setMaxParticipantsValue(maximum);
    journal->setSharedJournalInfo(info);
    return journal;
}

inline QMParticipant* participant(
    QMJournal* journal, const QString& userID, const QString& role = QString(), const QString& name = QString())
{
    QMParticipant* member = QMParticipant::insertInManagedObjectContext(journal->managedObjectContext());
    member->setUserID(userID);
    member->setRole(role);
    member->setName(name);
    journal->sharedJournalInfo()->addParticipantSetObject(member);
    return member;
}

// An entry of `journal` whose server record names `creatorUserID`.
inline QMEntry* entryBy(QMJournal* journal, const QString& creatorUserID, const QString& uuid)
{
    platform::ManagedObjectContext& context = *journal->managedObjectContext();
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    entry->setUuid(uuid);
    entry->setJournal(journal);
    QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&context);
    remote->setCreatorUserID(creatorUserID);
    remote->setEntry(entry);
    return entry;
}

} // namespace sharingtest
