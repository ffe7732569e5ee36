#pragma once
// Repairs records that claim missing data although their files may be
// present: every photo whose data flag is NO is imported again from the
// file at its own storage location, every photo thumbnail whose data flag is
// NO from its own thumbnail file. Nothing is downloaded or created; a record
// whose file is absent stays as it is.

#include "qmcoreentities_export.h"

namespace platform {
class PersistentStoreCoordinator;
}

class QMCOREENTITIES_TESTING_EXPORT QMPhotoDataFixer {
public:
    // On a new private context of the shared store stack (nothing without
    // one); returns when the work is done.
    static void fixPhotosWithMissingData();
    // The same on a new private context of `coordinator`.
    static void fixPhotosWithMissingData(platform::PersistentStoreCoordinator& coordinator);
};
