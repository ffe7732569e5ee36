#pragma once
// Moving a folder of the system to a new place once, losing nothing: every
// entry of `from` that `to` lacks moves over (a rename, or a copy and then
// removal across file systems); an entry `to` already has stays behind in
// `from`, which is removed only once it is empty. Nothing happens when `from`
// does not exist, so the call is cheap once the move is done.

#include "platform_foundation_export.h"
#include "platform/foundation/QMError.h"

#include <QString>

namespace platform {

// `to`'s missing parents are made with mode 0700.
PLATFORM_FOUNDATION_EXPORT QMStatus moveFolderContents(const QString& from, const QString& to);

} // namespace platform
