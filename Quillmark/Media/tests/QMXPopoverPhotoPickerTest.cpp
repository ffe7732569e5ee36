// The photo-library picker: which photos count as already added, their
// marks, and a click handing the asset over and closing the popover.

#include "MediaPaneFixture.h"

#include "Quillmark/Media/QMXBorderCheckView.h"
#include "Quillmark/Media/QMXPopoverPhotoPicker.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Entries/Entry/QMEntry.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// Checks which library photos the picker counts as already added, how it marks them, and what a
// click does. The fixture plants one photo that matches by identifier, one that matches by date
// and one that sits in the Trash, and the tests build library assets to compare with them. The
// first test asks the static count directly, the second reads the same answer from the borders of
// the grid's cells. The last two show the popover beside an anchor widget and look at the click
// and at the scroll bar, so they process events before they touch a cell.
class RecordingPhotoDelegate : public QMXPopoverPhotoPickerDelegate {
public:
    void didSelectPhotoAsset(const platform::PhotoAsset& asset) override { chosen.append(asset.localIdentifier); }
    QStringList chosen;
};

// Without a date the asset can match by identifier alone, which is what the undated cases rely on.
platform::PhotoAsset assetNamed(const QString& identifier, std::optional<QDateTime> created = std::nullopt)
{
    platform::PhotoAsset asset;
    asset.localIdentifier = identifier;
    asset.mediaType = platform::PhotoMediaType::Image;
    asset.creationDate = created;
    return asset;
}

// A new QImage holds uninitialised pixels, so the fill is what gives it defined content.
QImage swatch(QColor color)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

class QMXPopoverPhotoPickerTest : public MediaPaneFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, since the lines below look up its attachments and its
        // trash journal.
        MediaPaneFixture::SetUp();
        // p1 shows library photo L1; p3 has the media date of library photo L3.
        attachments.value(QStringLiteral("p1"))->setAppleLocalIdentifier(QStringLiteral("L1"));
        // The date is the only thing p3 shares with L3; it gets no library identifier, so a match
        // on L3 proves the comparison by date.
        attachments.value(QStringLiteral("p3"))->setDate(day2024(3, 4, 8));
        // Only a trashed entry shows L2, and its photo carries L2's date.
        QMEntry* trashed = insertEntry(trash, day2024(4, 1), QStringLiteral("TRASHED"));
        // The entry is needed only in the store: attach below reaches it through the name TRASHED,
        // not through this pointer.
        Q_UNUSED(trashed);
        auto* binned = attach<QMPhoto>(QStringLiteral("TRASHED"), 0, QStringLiteral("t1"));
        binned->setAppleLocalIdentifier(QStringLiteral("L2"));
        binned->setDate(day2024(4, 1, 7));
        save();
    }
};

// Calls the count without any picker or view. An identifier match outside the Trash is enough;
// otherwise an equal media date outside the Trash counts, and photos in the Trash count in neither
// way.
TEST_F(QMXPopoverPhotoPickerTest, photos_already_added)
{
    struct Case {
        const char* name;
        platform::PhotoAsset asset;
        int added;
    };
    // The L2 rows separate the two rules. Its identifier is found only in the Trash, so the result
    // hangs on the date: April 1 belongs to the binned photo alone and gives 0, while March 4 at 8
    // is p3's date and gives 1.
    const QList<Case> cases = {
        { "by library identifier", assetNamed(QStringLiteral("L1")), 1 },
        { "by identifier only in the Trash, no date", assetNamed(QStringLiteral("L2")), 0 },
        { "by identifier only in the Trash, its date also only there",
            assetNamed(QStringLiteral("L2"), day2024(4, 1, 7)), 0 },
        { "by identifier only in the Trash, the date of a photo outside",
            assetNamed(QStringLiteral("L2"), day2024(3, 4, 8)), 1 },
        { "by exactly the media date", assetNamed(QStringLiteral("L3"), day2024(3, 4, 8)), 1 },
        { "a second off", assetNamed(QStringLiteral("L3"), day2024(3, 4, 8).addSecs(1)), 0 },
        { "unknown and undated", assetNamed(QStringLiteral("L9")), 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QMXPopoverPhotoPickerCollectionView::photosAlreadyAddedForAsset(c.asset, &context()), c.added)
            << c.name;
    }
    // L1 gave 1 above, so the 0 here comes from the null context, which is accepted and finds
    // nothing.
    EXPECT_EQ(
        QMXPopoverPhotoPickerCollectionView::photosAlreadyAddedForAsset(assetNamed(QStringLiteral("L1")), nullptr), 0);
}

TEST_F(QMXPopoverPhotoPickerTest, grid_of_three_with_marks_on_added_photos)
{
    QMXPopoverPhotoPicker picker;
    // The context is set before the assets, so that it is there whenever the cells' counts are
    // worked out.
    picker.pickerController()->context = &context();
    // L1 is known by identifier and L3 by p3's date, while L9 and L8 match nothing. That gives the
    // pattern marked, plain, marked, plain expected below.
    picker.setImageAssets({ assetNamed(QStringLiteral("L1")), assetNamed(QStringLiteral("L9")),
        assetNamed(QStringLiteral("L3"), day2024(3, 4, 8)), assetNamed(QStringLiteral("L8")) });
    picker.setImages({ swatch(Qt::red), swatch(Qt::green), swatch(Qt::blue), swatch(Qt::yellow) });
    QMXPopoverPhotoPickerCollectionView* grid = picker.pickerController();
    grid->view()->resize(grid->preferredContentSize());
    grid->view()->show();
    QCoreApplication::processEvents();

    ASSERT_EQ(grid->numberOfItems(), 4);
    // Four photos make two rows. Three cells of 102 take 306 of the 312 pixels across, and two
    // rows take 204 of the 208 down.
    EXPECT_EQ(grid->preferredContentSize(), QSize(312, 208));
    const QList<bool> marked = { true, false, true, false };
    for (int index = 0; index < 4; ++index) {
        QMXPopoverPhotoPickerItem* item = grid->itemAtIndex(index);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->borderView()->shouldDrawBorder(), marked.at(index)) << index;
        EXPECT_EQ(item->borderView()->imageView()->isHidden(), !marked.at(index)) << index;
        EXPECT_EQ(item->size(), QSize(102, 102));
    }
    // Three to a row: the fourth starts the second row under the first.
    EXPECT_EQ(grid->itemAtIndex(3)->x(), grid->itemAtIndex(0)->x());
    EXPECT_GT(grid->itemAtIndex(3)->y(), grid->itemAtIndex(0)->y());
    EXPECT_GT(grid->itemAtIndex(2)->x(), grid->itemAtIndex(1)->x());

    // The first cell was marked a moment ago, so a zero count and a missing border show that
    // prepareForReuse clears the old photo's state.
    QMXPopoverPhotoPickerItem* reused = grid->itemAtIndex(0);
    reused->prepareForReuse();
    EXPECT_EQ(reused->photosAlreadyAdded(), 0);
    EXPECT_FALSE(reused->borderView()->shouldDrawBorder());
    EXPECT_FALSE(QMXBorderCheckView::checkImage().isNull());
}

TEST_F(QMXPopoverPhotoPickerTest, a_click_hands_over_the_asset_and_closes)
{
    QWidget anchor;
    anchor.resize(200, 100);
    anchor.show();
    // The second pass leaves the delegate unset: the click must then still close the popover and
    // report nothing.
    for (const bool withDelegate : { true, false }) {
        QMXPopoverPhotoPicker picker;
        picker.pickerController()->context = &context();
        picker.setImageAssets({ assetNamed(QStringLiteral("A")), assetNamed(QStringLiteral("B")) });
        picker.setImages({ swatch(Qt::red), swatch(Qt::green) });
        picker.setBehavior(platform::Popover::Behavior::Transient);
        // Made in both passes, so that the last check can read an empty list when the picker was
        // never given it.
        auto delegate = std::make_shared<RecordingPhotoDelegate>();
        if (withDelegate)
            picker.setPopoverPhotoDelegate(delegate);
        EXPECT_EQ(picker.pickerController()->delegate != nullptr, withDelegate);
        picker.show(QRect(), &anchor, platform::Popover::Edge::Right);
        QCoreApplication::processEvents();
        ASSERT_TRUE(picker.isShown());
        QMXPopoverPhotoPickerItem* second = picker.pickerController()->itemAtIndex(1);
        ASSERT_NE(second, nullptr);
        // The point lies well inside a cell of 102 by 102. The second cell is used so that handing
        // over the first asset by mistake would show.
        QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(20, 20));
        EXPECT_FALSE(picker.isShown()) << withDelegate;
        EXPECT_EQ(delegate->chosen, withDelegate ? QStringList { QStringLiteral("B") } : QStringList()) << withDelegate;
    }
}

} // namespace

TEST_F(QMXPopoverPhotoPickerTest, the_popover_fits_its_rows_and_scrolls_only_past_three_without_cutting_a_column)
{
    QWidget anchor;
    anchor.resize(200, 100);
    anchor.show();
    struct Case {
        int photos;
        bool scrolls;
    };
    // With three to a row, 2, 6 and 9 photos fill one, two and three rows and need no scroll bar.
    // The tenth photo starts a fourth row and is the first to need one.
    for (const Case& c : { Case { 2, false }, Case { 6, false }, Case { 9, false }, Case { 10, true } }) {
        QMXPopoverPhotoPicker picker;
        QList<platform::PhotoAsset> assets;
        QList<QImage> images;
        for (int i = 0; i < c.photos; ++i) {
            assets.append(assetNamed(QStringLiteral("S%1").arg(i)));
            images.append(swatch(Qt::darkCyan));
        }
        picker.setImageAssets(assets);
        picker.setImages(images);
        picker.show(QRect(), &anchor, platform::Popover::Edge::Top);
        QCoreApplication::processEvents();
        ASSERT_TRUE(picker.isShown()) << c.photos;
        // The view must itself be the scroll area, as its bar and viewport are read below.
        auto* area = qobject_cast<QScrollArea*>(picker.pickerController()->view());
        ASSERT_TRUE(area);
        EXPECT_EQ(area->verticalScrollBar()->isVisible(), c.scrolls) << c.photos;
        // Every cell of the first three rows lies whole in the viewport.
        const QRect viewport = area->viewport()->rect();
        // The limit of 9 leaves out the fourth row, which may lie below the visible part.
        for (int i = 0; i < std::min(c.photos, 9); ++i) {
            QMXPopoverPhotoPickerItem* item = picker.pickerController()->itemAtIndex(i);
            // The item's position is relative to its own parent, so it is mapped into the viewport
            // before the two rectangles are compared.
            const QRect cell(item->mapTo(area->viewport(), QPoint(0, 0)), item->size());
            EXPECT_TRUE(viewport.contains(cell)) << c.photos << " photos, cell " << i;
        }
        picker.close();
    }
}
