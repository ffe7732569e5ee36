// The photo source picker: its rows with and without a photo, and each row
// handing its result over (or nothing for a cancel) and closing.

#include "Quillmark/Media/QMMPhotoSourcePickerViewController.h"

#include "platform/ui/Popover.h"
#include "platform/ui/Sheet.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <QWidget>

namespace {

// Opens the picker in a popover on a real window, clicks its rows and checks what reaches the
// selection handler. The fixture's open() installs a handler that sorts each result by its type
// into `recorded`, so a test reads a short word such as "files" and then the value itself. Most
// sheets are replaced by runners that answer at once, which keeps a whole row's course inside one
// click call; the last test leaves the camera runner alone and works the sheet that opens. A
// cancel is recognised by the handler not being called.
struct Recorded {
    QStringList kinds;
    QList<QUrl> urls;
    QImage image;
};

class QMMPhotoSourcePickerTest : public testing::Test {
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        window.show();
    }
    QMMPhotoSourcePickerViewController* open(const QUrl& existing)
    {
        popover = QMMPhotoSourcePickerViewController::popoverForPickingSourceFromWindow(&window, existing, &window);
        // The cast is unchecked: it relies on the popover's content being this controller.
        auto* picker = static_cast<QMMPhotoSourcePickerViewController*>(popover->contentViewController());
        picker->selectionHandler = [this](const QVariant& result) {
            // An invalid variant is the result for removing the photo, so a cancel that called the
            // handler with an empty QVariant would be recorded as "remove" and fail the test.
            if (!result.isValid())
                recorded.kinds.append(QStringLiteral("remove"));
            else if (result.canConvert<QList<QUrl>>() && result.metaType() == QMetaType::fromType<QList<QUrl>>()) {
                // canConvert alone would also let through types that merely convert to a list of
                // URLs; comparing the metatype demands the list itself. A result of a type not
                // tested for here leaves `kinds` empty, which fails the cases that expect a
                // result.
                recorded.kinds.append(QStringLiteral("files"));
                recorded.urls = result.value<QList<QUrl>>();
            } else if (result.metaType() == QMetaType::fromType<QImage>()) {
                recorded.kinds.append(QStringLiteral("picture"));
                recorded.image = result.value<QImage>();
            }
        };
        popover->show(QRect(), &window, platform::Popover::Edge::Bottom);
        QCoreApplication::processEvents();
        return picker;
    }

    QWidget window;
    platform::Popover* popover = nullptr;
    Recorded recorded;
};

TEST_F(QMMPhotoSourcePickerTest, rows_with_and_without_a_photo)
{
    struct Case {
        QUrl existing;
        QStringList rows;
    };
    const QList<Case> cases = {
        { {}, { "TakePictureCell", "FinderCell" } },
        { QUrl::fromLocalFile(QStringLiteral("/tmp/photo.jpg")),
            { "ViewPhotoCell", "TakePictureCell", "FinderCell", "TrashCell", "CancelCell" } },
    };
    for (const Case& c : cases) {
        QMMPhotoSourcePickerViewController* picker = open(c.existing);
        EXPECT_EQ(picker->rowIdentifiers(), c.rows);
        EXPECT_EQ(picker->showsDeletePhotoRow, !c.existing.isEmpty());
        EXPECT_EQ(picker->photoURL, c.existing);
        EXPECT_EQ(picker->tableView()->model()->rowCount(), c.rows.size());
        // Lines separate rows, so the last has none: with five rows, rows 0 to 3 draw one and row
        // 4 does not; with two, only row 0 does.
        for (int row = 0; row < c.rows.size(); ++row)
            EXPECT_EQ(picker->drawsBottomGridLine(row), row < c.rows.size() - 1) << row;
        const QSize size = picker->calculatedPreferredContentSize();
        // Height follows the row count, so the same picker asks for two row heights without a
        // photo and five with one.
        EXPECT_EQ(size.height(), c.rows.size() * QMMPhotoSourcePickerViewController::rowHeight);
        EXPECT_EQ(popover->contentSize(), size);
        EXPECT_EQ(popover->behavior(), platform::Popover::Behavior::Transient);
        // Closed before the next case, since open() overwrites `popover`.
        popover->close();
    }
}

TEST_F(QMMPhotoSourcePickerTest, each_source_hands_over_its_result_and_closes)
{
    // The runner below hands these URLs over in place of a panel, so no such files need to exist.
    const QList<QUrl> three = { QUrl::fromLocalFile(QStringLiteral("/p/a.jpg")),
        QUrl::fromLocalFile(QStringLiteral("/p/b.png")), QUrl::fromLocalFile(QStringLiteral("/p/c.heic")) };
    // Width and height differ, so a picture handed over with them swapped would be noticed.
    QImage snapshot(8, 6, QImage::Format_RGB32);
    snapshot.fill(Qt::cyan);
    // `closed` is separate from `kinds` because the two do not go together: a cancelled sheet
    // hands nothing over and leaves the popover open for another choice, while CancelCell hands
    // nothing over and closes it.
    struct Case {
        const char* row;
        bool cancel;
        QStringList kinds;
        bool closed;
    };
    const QList<Case> cases = {
        { "FinderCell", false, { "files" }, true },
        { "FinderCell", true, {}, false },
        { "TakePictureCell", false, { "picture" }, true },
        { "TakePictureCell", true, {}, false },
        { "TrashCell", false, { "remove" }, true },
        { "TrashCell", true, {}, false },
        { "CancelCell", false, {}, true },
    };
    for (const Case& c : cases) {
        // Cleared each time, or a cancelled row would still show the kind recorded by the row
        // before it.
        recorded = {};
        // An existing photo is needed here: without one there are no TrashCell and CancelCell
        // rows, and the lookup by identifier below would give -1.
        QMMPhotoSourcePickerViewController* picker = open(QUrl::fromLocalFile(QStringLiteral("/tmp/photo.jpg")));
        bool keptAliveDuringSheet = false;
        // The runner calls `done` before it returns, so the references it captures are still valid
        // and the outcome can be checked straight after the click. The kept-alive state is sampled
        // before `done`, because the hold has to be gone once the row has finished.
        picker->openPanelRunner = [&](QWidget* sheetWindow, std::function<void(const QList<QUrl>&)> done) {
            EXPECT_EQ(sheetWindow, &window);
            keptAliveDuringSheet = picker->isKeptAlive();
            done(c.cancel ? QList<QUrl>() : three);
        };
        picker->cameraRunner = [&](QWidget*, std::function<void(const QImage&)> done) {
            keptAliveDuringSheet = picker->isKeptAlive();
            done(c.cancel ? QImage() : snapshot);
        };
        picker->confirmRunner = [&](QWidget*, std::function<void(platform::ModalResponse)> done) {
            keptAliveDuringSheet = picker->isKeptAlive();
            // The first button confirms the removal and the second cancels it.
            done(c.cancel ? platform::AlertSecondButtonReturn : platform::AlertFirstButtonReturn);
        };
        const int row = int(picker->rowIdentifiers().indexOf(QString::fromLatin1(c.row)));
        picker->interactionTableViewDidClickRowAtIndex(*picker->tableView(), row);
        EXPECT_EQ(recorded.kinds, c.kinds) << c.row << c.cancel;
        EXPECT_EQ(popover->isShown(), !c.closed) << c.row << c.cancel;
        // Only the rows with a runner can set the flag. For them the picker must be held while the
        // sheet is open, then let go and be a child of the popover again, whether the sheet was
        // confirmed or cancelled.
        if (QString::fromLatin1(c.row) != QLatin1String("CancelCell")) {
            EXPECT_TRUE(keptAliveDuringSheet) << c.row;
            EXPECT_FALSE(picker->isKeptAlive()) << c.row;
            EXPECT_EQ(picker->parent(), popover) << c.row;
        }
        if (recorded.kinds == QStringList { "files" }) {
            EXPECT_EQ(recorded.urls, three);
        }
        if (recorded.kinds == QStringList { "picture" }) {
            EXPECT_EQ(recorded.image.size(), QSize(8, 6));
        }
        popover->close();
    }
}

TEST_F(QMMPhotoSourcePickerTest, the_camera_sheet_opens_on_the_window_and_its_cancel_hands_nothing_over)
{
    // No cameraRunner is set here, so the click opens the picker's own sheet.
    QMMPhotoSourcePickerViewController* picker = open(QUrl());
    const int row = int(picker->rowIdentifiers().indexOf(QStringLiteral("TakePictureCell")));
    picker->interactionTableViewDidClickRowAtIndex(*picker->tableView(), row);
    QDialog* sheet = platform::SheetPresenter::attachedSheet(&window);
    // Fatal on failure, since the lines below dereference the sheet.
    ASSERT_TRUE(sheet) << "no camera sheet on the window";
    EXPECT_TRUE(picker->isKeptAlive()) << "the picker went while its sheet is open";
    QPushButton* take = nullptr;
    QPushButton* cancel = nullptr;
    // The buttons are found by their visible text, so rewording either label makes the ASSERT
    // below fail.
    for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Take Picture"))
            take = button;
        else if (button->text() == QStringLiteral("Cancel"))
            cancel = button;
    }
    ASSERT_TRUE(take && cancel);
    // Depends on the machine: the disabled button and the message are checked only where no camera
    // is present, while the cancel below is checked everywhere.
    if (QMediaDevices::videoInputs().isEmpty()) {
        EXPECT_FALSE(take->isEnabled()) << "nothing to take a picture with";
        const QList<QLabel*> labels = sheet->findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
            [](QLabel* label) { return label->text() == QStringLiteral("No camera is connected."); }));
    }
    // The events are processed after the click so that the sheet can finish closing before the
    // window is asked for it.
    QTest::mouseClick(cancel, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorded.kinds.isEmpty()) << "a cancelled camera hands nothing over";
    EXPECT_FALSE(picker->isKeptAlive());
    EXPECT_EQ(platform::SheetPresenter::attachedSheet(&window), nullptr);
    popover->close();
}

} // namespace
