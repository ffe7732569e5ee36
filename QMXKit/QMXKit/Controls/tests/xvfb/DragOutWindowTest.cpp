// A photo dragged out of a window of ours onto another program's window
// with the real pointer (xdotool): the other program gets a copy named as
// promised, never the stored file's path. Screenshot in docs/screenshots/media/.

#include "QMXKit/Controls/QMXImageViews.h"
#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/DataModel/tests/KitDataModelTestSupport.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/foundation/Files/TemporaryFiles.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace {

// Saves a generated single-colour JPEG as a photo attachment, shows it in a window and has it
// dragged onto a second program. Two child processes take part: the receiver, which prints what
// was dropped on it, and xdotool, which moves the pointer. The receiver has to report that it is
// ready before the pointer starts, or the drop could come too early. Its one output line gives a
// path and a size, which are then compared with the stored file.
QByteArray jpegOf(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

} // namespace

TEST(DragOutWindow, a_photo_dragged_onto_another_program_arrives_as_a_private_copy)
{
    QM_REQUIRE_XVFB();
    kittest::skipKitDataModelBackgroundWork();
    ASSERT_TRUE(QMXDataModel::prepDataModelWithCreateIfNeeded(true).ok());
    QMManagedObjectContext& context = QMDataModel::sharedDataModel()->mainContext();
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    entry->setJournal(QMJournal::defaultJournalInContext(context));
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
    const QByteArray jpeg = jpegOf(QSize(240, 160), QColor(0xe3, 0x8b, 0x4f));
    ASSERT_TRUE(photo->importPhotoData(jpeg, true).ok());
    entry->addAttachmentsObject(photo);
    ASSERT_TRUE(context.save().ok());
    const QString stored = photo->dataURL().toLocalFile();
    ASSERT_TRUE(QFile::exists(stored));
    const qint64 storedSize = QFileInfo(stored).size();

    {
        // The inner block destroys the window and both process objects before the data model is
        // released at the end.
        platform::Window window;
        window.setWindowTitle(QStringLiteral("Photo"));
        auto* view = new ScaleAspectFillImageView;
        view->setImage(QImage::fromData(jpeg));
        view->setRadius(8);
        view->setDraggableFileURL(photo->dataURL());
        view->setDraggedFileName(QStringLiteral("Harbour"));
        view->setAccessibleName(QStringLiteral("Photo"));
        window.setCentralWidget(view);
        window.setGeometry(60, 60, 320, 240);
        ASSERT_TRUE(showAndActivate(&window));

        const QPoint dropAt(700, 120);
        QProcess receiver;
        receiver.start(
            QStringLiteral(QM_DROP_FILES_PROGRAM), { QString::number(dropAt.x()), QString::number(dropAt.y()) });
        ASSERT_TRUE(receiver.waitForStarted());
        // Also stops waiting when the receiver has ended, so a failed start shows up in the next
        // assertion at once and not after 15 seconds.
        ASSERT_TRUE(waitUntil([&] { return receiver.canReadLine() || receiver.state() != QProcess::Running; }, 15000));
        ASSERT_EQ(receiver.readLine().trimmed(), QByteArray("ready"));
        const Screenshot shot = saveScreenshot(
            grabScreenImage(QRect(40, 40, 860, 300)), QStringLiteral("media"), QStringLiteral("drag-out-windows"));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

        // The pointer runs on its own while this process runs the drag.
        const QPoint from = view->mapToGlobal(view->rect().center());
        // 80 pixels right of and below the position given to the receiver, which makes (780, 200).
        const QPoint to = dropAt + QPoint(80, 80);
        QStringList moves { QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(from.x()),
            QString::number(from.y()), QStringLiteral("mousedown"), QStringLiteral("1") };
        // The pointer moves in small steps with the button held down. From (220, 180), for
        // example, the first of the twelve stops is (267, 182) and the last is the target itself.
        for (int step = 1; step <= 12; ++step) {
            const QPoint at = from + (to - from) * step / 12;
            moves << QStringLiteral("sleep") << QStringLiteral("0.08") << QStringLiteral("mousemove")
                  << QString::number(at.x()) << QString::number(at.y());
        }
        // The pause leaves time for the last move to be handled before the button is released.
        moves << QStringLiteral("sleep") << QStringLiteral("0.4") << QStringLiteral("mouseup") << QStringLiteral("1");
        QProcess pointer;
        pointer.start(QStringLiteral("xdotool"), moves);
        ASSERT_TRUE(pointer.waitForStarted());
        // Waits for the receiver and not for xdotool, because the file may still be on its way
        // after the button is released.
        ASSERT_TRUE(waitUntil([&] { return receiver.state() != QProcess::Running; }, 30000));
        EXPECT_EQ(receiver.exitCode(), 0) << receiver.readAllStandardError().toStdString();
        pointer.waitForFinished(5000);
        const QList<QByteArray> lines = receiver.readAllStandardOutput().trimmed().split('\n');
        ASSERT_EQ(lines.size(), 1) << "one file";
        const QByteArray line = lines.first();
        ASSERT_TRUE(line.startsWith("file ")) << line.toStdString();
        // The line is cut at its last space, so a path with spaces stays whole: in "file /tmp/a
        // b.jpg 512" the last space is at 17, the path is the 12 characters from 5, and the size
        // follows from 18.
        const qsizetype sizeAt = line.lastIndexOf(' ');
        const QString path = QString::fromLocal8Bit(line.mid(5, sizeAt - 5));
        EXPECT_EQ(line.mid(sizeAt + 1).toLongLong(), storedSize);
        EXPECT_NE(path, stored);
        EXPECT_FALSE(path.startsWith(QFileInfo(stored).absolutePath()))
            << "never a path into the store: " << path.toStdString();
        EXPECT_TRUE(path.startsWith(*platform::TemporaryFiles::root() + QLatin1Char('/'))) << path.toStdString();
        // The name given to the view has no extension; the copy is expected to take it from the
        // stored file.
        EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Harbour.") + QFileInfo(stored).suffix());
        QFile copy(path);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        QFile original(stored);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        // An equal size does not prove an equal file, so the bytes are compared as well.
        EXPECT_EQ(copy.readAll(), original.readAll());
        window.close();
    }
    EXPECT_TRUE(QFile::exists(stored)) << "the stored file stays where it was";
    kittest::releaseKitDataModel();
}
