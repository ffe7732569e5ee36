// A JPEG pasted into an entry, through the text view's Paste with the edit
// controller as its host: once the photo is shown the editor comes to rest,
// neither resizing its viewport nor moving the photo's view again, while
// it is still being edited and when the entry is shown anew.

#include "QMXKit/EditController/tests/EditControllerTestSupport.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"

#include "platform/ui/Pasteboard.h"

#include <QAbstractScrollArea>
#include <QBuffer>
#include <QEvent>
#include <QImage>

#include <gtest/gtest.h>

using editcontrollertest::ControllerWindow;

namespace pasted_photo_test {

// Counts the geometry changes of the widgets it watches.
class GeometryCounter : public QObject {
public:
    void watch(QWidget* widget)
    {
        if (widget)
            widget->installEventFilter(this);
    }
    int changes = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            ++changes;
        return QObject::eventFilter(watched, event);
    }
};

QByteArray cameraJPEG()
{
    // Wider than the editor: drawn at the editor's width.
    QImage image(1600, 1200, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG"));
    return jpeg;
}

// Lets `turns` rounds of the event loop run and answers how many geometry
// changes of the editor's viewport and its media views they
// brought.
int changesOver(ControllerWindow& w, int turns)
{
    GeometryCounter counter;
    counter.watch(w.textView().viewport());
    for (QWidget* child : w.textView().documentSurface()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        counter.watch(child);
    for (int turn = 0; turn < turns; ++turn)
        ControllerWindow::settle();
    return counter.changes;
}

} // namespace pasted_photo_test

using namespace pasted_photo_test;

// The picture is drawn at the editor's width, so the document's height
// follows the width: at some window heights it needs the scroll bar at the
// full width and not at the width the bar leaves. Every height is tried.
TEST(QMXEntryEditViewControllerPastedPhoto, the_editor_comes_to_rest_at_every_window_height_once_a_pasted_jpeg_shows)
{
    ControllerWindow w(QStringLiteral("Photo paste\nbelow is the picture\n"));
    platform::PasteboardItem item;
    item.setData(cameraJPEG(), UTTypeJPEG);
    platform::Pasteboard& clipboard = platform::Pasteboard::general();
    clipboard.clearContents();
    clipboard.writeItems({ item });
    ASSERT_TRUE(w.textView().validateUserInterfaceItem(QStringLiteral("paste:")));
    w.textView().doCommandBySelector(QStringLiteral("paste:"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.entry->photos().size() == 1; })) << "the paste made no photo";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.editor().layoutManager().activeMomentHandlers().empty(); }))
        << "the photo is not shown";
    ASSERT_TRUE(w.store.mainContext().save().ok());
    clipboard.clearContents();

    for (const bool anew : { false, true }) {
        SCOPED_TRACE(anew ? "the entry shown anew, as after a restart" : "while editing");
        QStringList restless; // window heights at which the editor kept changing
        for (int height = 300; height <= 900; height += 4) {
            w.window.resize(600, height);
            if (anew) {
                w.controller->setEntry(nullptr);
                w.controller->setEntry(w.entry);
            }
            // The photo's view loads its picture and lays itself out meanwhile.
            changesOver(w, 20);
            if (changesOver(w, 20) != 0)
                restless.append(QString::number(height));
        }
        EXPECT_TRUE(restless.isEmpty()) << "kept resizing or moving at heights " << restless.join(u' ').toStdString();
    }
}
