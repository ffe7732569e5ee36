#pragma once
// Whole-file writes that either replace the target completely or leave it as
// it was, even when the process dies or the machine loses power midway.
//
// The data goes to a fresh temporary file in the target's directory (named
// "." + the target's name + a unique suffix, created exclusively), is synced
// to disk, and is then renamed over the target; finally the directory is
// synced so the rename itself is durable. Readers therefore see either the
// old or the new content, never a mixture.

#include "platform_foundation_export.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/types.h>

namespace platform {

class PLATFORM_FOUNDATION_EXPORT AtomicFile {
public:
    // Replaces the content of `path` with `data`; the file ends up with
    // exactly the permission bits `permissions` (the umask does not apply).
    // On failure the temporary file is removed and the old target is left
    // untouched; the error is of QMPOSIXErrorDomain with errno as code and
    // `path` under QMFilePathErrorKey.
    // One exception: when syncing the directory fails after the rename, the
    // new content is in place but the error is still reported, since the
    // replacement may not survive a power loss.
    static QMStatus write(const QString& path, const QByteArray& data, mode_t permissions = 0644);

    // Replaces the content of `path` with that of the file `sourcePath`,
    // read in blocks (never whole into memory), in the same safe way as
    // write(). A source that cannot be opened or read fails with its own
    // path under QMFilePathErrorKey.
    static QMStatus copy(const QString& sourcePath, const QString& path, mode_t permissions = 0644);

    // The whole content of `path`; errors as for write().
    static QMResult<QByteArray> read(const QString& path);

    // For a file written in pieces over time (an export): a new, empty
    // temporary file beside `path` (owner-only, named as write() names its
    // own), to be filled by the caller and then given to commit(). Until
    // then `path` stays as it was, whatever happens to the process.
    static QMResult<QString> createTemporary(const QString& path);
    // Syncs the complete `temporaryPath` (made by createTemporary for
    // `path`), gives it exactly `permissions` and renames it over `path`, as
    // write() does. On failure the temporary file is removed and `path` is
    // left untouched; errors as for write().
    static QMStatus commit(const QString& temporaryPath, const QString& path, mode_t permissions = 0644);
    // The permission bits of the file at `path` when there is one, else
    // `otherwise`: a file written again over keeps the mode its owner gave it.
    static mode_t permissionsToKeep(const QString& path, mode_t otherwise);

    // Points where tests interrupt a write. Not for production use.
    struct Hooks {
        // Called once the temporary file holds the complete, synced data and
        // before it is renamed over the target. Returning a non-zero errno
        // value makes the write fail with it, as if renaming had failed.
        std::function<int(const QString& temporaryPath)> beforeRename;
    };
    // Installs `hooks` for all later writes in this process; pass {} to clear.
    static void setHooks(Hooks hooks);
};

} // namespace platform
