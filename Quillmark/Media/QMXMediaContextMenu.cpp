// Opening the entry context menu for a media grid cell's attachment on a right click or the keyboard's menu keys.
#include "Quillmark/Media/QMXMediaContextMenu.h"

#include "Quillmark/EntryMenus/QMXEntryContextMenus.h"
#include "Quillmark/Media/QMXMediaCollectionView.h"
#include "Quillmark/Media/QMXMediaCollectionViewCell.h"
#include "Quillmark/Media/QMXMediaContentView.h"
#include "Quillmark/Media/QMXMediaDataSource.h"
#include "Quillmark/Media/QMXMediaViewController.h"

#include "QMXKit/EntryActions/ContextualEntryMenu.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Entries/Entry/QMEntry.h"

#include <QContextMenuEvent>
#include <QPointer>

#include <algorithm>
#include <optional>

namespace {

// Qt gives a right click on a scroll area's viewport to the scroll area's
// own handler (a policy or signal on the viewport never hears of it), and
// the Menu key or Shift+F10 to the focused scroll area itself; the grid
// listens to both events.
class MediaMenuOpener final : public QObject {
public:
    MediaMenuOpener(QMXMediaViewController& media, QMXMediaCollectionView* view)
        : QObject(view)
        , m_media(&media)
        , m_view(view)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ContextMenu || !m_media || !m_view)
            return false;
        auto* request = static_cast<QContextMenuEvent*>(event);
        const bool fromKeyboard = request->reason() == QContextMenuEvent::Keyboard;
        std::optional<QPoint> point;
        if (!fromKeyboard && watched == m_view->viewport())
            point = request->pos();
        else if (fromKeyboard && watched == m_view)
            point = selectedCellCentre();
        if (!point)
            return false;
        request->accept();
        QMXShowMediaContextMenu(*m_media, *point);
        return true;
    }

private:
    // The keyboard's menu is the selected cell's (the first of several),
    // scrolled into view; none without a selection.
    std::optional<QPoint> selectedCellCentre() const
    {
        const QSet<int>& selected = m_view->selectionIndexPaths();
        if (selected.isEmpty())
            return std::nullopt;
        const int item = *std::min_element(selected.begin(), selected.end());
        m_view->scrollToItemAtNearestEdge(item);
        QMXMediaCollectionViewCell* cell = m_view->itemAtIndex(item);
        if (!cell)
            return std::nullopt;
        return cell->mediaContentView()->geometry().center();
    }

    QPointer<QMXMediaViewController> m_media;
    QPointer<QMXMediaCollectionView> m_view;
};

} // namespace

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
    // With the entry's word and character counts at its head.
    ContextualEntryMenu* menu = QMXMakeEntryContextMenu(entry, { entry }, view, true);
    if (!menu)
        return nullptr;
    // The cell stands out while its menu is open.
    if (QMXMediaCollectionViewCell* cell = view->itemAtIndex(*item)) {
        const QPointer<QMXMediaContentView> content(cell->mediaContentView());
        content->willOpenMenu();
        QObject::connect(menu, &QMenu::aboutToHide, content, [content] {
            if (content)
                content->didCloseMenu();
        });
    }
    menu->popup(view->viewport()->mapToGlobal(point));
    return menu;
}

void QMXInstallMediaContextMenu(QMXMediaViewController& media)
{
    QMXMediaCollectionView* view = media.collectionView();
    if (!view)
        return;
    auto* opener = new MediaMenuOpener(media, view);
    view->viewport()->installEventFilter(opener);
    view->installEventFilter(opener);
}
