#pragma once
// How much media this computer keeps: the sizes of the stored files of
// attachments that have their data, each file counted once however many
// attachments share it (files are kept by digest).

#include "qmxkit_export.h"
#include "platform/foundation/QMError.h"

namespace platform {
class ManagedObjectContext;
}

class QMXKIT_TESTING_EXPORT QMXLocalMediaStorage {
public:
    // Bytes; call on the context's queue. Values that are no whole numbers
    // are skipped.
    static QMResult<qint64> localMediaByteCount(platform::ManagedObjectContext& context);
};
