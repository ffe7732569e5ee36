#pragma once
// A stored "Participant" record.

#include "_QMParticipant.h"

#include <QList>
#include <QString>

class QMParticipant : public _QMParticipant {
public:
    // The first participant of `participants` whose userID equals `userID`;
    // null when none does.
    static QMParticipant* firstParticipant(const QList<QMParticipant*>& participants, const QString& userID);
};
