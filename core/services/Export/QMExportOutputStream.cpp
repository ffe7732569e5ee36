// Export output streams: opening, writing in pieces, closing, and the error state a failed write
// leaves.
#include "core/services/Export/QMExportOutputStream.h"

#include <cerrno>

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
    while (done < bytes.size()) {
        const QMResult<qint64> accepted = writeDevice(bytes.mid(done));
        if (!accepted) {
            fail(accepted.error());
            return false;
        }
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

QMResult<qint64> QMExportFileOutputStream::writeDevice(const QByteArray& bytes)
{
    const qint64 written = m_file.write(bytes);
    if (written < 0)
        return QMError::withDescription(QMCocoaErrorDomain, QMFileWriteUnknownError, m_file.errorString());
    return written;
}

QMStatus QMExportFileOutputStream::closeDevice()
{
    if (!m_file.isOpen())
        return {};
    const bool flushed = m_file.flush();
    const QString reason = m_file.errorString();
    m_file.close();
    if (!flushed)
        return QMError::withDescription(QMCocoaErrorDomain, QMFileWriteUnknownError, reason);
    return {};
}
