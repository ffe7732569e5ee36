/*
 * Finds a participant by user ID: the first match in list order, skipping null entries.
 */
#include "QMCore/Sharing/QMParticipant.h"

QMParticipant* QMParticipant::firstParticipant(const QList<QMParticipant*>& participants, const QString& userID)
{
    for (QMParticipant* participant : participants) {
        if (participant && participant->userID() == userID)
            return participant;
    }
    return nullptr;
}
