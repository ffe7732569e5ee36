#pragma once
// A stored "SharedJournalInfo" record.

#include "_QMSharedJournalInfo.h"

class QMSharedJournalInfo : public _QMSharedJournalInfo {
};
