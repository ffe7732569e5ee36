#pragma once
// Where a PDF context's bytes go, and one open document on it.
//
// A QMPDFDataConsumer names the destination: a file, a byte buffer, a paged
// device of the caller's (a printer: the pages reach it as they are drawn,
// text and vector drawing kept), or the process-wide discarding consumer of
// probe contexts. A QMPDFDocument writes pages through a QPainter in points
// with the origin at the page's top left (a QPdfWriter at 72 dots per inch,
// the caller's device at 72 dots per inch too, or a discarding device for
// the discarding consumer). A closed document carries no document
// information (the writer's own entries are taken out when it closes). A
// file destination is drawn into a temporary file beside it, which replaces
// the file only when the document closes complete: an earlier file there
// stays whole until then, even when the process ends midway.
//
// Thread: the main thread.

#include "qmcoreservices_export.h"
#include "platform/foundation/QMError.h"
#include <QByteArray>
#include <QPainter>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QIODevice;
class QPagedPaintDevice;
class QPdfWriter;
class QMDiscardingPaintDevice;

class QMCORESERVICES_EXPORT QMPDFDataConsumer {
public:
    static std::shared_ptr<QMPDFDataConsumer> toFile(const QString& path);
    // Each document replaces the buffer's contents.
    static std::shared_ptr<QMPDFDataConsumer> toData(std::shared_ptr<QByteArray> data);
    // Pages drawn onto `device`, set to 72 dots per inch (points are its
    // units, fonts included), which must outlive the document; the device
    // keeps its own paper and margins.
    static std::shared_ptr<QMPDFDataConsumer> toPagedDevice(QPagedPaintDevice* device);
    // One consumer for the whole process that keeps nothing.
    static std::shared_ptr<QMPDFDataConsumer> discarding();

    bool isDiscarding() const { return m_kind == Kind::discarding; }
    const QString& path() const { return m_path; }

private:
    friend class QMPDFDocument;
    enum class Kind { file, data, device, discarding };
    QMPDFDataConsumer(Kind kind, QString path, std::shared_ptr<QByteArray> data, QPagedPaintDevice* device = nullptr)
        : m_kind(kind)
        , m_path(std::move(path))
        , m_data(std::move(data))
        , m_device(device)
    {
    }

    Kind m_kind;
    QString m_path;
    std::shared_ptr<QByteArray> m_data;
    QPagedPaintDevice* m_device;
};

class QMCORESERVICES_EXPORT QMPDFDocument {
public:
    // None when the consumer's destination cannot be opened.
    static std::unique_ptr<QMPDFDocument> open(const std::shared_ptr<QMPDFDataConsumer>& consumer);
    ~QMPDFDocument();
    QMPDFDocument(const QMPDFDocument&) = delete;
    QMPDFDocument& operator=(const QMPDFDocument&) = delete;

    // The painter of the pages; active only while a page is open.
    QPainter& painter() { return m_painter; }
    // Begins a page of `size` points; false when the painter cannot start.
    bool beginPage(const QSizeF& size);
    // Pages end when the next begins or the document closes.
    void endPage() { m_pageOpen = false; }
    bool isPageOpen() const { return m_pageOpen; }
    int pagesBegun() const { return m_pagesBegun; }

    // Writes the rest of the document (a document without pages too); false
    // when the destination could not be written.
    bool close();
    // Why close() could not write a file destination, when the system said
    // (a full disk above all).
    const std::optional<QMError>& closeError() const { return m_closeError; }

private:
    QMPDFDocument() = default;

    std::shared_ptr<QMPDFDataConsumer> m_consumer;
    std::unique_ptr<QIODevice> m_device;
    // The file beside a file destination that the document is drawn into.
    std::optional<QString> m_temporaryPath;
    std::unique_ptr<QPdfWriter> m_writer;
    // The caller's device, in place of the writer.
    QPagedPaintDevice* m_pagedDevice = nullptr;
    std::unique_ptr<QMDiscardingPaintDevice> m_discard;
    QPainter m_painter;
    bool m_pageOpen = false;
    int m_pagesBegun = 0;
    bool m_closed = false;
    std::optional<QMError> m_closeError;
};
