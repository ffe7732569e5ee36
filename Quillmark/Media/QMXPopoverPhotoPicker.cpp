#include "Quillmark/Media/QMXPopoverPhotoPicker.h"

#include "Quillmark/Media/QMXBorderCheckView.h"

#include "QMXKit/Controls/QMXImageViews.h"

#include "QMCore/Attachments/QMPhoto.h"
#include "QMCore/DataModel/QMDataModel.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

QMXPopoverPhotoPickerItem::QMXPopoverPhotoPickerItem(QWidget* parent)
    : QWidget(parent)
    , m_contentImageView(new ScaleAspectFillImageView(this))
    , m_borderView(new QMXBorderCheckView(this))
{
    m_contentImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::PointingHandCursor);
    updateBorder();
}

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
    scrollArea->setWidget(m_grid);
    m_scrollArea = scrollArea;
    return scrollArea;
}

void QMXPopoverPhotoPickerCollectionView::viewDidLoad()
{
    reloadData();
}

platform::ManagedObjectContext* QMXPopoverPhotoPickerCollectionView::countingContext() const
{
    if (context)
        return context;
    const std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
    return model ? &model->mainContext() : nullptr;
}

int QMXPopoverPhotoPickerCollectionView::photosAlreadyAddedForAsset(const platform::PhotoAsset& asset,
                                                                   platform::ManagedObjectContext* context)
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
    const int rows = (numberOfItems() + columns - 1) / columns;
    return QSize(gridWidth, cell * std::clamp(rows, 1, visibleRows));
}

void QMXPopoverPhotoPickerCollectionView::reloadData()
{
    if (!m_gridLayout)
        return;
    qDeleteAll(m_items);
    m_items.clear();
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
        connect(item, &QMXPopoverPhotoPickerItem::clicked, this,
                [this](QMXPopoverPhotoPickerItem* clicked) { didSelectItemAtIndex(int(m_items.indexOf(clicked))); });
        m_gridLayout->addWidget(item, index / columns, index % columns, Qt::AlignLeft | Qt::AlignTop);
        m_items.append(item);
    }
    m_gridLayout->setRowStretch(m_gridLayout->rowCount(), 1);
    m_gridLayout->setColumnStretch(columns, 1);
}

void QMXPopoverPhotoPickerCollectionView::didSelectItemAtIndex(int index)
{
    if (index < 0)
        return;
    // Keep the delegate while it runs: it may let go of the popover.
    const std::shared_ptr<QMXPopoverPhotoPickerDelegate> keep = delegate;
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

void QMXPopoverPhotoPicker::setImages(const QList<QImage>& images)
{
    m_images = images;
    m_controller->images = images;
    m_controller->reloadData();
    setContentSize(m_controller->preferredContentSize());
}

void QMXPopoverPhotoPicker::setPopoverPhotoDelegate(std::shared_ptr<QMXPopoverPhotoPickerDelegate> delegate)
{
    m_delegate = delegate;
    m_controller->delegate = std::move(delegate);
}
