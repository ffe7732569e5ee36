// Shared view helpers: the image-drop cover, a two-colour gradient, sibling ordering and an
// ancestry printout.
#include "QMXKit/Extensions/QMXViewHelpers.h"

#include "QMXKit/Controls/QMXColorViews.h"
#include "QMXKit/Layout/QMXLayoutExtensions.h"

#include "core/foundation/Appearance/QMColor.h"

#include "platform/foundation/Process/Bundle.h"
#include "platform/ui/Contrast.h"

#include <QDebug>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cstdio>

PlainColorView* QMXDropImageCoverView(const QRect& frame, QWidget* parent)
{
    auto* cover = new PlainColorView(parent);
    cover->setGeometry(frame);
    // 0.75 × 255 is 191.25, rounded to an alpha of 191.
    cover->setColor(QColor(0, 0, 0, qRound(0.75 * 255)));
    cover->setCornerRadius(5);
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    cover->setAcceptDrops(false);
    auto* image = new QLabel(cover);
    image->setObjectName(QStringLiteral("image-drop"));
    const QString path = platform::Bundle::main().pathForResource(QStringLiteral("image-drop"), QStringLiteral("png"));
    // When the resource is not found the label stays without a picture but is still laid out at
    // its fixed size.
    if (!path.isEmpty())
        image->setPixmap(QPixmap(path).scaled(110, 110, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    image->setAcceptDrops(false);
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    platform::LayoutConstraints constraints = QMXConstraintsForCenteringInSuperview(image);
    const platform::LayoutConstraints size
        = QMXConstraintsForFixingToSize(image, QSizeF(110, 110), platform::LayoutPriority::required);
    constraints.insert(constraints.end(), size.begin(), size.end());
    platform::activateConstraints(constraints);
    // Lays the label out right away, so the cover is returned with its picture already in place.
    platform::layoutConstrainedChildren(cover);
    return cover;
}

void QMXDrawGradient(
    QPainter& painter, const QPointF& start, const QColor& startColor, const QPointF& end, const QColor& endColor)
{
    QLinearGradient gradient(start, end);
    gradient.setColorAt(0, startColor);
    gradient.setColorAt(1, endColor);
    // Only the band between the lines through both ends across the axis.
    const QPointF axis = end - start;
    // The axis turned by a right angle: (3, 4) gives (−4, 3), of length 5.
    const QPointF across(-axis.y(), axis.x());
    const double length = std::hypot(across.x(), across.y());
    // Equal ends have no direction and would divide by zero below, so nothing is drawn.
    if (length == 0)
        return;
    // Stretched to a length of 100000, in effect endless sideways: (−4, 3) becomes (−80000,
    // 60000).
    const QPointF far = across * (1e5 / length);
    // QLinearGradient by default continues its end colours past both ends; clipping to this band
    // cuts them off. The corners are visited in turn around the rectangle, so its sides do not
    // cross.
    QPainterPath band;
    band.moveTo(start + far);
    band.lineTo(end + far);
    band.lineTo(end - far);
    band.lineTo(start - far);
    band.closeSubpath();
    painter.save();
    // Intersecting keeps the clip the caller has set, and restore() brings that clip back
    // afterwards.
    painter.setClipPath(band, Qt::IntersectClip);
    // Fills no more than the clip's bounds; when these come back empty a large square stands in,
    // and the clip still limits what shows.
    painter.fillRect(
        painter.clipBoundingRect().isEmpty() ? QRectF(-1e5, -1e5, 2e5, 2e5) : painter.clipBoundingRect(), gradient);
    painter.restore();
}

void QMXDrawSelectionGradient(QPainter& painter, const QPointF& start, const QPointF& end, const QColor& text)
{
    // The design's blues, made as dark as the text needs: white on the
    // lighter end read at 3.3:1 only.
    QMXDrawGradient(
        painter, start, platform::fillUnder(RGBHex(0x0180CB), text), end, platform::fillUnder(RGBHex(0x4095CF), text));
}

void QMXAddSubviewToBack(QWidget* parent, QWidget* view)
{
    if (!parent || !view)
        return;
    // setParent() hides a widget, so a newly adopted view must be shown again. A view that is
    // already a child is only reordered, and a hidden one stays hidden.
    if (view->parentWidget() != parent) {
        view->setParent(parent);
        view->show();
    }
    view->lower();
}

void QMXMoveSubviewToFront(QWidget* parent, QWidget* view)
{
    // raise() would otherwise reorder the view among the children of some other parent, or raise a
    // top-level window.
    if (parent && view && view->parentWidget() == parent)
        view->raise();
}

int QMXSortSubviewToBack(const QWidget* first, const QWidget* second, const QWidget* context)
{
    // The context sorts before everything else. It is tested as `first` beforehand, so comparing
    // the context with itself gives −1.
    if (first == context)
        return -1;
    if (second == context)
        return 1;
    // Pairs without the context count as equal, so only a stable sort keeps the other children in
    // their order.
    return 0;
}

int QMXSortSubviewToFront(const QWidget* first, const QWidget* second, const QWidget* context)
{
    if (first == context)
        return 1;
    if (second == context)
        return -1;
    return 0;
}

QString QMXViewAncestry(const QWidget* view)
{
    QStringList lines;
    // parentWidget() also leads from a dialog to the widget that owns it, so the list can cross
    // window borders.
    for (const QWidget* w = view; w; w = w->parentWidget()) {
        QString description;
        QDebug(&description).nospace() << w;
        // Relative to the parent widget, or to the screen for a window.
        const QRect f = w->geometry();
        const QString frame
            = QStringLiteral("{{%1, %2}, {%3, %4}}").arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height());
        // isHidden() tells whether the widget itself was hidden; a child that is invisible only
        // because its parent is hidden gets no mark.
        lines.prepend(QString::asprintf("- (%-15s)   %-50s  %s %s%s%s\n", w->objectName().toUtf8().constData(),
            description.toUtf8().constData(), frame.toUtf8().constData(), "(flipped)", "",
            w->isHidden() ? "(hidden)" : ""));
    }
    return lines.join(QString());
}

void QMXPrintViewAncestry(const QWidget* view)
{
    std::fputs(QMXViewAncestry(view).toUtf8().constData(), stdout);
}
