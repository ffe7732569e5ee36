#pragma once
// The photo-library picker: a popover with a grid of the library photos it
// is given, three to a row, marking those already in the journal, which
// tells its delegate the photo the user clicks and closes.
//
// Callers set imageAssets, then images (the thumbnails, the same length and
// order), a transient behaviour and the delegate, and show it beside the
// sender with the right edge preferred.
//
// Main thread only.

#include "platform/photos/PhotoAsset.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ViewController.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace platform {
class ManagedObjectContext;
}
class QMXBorderCheckView;
class QGridLayout;
class QScrollArea;
class ScaleAspectFillImageView;

class QMXPopoverPhotoPickerDelegate {
public:
    virtual ~QMXPopoverPhotoPickerDelegate() = default;
    virtual void didSelectPhotoAsset(const platform::PhotoAsset& asset) = 0;
};

// A delegate that hands the clicked photo to a function: for owners that
// need nothing else of the picker and guard their own lifetime in it.
class QMXPopoverPhotoPickerChoiceDelegate : public QMXPopoverPhotoPickerDelegate {
public:
    explicit QMXPopoverPhotoPickerChoiceDelegate(std::function<void(const platform::PhotoAsset&)> choose)
        : m_choose(std::move(choose))
    {
    }
    void didSelectPhotoAsset(const platform::PhotoAsset& asset) override { m_choose(asset); }

private:
    std::function<void(const platform::PhotoAsset&)> m_choose;
};

// One photo of the grid.
class QMXPopoverPhotoPickerItem : public QWidget {
    Q_OBJECT
public:
    explicit QMXPopoverPhotoPickerItem(QWidget* parent = nullptr);

    ScaleAspectFillImageView* contentImageView() const { return m_contentImageView; }
    QMXBorderCheckView* borderView() const { return m_borderView; }
    int photosAlreadyAdded() const { return m_photosAlreadyAdded; }
    void setPhotosAlreadyAdded(int count) { m_photosAlreadyAdded = count; }
    // The frame and check show exactly when the photo was added before.
    void updateBorder();
    void prepareForReuse();

signals:
    void clicked(QMXPopoverPhotoPickerItem* item);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ScaleAspectFillImageView* m_contentImageView;
    QMXBorderCheckView* m_borderView;
    int m_photosAlreadyAdded = 0;
};

// The popover's content: the grid.
class QMXPopoverPhotoPickerCollectionView : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr int gridWidth = 312;
    static constexpr int columns = 3;
    static constexpr int visibleRows = 3;

    explicit QMXPopoverPhotoPickerCollectionView(QObject* parent = nullptr);

    std::shared_ptr<QMXPopoverPhotoPickerDelegate> delegate;
    QList<platform::PhotoAsset> imageAssets;
    QList<QImage> images;
    QPointer<platform::Popover> popover;
    // Where the already-added counts are read; none: the shared data
    // model's main context, when there is one. Not owned.
    platform::ManagedObjectContext* context = nullptr;

    // Shows one item per thumbnail again.
    void reloadData();
    int numberOfItems() const { return int(images.size()); }
    QMXPopoverPhotoPickerItem* itemAtIndex(int index) const { return m_items.value(index); }
    // Hands the photo at `index` to the delegate (when there is one), then
    // closes the popover.
    void didSelectItemAtIndex(int index);
    // The attachments that show the asset: by its library identifier, else
    // (when it has a creation date) by exactly that date; entries in the
    // Trash left out; 0 without a context.
    static int photosAlreadyAddedForAsset(const platform::PhotoAsset& asset, platform::ManagedObjectContext* context);
    QSize preferredContentSize() const;

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    platform::ManagedObjectContext* countingContext() const;

    QPointer<QScrollArea> m_scrollArea;
    QPointer<QWidget> m_grid;
    QGridLayout* m_gridLayout = nullptr;
    QList<QMXPopoverPhotoPickerItem*> m_items;
};

class QMXPopoverPhotoPicker : public platform::Popover {
    Q_OBJECT
public:
    explicit QMXPopoverPhotoPicker(QObject* parent = nullptr);

    const QList<platform::PhotoAsset>& imageAssets() const { return m_imageAssets; }
    void setImageAssets(const QList<platform::PhotoAsset>& assets);
    const QList<QImage>& images() const { return m_images; }
    void setImages(const QList<QImage>& images);
    const std::shared_ptr<QMXPopoverPhotoPickerDelegate>& popoverPhotoDelegate() const { return m_delegate; }
    void setPopoverPhotoDelegate(std::shared_ptr<QMXPopoverPhotoPickerDelegate> delegate);
    QMXPopoverPhotoPickerCollectionView* pickerController() const { return m_controller; }

    // The thumbnails callers hand the picker: one 300 x 300 picture per
    // asset, in asset order, asked of the shared photo image manager; a
    // request that fails keeps a null picture. `completion` runs once, on
    // the main queue, when every request has answered (at once, on the
    // main queue, for no assets). Returns the requests' identifiers, so the
    // caller can cancel them.
    static QList<qint32> requestThumbnails(
        const QList<platform::PhotoAsset>& assets, std::function<void(const QList<QImage>& images)> completion);

private:
    QList<platform::PhotoAsset> m_imageAssets;
    QList<QImage> m_images;
    std::shared_ptr<QMXPopoverPhotoPickerDelegate> m_delegate;
    QPointer<QMXPopoverPhotoPickerCollectionView> m_controller;
};
