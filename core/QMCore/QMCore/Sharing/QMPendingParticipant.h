#pragma once
// A stored "PendingParticipant" record.

#include "_QMPendingParticipant.h"

class QMPendingParticipant : public _QMPendingParticipant {
};
