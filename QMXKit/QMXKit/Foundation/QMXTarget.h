#pragma once
// Which kind of process the kit runs in, told from the running executable's
// path (read afresh at every call from /proc/self/exe, so it names the real
// program even when started through a link): the panel helper, the share
// or the Safari extension, any other process, or unknown without a path.
//
// A path names a kind when it holds that kind's bundle key ("quillmark
// agent", "Quillmark Share Extension", "Quillmark Safari Extension", case
// sensitive) anywhere, or when its last component is the installed program
// of that kind ("QuillmarkAgent", "Quillmark_Share_Extension",
// "Quillmark_Safari_Extension"), which is how the programs sit in bin/.

#include "qmxkit_export.h"
#include <QString>

enum class QMXTarget { agent, share, safari, mac, unknown };

namespace QMXTargets {
QMXKIT_TESTING_EXPORT QMXTarget current();
// The rule on a given path; an empty path is unknown.
QMXKIT_TESTING_EXPORT QMXTarget forExecutablePath(const QString& path);
// The target of /proc/self/exe; empty when it cannot be read.
QMXKIT_TESTING_EXPORT QString executablePath();
} // namespace QMXTargets
