#pragma once
// A stored "EntryReaction" record.

#include "_QMEntryReaction.h"

class QMEntryReaction : public _QMEntryReaction {
};
