// Opening the entry context menu for a media grid cell's attachment on a right click.
#include "Quillmark/Media/QMXMediaContextMenu.h"

#include "Quillmark/EntryMenus/QMXEntryContextMenus.h"
#include "Quillmark/Media/QMXMediaCollectionView.h"
#include "Quillmark/Media/QMXMediaDataSource.h"
#include "Quillmark/Media/QMXMediaViewController.h"

#include "QMXKit/EntryActions/ContextualEntryMenu.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Entries/Entry/QMEntry.h"

#include <QPointer>

ContextualEntryMenu* QMXShowMediaContextMenu(QMXMediaViewController& media, const QPoint& point)
{
    QMXMediaCollectionView* view = media.collectionView();
    QMXMediaDataSource* source = media.mediaDataSource();
    if (!view || !source)
        return nullptr;
    const std::optional<int> item = view->itemAtViewportPoint(point);
    QMAttachment* attachment = item ? source->attachmentForIndexPath(*item) : nullptr;
    QMEntry* entry = attachment ? attachment->entry() : nullptr;
    if (!entry)
        return nullptr;
    ContextualEntryMenu* menu = QMXMakeEntryContextMenu(entry, { entry }, view);
    if (!menu)
        return nullptr;
    menu->popup(view->viewport()->mapToGlobal(point));
    return menu;
}

void QMXInstallMediaContextMenu(QMXMediaViewController& media)
{
    QMXMediaCollectionView* view = media.collectionView();
    if (!view)
        return;
    view->viewport()->setContextMenuPolicy(Qt::CustomContextMenu);
    const QPointer<QMXMediaViewController> weak(&media);
    QObject::connect(view->viewport(), &QWidget::customContextMenuRequested, view, [weak](const QPoint& point) {
        if (weak)
            QMXShowMediaContextMenu(*weak, point);
    });
}
