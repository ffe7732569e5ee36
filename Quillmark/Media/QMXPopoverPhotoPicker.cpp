// The photo-library picker popover: three photos a row, those in the journal marked, a click
// chosen.
#include "Quillmark/Media/QMXPopoverPhotoPicker.h"

#include "Quillmark/Media/QMXBorderCheckView.h"

#include "QMXKit/Controls/QMXImageViews.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/PhotoLibrary/QMPhotoImageManager.h"
#include "core/services/DataModel/QMDataModel.h"

#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchQueue.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

QMXPopoverPhotoPickerItem::QMXPopoverPhotoPickerItem(QWidget* parent)
    : QWidget(parent)
    , m_contentImageView(new ScaleAspectFillImageView(this))
    , m_borderView(new QMXBorderCheckView(this))
{
    // Lets presses on the picture reach the item, whose mouseReleaseEvent makes the click.
    m_contentImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::PointingHandCursor);
    updateBorder();
}

// Border and check mark share one threshold: hidden at 0, shown from 1. It reads the count, so
// reloadData calls it after the count is set.
void QMXPopoverPhotoPickerItem::updateBorder()
{
    m_borderView->setShouldDrawBorder(m_photosAlreadyAdded > 0);
    m_borderView->imageView()->setHidden(m_photosAlreadyAdded < 1);
    m_borderView->update();
}

void QMXPopoverPhotoPickerItem::prepareForReuse()
{
    m_photosAlreadyAdded = 0;
    updateBorder();
}

void QMXPopoverPhotoPickerItem::resizeEvent(QResizeEvent*)
{
    m_contentImageView->setGeometry(rect());
    m_borderView->setGeometry(rect());
}

void QMXPopoverPhotoPickerItem::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must also lie inside the item, so pressing and dragging off it before letting go
    // chooses nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(this);
}

QMXPopoverPhotoPickerCollectionView::QMXPopoverPhotoPickerCollectionView(QObject* parent)
    : platform::ViewController(parent)
{
}

QWidget* QMXPopoverPhotoPickerCollectionView::loadView()
{
    auto* scrollArea = new QScrollArea;
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setWidgetResizable(true);
    m_grid = new QWidget;
    m_gridLayout = new QGridLayout(m_grid);
    // A 1-point inset around every cell: 2 points between neighbours.
    m_gridLayout->setContentsMargins(1, 1, 1, 1);
    m_gridLayout->setSpacing(2);
    // The cells keep their size at the top left; no empty row or column
    // is laid out after them, so one row fills the popover exactly.
    m_gridLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scrollArea->setWidget(m_grid);
    m_scrollArea = scrollArea;
    return scrollArea;
}

void QMXPopoverPhotoPickerCollectionView::viewDidLoad()
{
    reloadData();
}

// A context set from outside wins over the shared model's main context. With neither the result is
// null, and photosAlreadyAddedForAsset then counts 0.
platform::ManagedObjectContext* QMXPopoverPhotoPickerCollectionView::countingContext() const
{
    if (context)
        return context;
    const std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
    return model ? &model->mainContext() : nullptr;
}

// The identifier is asked first, and the creation date only when it finds nothing. Two matches by
// identifier give 2 without a look at the date; no match and no date give 0.
int QMXPopoverPhotoPickerCollectionView::photosAlreadyAddedForAsset(
    const platform::PhotoAsset& asset, platform::ManagedObjectContext* context)
{
    if (!context)
        return 0;
    const qint64 matching = QMPhoto::countOfVisualMediaMatchingLocalIdentifier(asset.localIdentifier, true, *context);
    if (matching > 0)
        return int(matching);
    if (!asset.creationDate)
        return 0;
    return int(QMPhoto::countOfVisualMedia(*asset.creationDate, *context, true));
}

QSize QMXPopoverPhotoPickerCollectionView::preferredContentSize() const
{
    const int cell = gridWidth / columns;
    // Rounds up, so 7 photos in three columns take 3 rows. With no photos this is 0, and the clamp
    // below still keeps the height of one row.
    const int rows = (numberOfItems() + columns - 1) / columns;
    // More rows than show scroll: the bar gets room of its own, so the
    // third column is never cut.
    const QStyle* style = m_scrollArea ? m_scrollArea->style() : QApplication::style();
    const int scrollBar
        = rows > visibleRows ? style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scrollArea) : 0;
    return QSize(gridWidth + scrollBar, cell * std::clamp(rows, 1, visibleRows));
}

// Builds all the cells anew, one per image; an asset only adds the count for the mark, so images
// may be set before their assets. Before the view is loaded there is no grid and nothing happens,
// and viewDidLoad calls this again. The old cells are deleted at once, so it must not run while
// one of them is still handling its click.
void QMXPopoverPhotoPickerCollectionView::reloadData()
{
    if (!m_gridLayout)
        return;
    qDeleteAll(m_items);
    m_items.clear();
    // Two points less than a column, to make room for the gaps. At a grid width of 300 and three
    // columns a cell is 98: three cells, two gaps of 2 and the two margins of 1 make 300 again.
    const int cell = gridWidth / columns - 2;
    platform::ManagedObjectContext* counting = countingContext();
    for (int index = 0; index < images.size(); ++index) {
        auto* item = new QMXPopoverPhotoPickerItem(m_grid);
        item->setFixedSize(cell, cell);
        item->contentImageView()->setImage(images.at(index));
        item->prepareForReuse();
        if (index < imageAssets.size())
            item->setPhotosAlreadyAdded(photosAlreadyAddedForAsset(imageAssets.at(index), counting));
        item->updateBorder();
        // The index is looked up at the click, not stored. A cell no longer in the list gives -1,
        // which didSelectItemAtIndex refuses.
        connect(item, &QMXPopoverPhotoPickerItem::clicked, this,
            [this](QMXPopoverPhotoPickerItem* clicked) { didSelectItemAtIndex(int(m_items.indexOf(clicked))); });
        m_gridLayout->addWidget(item, index / columns, index % columns, Qt::AlignLeft | Qt::AlignTop);
        m_items.append(item);
    }
}

void QMXPopoverPhotoPickerCollectionView::didSelectItemAtIndex(int index)
{
    if (index < 0)
        return;
    // Keep the delegate while it runs: it may let go of the popover.
    const std::shared_ptr<QMXPopoverPhotoPickerDelegate> keep = delegate;
    // An image without an asset at its index reports nothing, but the popover closes all the same.
    if (keep && index < imageAssets.size())
        keep->didSelectPhotoAsset(imageAssets.at(index));
    if (popover)
        popover->close();
}

QMXPopoverPhotoPicker::QMXPopoverPhotoPicker(QObject* parent)
    : platform::Popover(parent)
    , m_controller(new QMXPopoverPhotoPickerCollectionView(this))
{
    m_controller->popover = this;
    setContentViewController(m_controller);
}

void QMXPopoverPhotoPicker::setImageAssets(const QList<platform::PhotoAsset>& assets)
{
    m_imageAssets = assets;
    m_controller->imageAssets = assets;
    m_controller->reloadData();
}

// The images decide how many cells there are, so the popover is resized here and not in
// setImageAssets.
void QMXPopoverPhotoPicker::setImages(const QList<QImage>& images)
{
    m_images = images;
    m_controller->images = images;
    m_controller->reloadData();
    setContentSize(m_controller->preferredContentSize());
}

void QMXPopoverPhotoPicker::setPopoverPhotoDelegate(std::shared_ptr<QMXPopoverPhotoPickerDelegate> delegate)
{
    // Copied first, because the move on the next line empties the parameter.
    m_delegate = delegate;
    m_controller->delegate = std::move(delegate);
}

// Asks for all thumbnails at once and runs the completion on the main queue when the last has
// settled. The list keeps the length and order of the assets, whatever order the answers come in:
// if the second of three fails, its place holds a null image. Every request must end with exactly
// one final or cancelled result, since each one entered the group once and the completion waits
// for all of them to leave.
QList<qint32> QMXPopoverPhotoPicker::requestThumbnails(
    const QList<platform::PhotoAsset>& assets, std::function<void(const QList<QImage>& images)> completion)
{
    auto images = std::make_shared<QList<QImage>>(assets.size());
    const platform::DispatchGroup group;
    QList<qint32> requestIDs;
    requestIDs.reserve(assets.size());
    for (qsizetype i = 0; i < assets.size(); ++i) {
        group.enter();
        requestIDs.append(QMPhotoImageManager::shared().requestImage(
            assets[i], QSize(300, 300), [images, group, i](const QMPhotoImageResult& result) {
                // All writes to the shared list happen on the main queue, so it needs no lock.
                platform::DispatchQueue::main().async([images, group, i, result] {
                    if (!result.image.isNull())
                        (*images)[i] = result.image;
                    // A quick picture is followed by the final one.
                    if (!result.isDegraded || result.isCancelled)
                        group.leave();
                });
            }));
    }
    // The group's callback holds the list and the completion itself, as this method has usually
    // returned long before.
    group.notify(platform::DispatchQueue::main(), [images, completion = std::move(completion)] {
        if (completion)
            completion(*images);
    });
    return requestIDs;
}
