// The metadata line's chips: tag chips and the progress badge laid out off screen, drawn into a
// row, and hit-tested for clicks.
#include "Quillmark/Timeline/QMXTimelineMetadataChips.h"

#include "Quillmark/Timeline/QMXChecklistProgressView.h"

#include "QMXKit/Controls/QMXButtons.h"
#include "QMXKit/Pickers/QMXRoundedTagsViewModel.h"

#include "platform/ui/Contrast.h"
#include "platform/ui/accessibility/OffscreenWidgets.h"

#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cmath>

QMXTimelineMetadataChips::QMXTimelineMetadataChips()
    : m_host(std::make_unique<QWidget>())
    , m_tagsView(new QMXRoundedTagsView(m_host.get()))
    , m_badge(new QMXChecklistProgressView(m_host.get()))
{
    // Laid out and drawn as if shown, never on a screen (nor read as a
    // window by a screen reader); as children at the host's corner, so
    // their chips are placed from (0, 0).
    platform::offscreenwidgets::keepOffScreen(m_host.get());
    m_host->resize(2000, 200);
    m_tagsView->move(0, 0);
    m_tagsView->setWraps(true);
    m_badge->move(0, 0);
    // The chips take clicks only with a click handler; the row's own is put
    // in for the click it is given.
    QMXRoundedTagsViewDelegate forward;
    forward.roundedTagsViewTagClicked = [this](QMXRoundedTagsView* view, QMXFlatButton* chip) {
        if (m_clickDelegate.roundedTagsViewTagClicked)
            m_clickDelegate.roundedTagsViewTagClicked(view, chip);
    };
    m_tagsView->setDelegate(forward);
    m_host->show();
}

QMXTimelineMetadataChips::~QMXTimelineMetadataChips() = default;

void QMXTimelineMetadataChips::layOut(const Tags& tags, double maximumWidth)
{
    QMXRoundedTagsView& view = *m_tagsView;
    // The row shows one line: chips only for the tags that fit it, then the
    // count of the rest, however many tags the entry has.
    view.setRowLimit(1, std::max(1.0, std::floor(maximumWidth)));
    view.setTagNames(QSet<QString>(tags.names.begin(), tags.names.end()));
    // The chips' white names on the journal's colour: a light colour is
    // darkened, keeping its hue, until they read.
    view.setTagBackgroundColor(
        platform::fillUnder(tags.color.isValid() ? tags.color : QMXDefaultBlueColor(), view.textColor()));
    view.setBackgroundStyle(tags.emphasized ? 1 : 0);
    view.layoutNow();
    // Wrapping places each row start at the leading edge and every other
    // chip after its neighbour; the row shows the first line only.
    const int width = std::max(1, std::min(int(std::ceil(view.preferredWidth())), int(std::floor(maximumWidth))));
    if (view.width() != width) {
        view.resize(width, view.height());
        view.layoutNow();
    }
    const int height = std::max(1, view.sizeHint().height());
    if (view.height() != height) {
        view.resize(width, height);
        view.layoutNow();
    }
}

QSizeF QMXTimelineMetadataChips::tagsSize(const Tags& tags, double maximumWidth)
{
    if (tags.names.isEmpty())
        return {};
    layOut(tags, maximumWidth);
    return QSizeF(m_tagsView->width(), std::min(double(m_tagsView->height()), m_tagsView->rowHeight()));
}

void QMXTimelineMetadataChips::drawTags(QPainter& painter, const QPointF& origin, const Tags& tags, double maximumWidth)
{
    if (tags.names.isEmpty())
        return;
    layOut(tags, maximumWidth);
    // Only the chips: the view has no background of its own to draw.
    painter.save();
    painter.translate(origin);
    const QRegion firstLine(0, 0, m_tagsView->width(), int(std::ceil(m_tagsView->rowHeight())));
    m_tagsView->render(&painter, QPoint(), firstLine, QWidget::DrawChildren);
    painter.restore();
}

QMXFlatButton* QMXTimelineMetadataChips::chipAt(const QPointF& point) const
{
    for (QMXFlatButton* chip : m_tagsView->tagViews()) {
        if (chip->isVisibleTo(m_tagsView) && chip->y() == 0 && chip->geometry().contains(point.toPoint()))
            return chip;
    }
    return nullptr;
}

QString QMXTimelineMetadataChips::tagAt(const Tags& tags, double maximumWidth, const QPointF& point)
{
    if (tags.names.isEmpty())
        return {};
    layOut(tags, maximumWidth);
    QMXFlatButton* chip = chipAt(point);
    return chip ? chip->title() : QString();
}

bool QMXTimelineMetadataChips::clickTagAt(
    const Tags& tags, double maximumWidth, const QPointF& point, const QMXRoundedTagsViewDelegate& delegate)
{
    if (tags.names.isEmpty())
        return false;
    layOut(tags, maximumWidth);
    QMXFlatButton* chip = chipAt(point);
    if (!chip)
        return false;
    m_clickDelegate = delegate;
    chip->performClickAction();
    m_clickDelegate = {};
    return true;
}

void QMXTimelineMetadataChips::layOutBadge(int completed, int total)
{
    m_badge->updateCountWithCompleted(completed, total);
    m_badge->adjustSize();
}

QSizeF QMXTimelineMetadataChips::checklistBadgeSize(int completed, int total)
{
    if (total <= 0)
        return {};
    layOutBadge(completed, total);
    return m_badge->size();
}

void QMXTimelineMetadataChips::drawChecklistBadge(QPainter& painter, const QPointF& origin, int completed, int total)
{
    if (total <= 0)
        return;
    layOutBadge(completed, total);
    painter.save();
    painter.translate(origin);
    m_badge->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.restore();
}
