#pragma once
// The shared container directory that every process of the system opens.
//
// Root: $QUILLMARK_HOME when set and non-empty (tests and benchmarks point it
// at a temporary directory), else $XDG_DATA_HOME/quillmark, else
// ~/.local/share/quillmark. Layout below the root:
//
//   <root>/Group Containers/<group id>/          shared by all processes of a group
//   <root>/Containers/<bundle id>/Data/          one process's home
//       Library/Application Support/
//       Library/Preferences/
//       Documents/
//   <root>/Preferences/                          defaults suites, shared by all processes
//
// What can be made again (a process's Caches folder) lives apart from the
// store, under the cache root: $XDG_CACHE_HOME/quillmark, else
// ~/.cache/quillmark; logs under the state root: $XDG_STATE_HOME/quillmark,
// else ~/.local/state/quillmark. With $QUILLMARK_HOME set both are inside it
// (".cache" and ".state"), so a test's files stay in one place. A process's
// Caches folder is "<cache root>/<bundle id>"; one left in the container by
// an earlier version moves there at its first use, nothing lost.
//
// Every call returns an absolute, clean path. With `createIfMissing` the
// directory and any missing parents are created with mode 0700 (existing
// directories keep their mode); without it the path is only computed.

#include "platform_foundation_export.h"
#include "platform/foundation/QMError.h"

#include <QString>

namespace platform {

inline const QString kContainerEnvironmentVariable = QStringLiteral("QUILLMARK_HOME");

enum class ProcessDirectory { ApplicationSupport, Caches, Documents, Preferences, Home };

class PLATFORM_FOUNDATION_EXPORT Container {
public:
    static QMResult<QString> root(bool createIfMissing = true);

    // Stand-in for the application-group container. `groupIdentifier` must be
    // a single path component: empty, ".", or anything containing "/" or ".."
    // is rejected with QMPOSIXErrorDomain EINVAL.
    static QMResult<QString> groupContainerPath(const QString& groupIdentifier, bool createIfMissing = true);

    // A directory of the process known by `bundleIdentifier` (validated like
    // a group identifier).
    static QMResult<QString> processDirectory(
        const QString& bundleIdentifier, ProcessDirectory kind, bool createIfMissing = true);

    static QMResult<QString> preferencesDirectory(bool createIfMissing = true);

    // The roots of rebuildable caches and of logs (see above).
    static QMResult<QString> cacheRoot(bool createIfMissing = true);
    static QMResult<QString> stateRoot(bool createIfMissing = true);

    // The name of the variable that overrides the root.
    static QString environmentVariable() { return kContainerEnvironmentVariable; }
};

} // namespace platform
