#pragma once
// A stored "Participant" record.

#include "_QMParticipant.h"

class QMParticipant : public _QMParticipant {
};
