#pragma once
// A private temporary directory per user, and files and folders made in it
// with exclusive creation only.
//
// The root is "$TMPDIR/quillmark-<uid>" ($TMPDIR when set to an absolute
// path, else /tmp). Shared temporary directories are writable by everyone,
// so the root is trusted only when it is a real directory (not a symbolic
// link) owned by this user with mode 0700; anything else is an error, and
// there is no fallback to another, guessable name.

#include "platform_foundation_export.h"
#include "platform/foundation/QMError.h"

#include <QString>

namespace platform {

// A newly created temporary file: its path and an open read-write
// descriptor. The descriptor is closed with the object; the file itself stays
// until someone removes it.
class PLATFORM_FOUNDATION_EXPORT TemporaryFile {
public:
    TemporaryFile() = default;
    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&& other) noexcept;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    const QString& path() const { return m_path; }
    // The open descriptor, or -1 once closed or taken.
    int fd() const { return m_fd; }
    // Hands the descriptor to the caller, who must close it.
    int takeFd();
    void close();
    // Closes the descriptor and deletes the file.
    QMStatus remove();

private:
    friend class TemporaryFiles;
    TemporaryFile(QString path, int fd)
        : m_path(std::move(path))
        , m_fd(fd)
    {
    }

    QString m_path;
    int m_fd = -1;
};

class PLATFORM_FOUNDATION_EXPORT TemporaryFiles {
public:
    // The private root, created (mode 0700) when missing. Fails when the
    // existing root is not a directory, is a symbolic link, belongs to
    // another user or has a mode other than 0700.
    static QMResult<QString> root();

    // A new file in the root, mode 0600, whose name is `pattern` with its
    // last "XXXXXX" replaced by unique characters ("Quillmark_XXXXXX.tmp").
    static QMResult<TemporaryFile> createFile(const QString& pattern);

    // A new directory in the root, mode 0700; `pattern` must end with
    // "XXXXXX" ("quillmarkdir.XXXXXX").
    static QMResult<QString> createDirectory(const QString& pattern);

    // Rejected patterns (QMPOSIXErrorDomain EINVAL): without "XXXXXX",
    // containing "/" or "..", or containing a NUL character.
};

} // namespace platform
