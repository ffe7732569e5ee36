#pragma once
// Giving a store file's free pages back to the file system after a large
// deletion. Only a file made with incremental auto-vacuum can (new stores
// are, see PersistentStore::openWriter); any other keeps its free pages for
// its next writes, as SQLite does.

#include "platform/foundation/QMError.h"

#include <functional>

namespace platform {

class StoreConnection;

// When free pages are more than a tenth of the file: returns them in steps,
// each its own write transaction under the connection's lock, asking
// `continueAfterStep` (when set) after each; false stops there. Does
// nothing on a file without incremental auto-vacuum.
QMStatus reclaimFreePages(StoreConnection& writer, const std::function<bool()>& continueAfterStep = {});

} // namespace platform
