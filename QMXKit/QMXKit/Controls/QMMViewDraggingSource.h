#pragma once
// Drags a file, or a block of file data, out of a view into another
// program. The receiver gets a private copy (text/uri-list of a file in a
// folder of the private temporary root, named as promised), never a path
// into the store; inside this program the drag drops nowhere.
//
// The file URL and the data exclude each other: setting one clears the
// other (its changed signal tells so). The promised name is
// `draggedFileName` ("Journal Image" when absent), a dot and the URL's
// extension ("jpg" without a URL or extension).
//
// Main thread only; writePromise may run on any thread.

#include "qmxkit_export.h"
#include "platform/foundation/QMError.h"
#include "platform/ui/FilePromise.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QUrl>

#include <optional>

class QWidget;

// A promised file that could not be copied for the receiver.
enum QMMViewDraggingSourceErrorCode : int;
inline const QMErrorDomainOf<QMMViewDraggingSourceErrorCode> QMMViewDraggingSourceErrorDomain
    = QStringLiteral("QMMViewDraggingSource");
enum QMMViewDraggingSourceErrorCode : int {
    QMMViewDraggingSourceCopyFailedError = 1,
};

class QMXKIT_TESTING_EXPORT QMMViewDraggingSource : public QObject, public platform::FilePromiseProvider {
    Q_OBJECT
public:
    explicit QMMViewDraggingSource(QObject* parent = nullptr);

    std::optional<QUrl> draggableFileURL() const { return m_fileURL; }
    void setDraggableFileURL(const std::optional<QUrl>& url);
    std::optional<QByteArray> draggableFileData() const { return m_fileData; }
    void setDraggableFileData(const std::optional<QByteArray>& data);
    std::optional<QString> draggedFileName() const { return m_fileName; }
    void setDraggedFileName(const std::optional<QString>& name) { m_fileName = name; }
    // The picture under the pointer: an 80 × 80 square centred on it.
    QImage draggableImageThumbnail() const { return m_thumbnail; }
    void setDraggableImageThumbnail(const QImage& image) { m_thumbnail = image; }

    // Drags from `view`, the pointer at `location` (view coordinates);
    // nothing without a URL or data. Blocks until the drop or cancel, as
    // Qt drags do, and answers what the drop did.
    Qt::DropAction startDragFromView(QWidget* view, QPoint location);

    // Copy outside this program when there is something to hand over; no
    // operation inside it.
    Qt::DropActions sourceOperationMask(bool outsideApplication) const;

    // ---- platform::FilePromiseProvider ----
    QString fileType() const override { return QStringLiteral("public.jpeg"); }
    QString fileName() const override;
    // Copies the file, or writes the data without replacing an existing
    // file; the completion gets the error, or none.
    void writePromise(const QUrl& destination, Completion completion) override;

    // The private copy a drag hands over: the promise written into a new
    // folder of the private temporary root (removed when the program quits).
    QMResult<QUrl> makePrivateCopy();

signals:
    void draggableFileURLChanged();
    void draggableFileDataChanged();

private:
    std::optional<QUrl> m_fileURL;
    std::optional<QByteArray> m_fileData;
    std::optional<QString> m_fileName;
    QImage m_thumbnail;
};
