// Export output streams: opening, writing in pieces, closing, and the error state a failed write
// leaves.
#include "core/services/Export/QMExportOutputStream.h"

#include <cerrno>

// Takes an export stream from notOpen through open to closed; a failure in either of the first two
// states leads to error, which is final. The base class keeps the state and the error and calls
// the three device methods, which the file class implements over a QFile.
void QMExportOutputStream::open()
{
    if (m_status != Status::notOpen)
        return;
    const QMStatus opened = openDevice();
    if (!opened) {
        fail(opened.error());
        return;
    }
    m_status = Status::open;
}

bool QMExportOutputStream::write(const QByteArray& bytes)
{
    if (m_status != Status::open)
        return false;
    qsizetype done = 0;
    // A device may accept less than it is offered: of 10 bytes it takes 4, and the next call
    // offers the other 6.
    while (done < bytes.size()) {
        const QMResult<qint64> accepted = writeDevice(bytes.mid(done));
        if (!accepted) {
            fail(accepted.error());
            return false;
        }
        // Accepting nothing would repeat this loop without end, so it counts as an I/O error.
        if (*accepted <= 0) {
            fail(QMError::fromErrno(EIO));
            return false;
        }
        done += qsizetype(*accepted);
    }
    return true;
}

void QMExportOutputStream::close()
{
    if (m_status != Status::open)
        return;
    const QMStatus closed = closeDevice();
    if (!closed) {
        fail(closed.error());
        return;
    }
    m_status = Status::closed;
}

void QMExportOutputStream::fail(const QMError& error)
{
    m_status = Status::error;
    // The error of the step that failed is the one reported; a failure of the close below is
    // ignored.
    if (!m_error)
        m_error = error;
    (void)closeDevice();
}

QMExportFileOutputStream::QMExportFileOutputStream(const QString& path)
    : m_path(path)
    , m_file(path)
{
}

QMStatus QMExportFileOutputStream::openDevice()
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        return QMError::withDescription(QMCocoaErrorDomain, QMFileWriteUnknownError, m_file.errorString());
    return {};
}

namespace {

// A full disk keeps the system's reason and the file, so that it is told as
// such; anything else is the file's own words.
QMError writeError(int systemCode, const QString& path, const QString& reason)
{
    if (systemCode == ENOSPC || systemCode == EDQUOT)
        return QMError::fromErrno(systemCode, path);
    return QMError::withDescription(QMCocoaErrorDomain, QMFileWriteUnknownError, reason);
}

} // namespace

QMResult<qint64> QMExportFileOutputStream::writeDevice(const QByteArray& bytes)
{
    // Cleared first, so that a failure that sets no errno is not taken for an earlier full disk.
    errno = 0;
    const qint64 written = m_file.write(bytes);
    if (written < 0)
        return writeError(errno, m_path, m_file.errorString());
    return written;
}

QMStatus QMExportFileOutputStream::closeDevice()
{
    // fail() closes the device again after a failed close, or after a failed open, so a file that
    // is not open is no error.
    if (!m_file.isOpen())
        return {};
    errno = 0;
    // QFile buffers what it is given, so a full disk may show only at this flush. Its code and
    // text are saved before close() can change them.
    const bool flushed = m_file.flush();
    const int systemCode = errno;
    const QString reason = m_file.errorString();
    m_file.close();
    if (!flushed)
        return writeError(systemCode, m_path, reason);
    return {};
}
