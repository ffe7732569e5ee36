/*
 * Merges a server invitation record into the stored invitation, field by field, through helpers
 * meant to write only values that differ.
 */
#include "QMCore/Sharing/QMJournalInvitation.h"

#include "QMCore/Sharing/SharingUpdates.h"
#include "QMCore/SyncRecords/QMJSONPrimitives.h"
#include "QMCore/WebRecords/QMWebSharedJournalInfo.h"

void QMJournalInvitation::update(const QMWebJournalInvitation& record)
{
    // A missing expiration reaches the parser as a null text, so absent and present dates take the
    // same path.
    writeDateIfDifferent<QMJournalInvitation>(*this, &QMJournalInvitation::expirationDate,
                                              &QMJournalInvitation::setExpirationDate,
                                              QMJSONParseISO8601WithZ(record.expiration.value_or(QString())));
    writeTextIfDifferent<QMJournalInvitation>(*this, &QMJournalInvitation::journalID,
                                              &QMJournalInvitation::setJournalID, record.journalID);
    writeTextIfDifferent<QMJournalInvitation>(*this, &QMJournalInvitation::link, &QMJournalInvitation::setLink,
                                              record.link);
}
