#pragma once
// The permission bits of a file, for tests that check what a write leaves
// readable by whom.

#include <QString>

#include <sys/types.h>

namespace testsupport {

// The file's mode bits (07777), or 0 when it does not exist.
mode_t filePermissions(const QString& path);

} // namespace testsupport
