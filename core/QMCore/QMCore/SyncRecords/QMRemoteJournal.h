#pragma once
// A stored "RemoteJournal" record.

#include "_QMRemoteJournal.h"

class QMRemoteJournal : public _QMRemoteJournal {
};
