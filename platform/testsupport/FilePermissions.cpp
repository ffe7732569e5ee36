// Reading a file's permission bits for tests.
#include "platform/testsupport/FilePermissions.h"

#include <QFile>

#include <sys/stat.h>

namespace testsupport {

mode_t filePermissions(const QString& path)
{
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

} // namespace testsupport
