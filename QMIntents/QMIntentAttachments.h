#pragma once
// A file handed over by a shortcut as a new attachment with pending media.
// The source is the file's address when it names a readable local file,
// else its bytes written to a new temporary file named with the extension
// of its type ("jpg" without a known type). The attachment's kind follows
// the source's extension (photo, video, audio, PDF); any other kind, a
// failed write, or a file with neither a readable address nor bytes gives
// none. The attachment is linked to no entry. Call on the context's queue.
// A temporary file stays where it is; the pending-media copy is the one
// the attachment keeps.

#include "qmintents_export.h"
#include "QMIntents/QMIntentValues.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

class QMAttachment;

QMINTENTS_TESTING_EXPORT QMAttachment* QMAttachmentWithPendingMedia(
    const QMIntentFile& file, platform::ManagedObjectContext& context);
