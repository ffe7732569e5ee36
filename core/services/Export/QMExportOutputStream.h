#pragma once
// The output stream of one export file: opened before its first entry,
// written to in pieces, closed at the end. A failed write leaves the stream
// in the error state with its error, so the exporter can tell an incomplete
// file from a finished one.

#include "qmcoreservices_export.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>
#include <optional>

class QMCORESERVICES_EXPORT QMExportOutputStream {
public:
    enum class Status { notOpen, open, closed, error };

    virtual ~QMExportOutputStream() = default;

    Status status() const { return m_status; }
    // The failure that put the stream in the error state.
    const std::optional<QMError>& streamError() const { return m_error; }

    // notOpen -> open; a failure -> error.
    void open();
    // Writes all of `bytes` or fails (error state); nothing once the stream
    // is not open. Returns whether every byte was accepted.
    bool write(const QByteArray& bytes);
    // open -> closed; a stream in the error state stays so.
    void close();

protected:
    virtual QMStatus openDevice() = 0;
    // The number of bytes accepted, or a failure.
    virtual QMResult<qint64> writeDevice(const QByteArray& bytes) = 0;
    virtual QMStatus closeDevice() = 0;

private:
    void fail(const QMError& error);

    Status m_status = Status::notOpen;
    std::optional<QMError> m_error;
};

// Appends to the file at a path (which the exporter has just created).
class QMCORESERVICES_EXPORT QMExportFileOutputStream : public QMExportOutputStream {
public:
    explicit QMExportFileOutputStream(const QString& path);
    const QString& path() const { return m_path; }

protected:
    QMStatus openDevice() override;
    QMResult<qint64> writeDevice(const QByteArray& bytes) override;
    QMStatus closeDevice() override;

private:
    QString m_path;
    QFile m_file;
};
