#pragma once
// File helpers used by tests of more than one folder. Kept here once: test
// files compiled together would otherwise define the same helper twice.

#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace filestest {

// The permission bits (rwx for user, group, others) of `path`; 0 when it cannot be read.
inline mode_t permissions(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

} // namespace filestest
