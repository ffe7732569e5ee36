// The timeline's painting: row sizes from the model, header and entry cells drawn, tag clicks, and
// cached cells dropped on entry changes.
#include "Quillmark/Timeline/QMXTimelineItemDelegate.h"

#include "Quillmark/Timeline/QMXTimeLineGroupView.h"
#include "Quillmark/Timeline/QMXTimeLineRowView.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Timeline/QMXTimelineColors.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"

#include "QMXKit/Layout/QMXTextScale.h"

#include "core/foundation/Appearance/QMSystemAppearance.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Preview/QMPreviewMarkdownNodes.h"

#include <QPainter>
#include <QPersistentModelIndex>
#include <QPointer>

namespace {
// About ten screens of rows.
constexpr int kKeptCells = 1000;
}

QMXTimelineItemDelegate::QMXTimelineItemDelegate(QMEntryPreviewCache* previewCache, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_previewCache(previewCache)
    , m_cells(kKeptCells)
{
    const QPointer<QMXTimelineItemDelegate> self(this);
    m_nodesArrived = platform::NotificationCenter::defaultCenter().addObserver(
        QMPreviewMarkdownNodesArrivedNotification, nullptr, {}, [self](const platform::Notification&) {
            if (!self)
                return;
            bool dropped = false;
            for (QMEntry* entry : self->m_cells.keys()) {
                const QMXTimeLineEntryView* cell = self->m_cells.object(entry);
                if (cell && cell->showsProvisionalText()) {
                    self->m_cells.remove(entry);
                    dropped = true;
                }
            }
            if (dropped)
                emit self->cellsNeedRepaint();
        });
}

QSize QMXTimelineItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Asked for every row of a long list when it lays out: the model's own
    // answer, without a variant per row.
    if (const auto* timeline = qobject_cast<const QMXTimelineModel*>(index.model())) {
        const int height = timeline->rowHeight(index.row());
        return QSize(option.rect.width(), height > 0 ? height : QMXScaled(QMXTimelineModel::entryRowHeight));
    }
    const int height = index.data(Qt::SizeHintRole).toSize().height();
    return QSize(option.rect.width(), height > 0 ? height : QMXScaled(QMXTimelineModel::entryRowHeight));
}

const QMXTimeLineEntryView* QMXTimelineItemDelegate::cellForIndex(const QModelIndex& index) const
{
    auto* entry = static_cast<QMEntry*>(index.data(QMXTimelineModel::EntryRole).value<void*>());
    if (!entry)
        return nullptr;
    const CellOptions options = m_cellOptions ? m_cellOptions() : CellOptions();
    const bool displayDay = index.data(QMXTimelineModel::DisplayDayRole).toBool();
    QMXTimeLineEntryView* cell = m_cells.object(entry);
    if (cell && cell->entry() == entry && cell->displayJournalInMetadata == options.displayJournalInMetadata
        && cell->showTimeSinceLastEdit == options.showTimeSinceLastEdit) {
        // The day mark depends on the row above, not on the entry.
        cell->displayDay = displayDay;
        cell->allowsUserInteraction = options.allowsUserInteraction;
        return cell;
    }
    auto fresh = std::make_unique<QMXTimeLineEntryView>();
    fresh->entryTextCache = m_previewCache;
    fresh->displayDay = displayDay;
    fresh->displayJournalInMetadata = options.displayJournalInMetadata;
    fresh->showTimeSinceLastEdit = options.showTimeSinceLastEdit;
    fresh->allowsUserInteraction = options.allowsUserInteraction;
    fresh->openProgramLink = m_openProgramLink;
    const QPointer<const QMXTimelineItemDelegate> self(this);
    const QPersistentModelIndex row(index);
    fresh->thumbnailArrived = [self, row] {
        if (self && row.isValid())
            emit const_cast<QMXTimelineItemDelegate*>(self.data())->rowNeedsRepaint(row);
    };
    fresh->displayEntry(entry);
    ++m_filled;
    if (fresh->requestedThumbnail())
        ++m_thumbnailRequests;
    QMXTimeLineEntryView* kept = fresh.get();
    m_cells.insert(entry, fresh.release());
    return kept;
}

bool QMXTimelineItemDelegate::clickTagAt(const QModelIndex& index, const QRectF& rowRect, const QPointF& point)
{
    auto* cell = const_cast<QMXTimeLineEntryView*>(cellForIndex(index));
    return cell && cell->clickTagAt(rowRect, point, m_chips);
}

void QMXTimelineItemDelegate::setProgramLinkOpener(std::function<void(const QUrl&)> opener)
{
    m_openProgramLink = std::move(opener);
    m_cells.clear();
}

void QMXTimelineItemDelegate::entryChanged(QMEntry* entry)
{
    m_cells.remove(entry);
    if (entry)
        QMXTimeLineEntryView::discardCachedDataForEntry(*entry, m_previewCache);
}

void QMXTimelineItemDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRectF bounds = option.rect;
    if (index.data(QMXTimelineModel::RowKindRole).toInt() == QMXTimelineModel::HeaderRow) {
        QMXTimeLineGroupView group;
        group.setMonthText(index.data(QMXTimelineModel::SectionTitleRole).toString());
        group.draw(*painter, bounds, option.palette);
        return;
    }
    const QMXTimeLineEntryView* cell = cellForIndex(index);
    QMXTimeLineRowView::Appearance appearance;
    appearance.selected = option.state & QStyle::State_Selected;
    appearance.emphasized = appearance.selected
        && (option.state & QStyle::State_HasFocus || option.state & QStyle::State_Active) && option.widget
        && option.widget->hasFocus();
    appearance.dark = qm_paletteIsDark(option.palette);
    painter->fillRect(bounds, option.palette.color(QPalette::Base));
    if (appearance.selected) {
        QMXTimeLineRowView row;
        row.setRowEntry(cell ? cell->entry() : nullptr);
        row.drawSelectionInRect(*painter, bounds, appearance, option.palette);
    } else if (option.state & QStyle::State_MouseOver) {
        painter->fillRect(bounds, QMXTimelineColorNamed(QStringLiteral("TimelineHoverColor")));
    }
    if (cell)
        cell->draw(*painter, bounds, option.palette, appearance.emphasized, m_chips);
    if (m_dropRow.isValid() && m_dropRow == QPersistentModelIndex(index)) {
        // Where the dropped media will go.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPen pen(option.palette.color(QPalette::Highlight), 2);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(bounds.adjusted(QMXScaled(5) + 1, 1, -1, -1), 6, 6);
        painter->restore();
    }
    painter->fillRect(QRectF(bounds.x() + 60, bounds.bottom() - 1, bounds.width() - 60, 1),
        QMXTimelineColorNamed(QStringLiteral("TimelineSeparatorColor")));
}
