#pragma once
// Which kind of process the kit runs in, told from the running executable's
// path (read afresh at every call): the menu-bar helper, the share or the
// Safari extension, any other process, or unknown without a path.

#include <QString>

enum class QMXTarget { agent, share, safari, mac, unknown };

namespace QMXTargets {
QMXTarget current();
// The rule on a given path; an empty path is unknown.
QMXTarget forExecutablePath(const QString& path);
} // namespace QMXTargets
