#pragma once
// A stored "EntryComment" record.

#include "_QMEntryComment.h"

class QMEntryComment : public _QMEntryComment {
};
