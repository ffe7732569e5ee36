#pragma once
// Re-measuring a photo or video whose stored pixel size is unusable.
//
// Runs on the queue of the attachment's context.

#include "qmcoreentities_export.h"

class QMAttachment;

// A photo or video whose stored width or height is missing or 0 takes its
// data file in again (which measures it) and saves its context. True when
// the size is usable afterwards, or the attachment is of another kind;
// false without data, or when the size stays unusable.
QMCOREENTITIES_EXPORT bool QMAttachmentRepairSizeIfNeeded(QMAttachment& attachment);
