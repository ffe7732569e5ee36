#pragma once
// A stored "EntryReference" record.

#include "_QMEntryReference.h"

class QMEntryReference : public _QMEntryReference {
};
