#pragma once
// Paints the timeline's rows: header rows as QMXTimeLineGroupView, entry
// rows as QMXTimeLineEntryView over a QMXTimeLineRowView selection. Row
// heights come from the model (fixed per kind), so laying out a long list
// never reads an entry. What a cell shows is read from its entry once and
// kept per entry (a bounded cache) until the entry changes or the timeline
// asks for a fresh look (previews' settings, concealment), or, for a cell
// that shows the plain text of markdown still being parsed, until the
// markdown's nodes come (QMPreviewMarkdownNodesArrivedNotification).
//
// Main thread only.

#include "Quillmark/Timeline/QMXTimeLineEntryView.h"
#include "Quillmark/Timeline/QMXTimelineMetadataChips.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QCache>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

#include <functional>

class QMEntry;
class QMEntryPreviewCache;

class QMXTimelineItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // How the timeline wants its cells now (they follow its criteria).
    struct CellOptions {
        bool displayJournalInMetadata = false;
        bool showTimeSinceLastEdit = false;
        bool allowsUserInteraction = true;
    };

    explicit QMXTimelineItemDelegate(QMEntryPreviewCache* previewCache, QObject* parent = nullptr);

    void setCellOptionsProvider(std::function<CellOptions()> provider) { m_cellOptions = std::move(provider); }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The cell of the entry at `index`, filled now when not kept; null for a
    // header row.
    const QMXTimeLineEntryView* cellForIndex(const QModelIndex& index) const;
    // Drops what is kept of the entry and its previews.
    void entryChanged(QMEntry* entry);
    // Drops every kept cell (the previews stay).
    void discardAllCells() { m_cells.clear(); }
    int keptCellCount() const { return m_cells.count(); }
    // How many cells were filled from their entries so far.
    int filledCellCount() const { return m_filled; }
    // The row a drag of media is over, outlined; none for none.
    void setDropRow(const QPersistentModelIndex& row) { m_dropRow = row; }
    const QPersistentModelIndex& dropRow() const { return m_dropRow; }
    // The tag chips and checklist badges every row is painted with.
    QMXTimelineMetadataChips& chips() const { return m_chips; }
    // A click at `point` of the list: on a row's tag chip it opens that
    // tag's filter (true); elsewhere nothing happens (false).
    bool clickTagAt(const QModelIndex& index, const QRectF& rowRect, const QPointF& point);
    // Where the cells send their tags' filter links (the application's link
    // handling when not set).
    void setProgramLinkOpener(std::function<void(const QUrl&)> opener);
    // How many cells asked the image cache for a thumbnail so far.
    int thumbnailRequestCount() const { return m_thumbnailRequests; }

signals:
    // A cell's thumbnail arrived after the row was painted without it.
    void rowNeedsRepaint(const QModelIndex& index);
    // Cells that showed provisional excerpts were dropped: the rows shown
    // are to be painted again.
    void cellsNeedRepaint();

private:
    QMEntryPreviewCache* m_previewCache;
    std::function<CellOptions()> m_cellOptions;
    mutable QCache<QMEntry*, QMXTimeLineEntryView> m_cells;
    mutable QMXTimelineMetadataChips m_chips;
    std::function<void(const QUrl&)> m_openProgramLink;
    mutable int m_filled = 0;
    mutable int m_thumbnailRequests = 0;
    QPersistentModelIndex m_dropRow;
    platform::ObserverToken m_nodesArrived;
};
