#pragma once
// Where a process of the system puts a local socket another process of the
// same user finds: "<runtime>/quillmark/<purpose>-<key hash>.socket".
//
// The runtime folder is $XDG_RUNTIME_DIR when it is set, absolute and a
// directory of this user that no one else may enter; else (or when the
// path would not fit a socket address, 107 bytes) a folder
// "quillmark-<uid>" in the system's temporary folder, made 0700 and used
// only while it is this user's own real folder (no link) of mode 0700.
// The key (a container's folder, say) goes in as a hash, so the path stays
// short whatever the home folder's length, and two containers of one
// session never meet on one socket.

#include "platform_foundation_export.h"
#include "platform/foundation/QMError.h"

#include <QString>

namespace platform {

class PLATFORM_FOUNDATION_EXPORT RuntimeSocket {
public:
    // The socket's path; the folder is made when missing. An error when no
    // safe folder can be had.
    static QMResult<QString> path(const QString& purpose, const QString& key);

    // The most bytes a socket's path may have (sun_path less its NUL).
    static constexpr int maximumPathLength = 107;
};

} // namespace platform
