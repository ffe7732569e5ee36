#pragma once
// A stored "EntryCommentReaction" record.

#include "_QMEntryCommentReaction.h"

class QMEntryCommentReaction : public _QMEntryCommentReaction {
};
