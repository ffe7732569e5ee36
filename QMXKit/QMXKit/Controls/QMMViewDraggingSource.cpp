// Dragging a file or file data out to another program as a private temporary copy, never a store
// path.
#include "QMXKit/Controls/QMMViewDraggingSource.h"

#include "platform/foundation/Files/TemporaryFiles.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/Pasteboard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPixmap>
#include <QWidget>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int dragImageSide = 80;

// The folders of the copies handed out, removed when the program quits: a
// receiver may read its copy any time after the drop.
void rememberCopyFolder(const QString& folder)
{
    static QMutex mutex;
    static QStringList folders;
    static bool cleanupInstalled = false;
    QMutexLocker lock(&mutex);
    folders.append(folder);
    if (!cleanupInstalled && QCoreApplication::instance()) {
        cleanupInstalled = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
            QMutexLocker inner(&mutex);
            for (const QString& each : std::as_const(folders))
                QDir(each).removeRecursively();
            folders.clear();
        });
    }
}

QMError errorFromErrno(int error, const QString& path)
{
    return QMError::fromErrno(error, path);
}

} // namespace

QMMViewDraggingSource::QMMViewDraggingSource(QObject* parent)
    : QObject(parent)
{
}

void QMMViewDraggingSource::setDraggableFileURL(const std::optional<QUrl>& url)
{
    if (url == m_fileURL)
        return;
    m_fileURL = url;
    emit draggableFileURLChanged();
    if (url && m_fileData) {
        m_fileData.reset();
        emit draggableFileDataChanged();
    }
}

void QMMViewDraggingSource::setDraggableFileData(const std::optional<QByteArray>& data)
{
    if (data == m_fileData)
        return;
    m_fileData = data;
    emit draggableFileDataChanged();
    if (data && m_fileURL) {
        m_fileURL.reset();
        emit draggableFileURLChanged();
    }
}

QString QMMViewDraggingSource::fileName() const
{
    const QString base = m_fileName.value_or(QStringLiteral("Journal Image"));
    QString extension;
    if (m_fileURL)
        extension = QFileInfo(m_fileURL->path()).suffix();
    if (extension.isEmpty())
        extension = QStringLiteral("jpg");
    return base + QLatin1Char('.') + extension;
}

Qt::DropActions QMMViewDraggingSource::sourceOperationMask(bool outsideApplication) const
{
    return outsideApplication && (m_fileURL || m_fileData) ? Qt::CopyAction : Qt::IgnoreAction;
}

void QMMViewDraggingSource::writePromise(const QUrl& destination, Completion completion)
{
    const QString target = destination.toLocalFile();
    std::optional<QMError> error;
    if (m_fileURL) {
        // QFile::copy never replaces an existing file.
        QFile source(m_fileURL->toLocalFile());
        if (QFileInfo::exists(target))
            error = errorFromErrno(EEXIST, target);
        else if (!source.copy(target))
            error = QMError::withDescription(QMMViewDraggingSourceErrorDomain, QMMViewDraggingSourceCopyFailedError,
                QStringLiteral("The file could not be copied: %1").arg(source.errorString()));
    } else if (m_fileData) {
        const QByteArray path = QFile::encodeName(target);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = errorFromErrno(errno, target);
        } else {
            qsizetype written = 0;
            while (written < m_fileData->size()) {
                const ssize_t n = ::write(fd, m_fileData->constData() + written, size_t(m_fileData->size() - written));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    error = errorFromErrno(errno, target);
                    break;
                }
                written += n;
            }
            if (::close(fd) != 0 && !error)
                error = errorFromErrno(errno, target);
        }
    }
    if (completion)
        completion(error);
}

QMResult<QUrl> QMMViewDraggingSource::makePrivateCopy()
{
    const QMResult<QString> folder = platform::TemporaryFiles::createDirectory(QStringLiteral("drag.XXXXXX"));
    if (!folder)
        return folder.error();
    rememberCopyFolder(*folder);
    const QUrl copy = QUrl::fromLocalFile(QDir(*folder).filePath(fileName()));
    std::optional<QMError> failure;
    writePromise(copy, [&](const std::optional<QMError>& error) { failure = error; });
    if (failure)
        return *failure;
    return copy;
}

Qt::DropAction QMMViewDraggingSource::startDragFromView(QWidget* view, QPoint location)
{
    if (!view || (!m_fileURL && !m_fileData))
        return Qt::IgnoreAction;
    const QMResult<QUrl> copy = makePrivateCopy();
    if (!copy)
        return Qt::IgnoreAction;
    QPixmap picture;
    QPoint hotSpot;
    if (!m_thumbnail.isNull()) {
        const qreal ratio = view->devicePixelRatioF();
        picture = QPixmap::fromImage(m_thumbnail
                                         .scaled(QSize(dragImageSide, dragImageSide) * ratio,
                                             Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                                         .copy(QRect(QPoint(0, 0), QSize(dragImageSide, dragImageSide) * ratio)));
        picture.setDevicePixelRatio(ratio);
        hotSpot = QPoint(dragImageSide / 2, dragImageSide / 2);
    }
    Q_UNUSED(location); // Qt places the picture by its hot spot under the pointer.
    platform::DragOperationMasks masks;
    masks.withinApplication = sourceOperationMask(false);
    masks.outsideApplication = sourceOperationMask(true);
    return platform::DraggingSession::begin(view, { platform::PasteboardItem::forURL(*copy) }, picture, hotSpot, masks);
}
