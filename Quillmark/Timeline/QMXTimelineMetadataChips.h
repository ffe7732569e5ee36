#pragma once
// The chips of a timeline row's metadata line: the entry's tags as rounded
// tag chips (QMXRoundedTagsView) and its checklist's progress badge
// (QMXChecklistProgressView). The list paints its rows, so it keeps one of
// each off screen, gives it a row's values and draws it into the row; the
// same layout tells which tag chip a click lands on and sends the click
// through the view to the row's delegate. A row shows one line of chips:
// the tags that fit it, then "+N" for the rest.
//
// Main thread only.

#include "QMXKit/Pickers/QMXRoundedTagsView.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <memory>

class QMXChecklistProgressView;
class QPainter;

class QMXTimelineMetadataChips {
public:
    // What a row shows as tag chips.
    struct Tags {
        QStringList names;
        QColor color; // the journal's; invalid for the default blue
        bool emphasized = false; // a selected row of the focused list
    };

    QMXTimelineMetadataChips();
    ~QMXTimelineMetadataChips();
    QMXTimelineMetadataChips(const QMXTimelineMetadataChips&) = delete;
    QMXTimelineMetadataChips& operator=(const QMXTimelineMetadataChips&) = delete;

    // The room the chips take on one line, at most `maximumWidth` wide.
    QSizeF tagsSize(const Tags& tags, double maximumWidth);
    // Paints the chips with their top left at `origin`.
    void drawTags(QPainter& painter, const QPointF& origin, const Tags& tags, double maximumWidth);
    // The tag whose chip holds `point` (relative to the chips' top left);
    // empty for none.
    QString tagAt(const Tags& tags, double maximumWidth, const QPointF& point);
    // Clicks the chip at `point` as the view's own click would, with
    // `delegate` as the view's delegate; false when no tag chip is there.
    bool clickTagAt(
        const Tags& tags, double maximumWidth, const QPointF& point, const QMXRoundedTagsViewDelegate& delegate);

    QSizeF checklistBadgeSize(int completed, int total);
    void drawChecklistBadge(QPainter& painter, const QPointF& origin, int completed, int total);

    QMXRoundedTagsView& tagsView() { return *m_tagsView; }
    // The badge as last drawn or measured.
    QMXChecklistProgressView& checklistBadge() { return *m_badge; }

private:
    void layOut(const Tags& tags, double maximumWidth);
    void layOutBadge(int completed, int total);
    QMXFlatButton* chipAt(const QPointF& point) const;

    // Owns the two views.
    std::unique_ptr<QWidget> m_host;
    QMXRoundedTagsView* m_tagsView;
    QMXChecklistProgressView* m_badge;
    QMXRoundedTagsViewDelegate m_clickDelegate;
};
