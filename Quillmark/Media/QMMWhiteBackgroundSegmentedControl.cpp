// A segmented control on a translucent white plate, labels blue when selected and grey otherwise.
#include "Quillmark/Media/QMMWhiteBackgroundSegmentedControl.h"

#include "platform/ui/Contrast.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
// Shows a row of mutually exclusive text buttons on one translucent white plate. The control
// paints the plate and its child cells paint just their labels over it, each cell calculating the
// plate's resulting colour to pick a readable label colour. A button group enforces the single
// choice, with ids equal to segment indexes, and a parallel list holds the tags. Widths add up
// from the cells' size hints, so a change of label or font has to update the geometry of both cell
// and control.
constexpr int kPlateAlpha = int(0.7 * 255 + 0.5);

// Blends top over under by top's alpha and returns an opaque colour. The alpha of under is
// ignored, so it should be opaque: white at 0.7 over black gives a grey of about 0.7 per channel.
QColor over(const QColor& top, const QColor& under)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + under.redF() * (1 - a)),
        float(top.greenF() * a + under.greenF() * (1 - a)), float(top.blueF() * a + under.blueF() * (1 - a)));
}

// Room either side of a label, from the font so large fonts keep their air.
int labelMargin(const QFontMetrics& metrics)
{
    return std::max(8, metrics.averageCharWidth());
}
} // namespace

QMMWhiteBackgroundSegmentedCell::QMMWhiteBackgroundSegmentedCell(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

QColor QMMWhiteBackgroundSegmentedCell::currentLabelColor() const
{
    if (!isEnabled())
        return QColor(0, 0, 0, int(0.25 * 255 + 0.5)); // fainter still, so a disabled control reads as such
    return isChecked() ? selectedLabelColor() : labelColor();
}

// The colour is calculated, not read from the screen, on the assumption that the palette's Window
// colour lies behind the control.
QColor QMMWhiteBackgroundSegmentedCell::plateColor() const
{
    return over(QColor(255, 255, 255, kPlateAlpha), palette().color(QPalette::Window));
}

QColor QMMWhiteBackgroundSegmentedCell::drawnLabelColor() const
{
    const QColor plate = plateColor();
    // The label colour may be translucent, so it is flattened onto the plate first; contrast has
    // to be judged on the colour actually seen.
    const QColor opaque = over(currentLabelColor(), plate);
    // A disabled label stays faint on purpose.
    // Also on a light bare window, where a wide label runs past the
    // plate's rounded ends; with room for the edges' smoothing.
    QList<QColor> grounds { plate };
    // The window counts as a second ground only when it is close to the plate. On a black window
    // the plate is a mid grey, far above a ratio of 2, and one label colour might not suit both.
    if (const QColor window = palette().color(QPalette::Window); platform::contrastRatio(window, plate) < 2)
        grounds.append(window);
    return isEnabled() ? platform::readableOn(opaque, grounds, 5.0) : opaque;
}

QRect QMMWhiteBackgroundSegmentedCell::labelRect() const
{
    const QSize label = fontMetrics().size(Qt::TextSingleLine, text());
    // A label wider than the cell gets a negative offset and overhangs both sides equally: 80 in a
    // width of 60 starts 10 pixels before the left edge.
    const QPoint origin(rect().left() + (width() - label.width()) / 2, rect().top() + (height() - label.height()) / 2);
    return QRect(origin, label);
}

QSize QMMWhiteBackgroundSegmentedCell::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const QSize label = metrics.size(Qt::TextSingleLine, text());
    return QSize(label.width() + 2 * labelMargin(metrics), QMMWhiteBackgroundSegmentedControl::kHeight);
}

void QMMWhiteBackgroundSegmentedCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(drawnLabelColor());
    painter.drawText(labelRect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        QPen focus(palette().color(QPalette::Highlight));
        focus.setWidth(1);
        painter.setPen(focus);
        // drawRect paints one pixel beyond a rectangle's right and bottom, so these uneven offsets
        // leave an even gap around the label.
        painter.drawRect(labelRect().adjusted(-2, -1, 1, 0));
    }
}

QMMWhiteBackgroundSegmentedControl::QMMWhiteBackgroundSegmentedControl(QWidget* parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_group(new QButtonGroup(this))
{
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_group->setExclusive(true);
    // idClicked reports clicks, not setChecked, so selecting a segment from code does not emit
    // activated.
    connect(m_group, &QButtonGroup::idClicked, this, &QMMWhiteBackgroundSegmentedControl::activated);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
}

// Adds or removes segments at the end, so the remaining ones keep their label, tag and group id.
// Removing the checked segment leaves nothing selected. A negative count is taken as 0.
void QMMWhiteBackgroundSegmentedControl::setSegmentCount(int count)
{
    count = std::max(count, 0);
    while (m_segments.size() > count) {
        QMMWhiteBackgroundSegmentedCell* button = m_segments.takeLast();
        m_tags.removeLast();
        m_group->removeButton(button);
        delete button;
    }
    while (m_segments.size() < count) {
        auto* button = new QMMWhiteBackgroundSegmentedCell(this);
        button->setFocusPolicy(Qt::NoFocus);
        m_group->addButton(button, int(m_segments.size()));
        m_row->addWidget(button);
        m_segments.append(button);
        // A new segment's tag starts as its own index: the third one gets 2.
        m_tags.append(int(m_tags.size()));
    }
    updateGeometry();
}

QString QMMWhiteBackgroundSegmentedControl::labelForSegment(int segment) const
{
    // value() gives a null pointer for an index out of range, which yields an empty label here.
    QMMWhiteBackgroundSegmentedCell* button = m_segments.value(segment);
    return button ? button->text() : QString();
}

void QMMWhiteBackgroundSegmentedControl::setLabel(const QString& label, int segment)
{
    if (QMMWhiteBackgroundSegmentedCell* button = m_segments.value(segment)) {
        button->setText(label);
        button->setAccessibleName(label);
        button->updateGeometry();
        updateGeometry();
    }
}

int QMMWhiteBackgroundSegmentedControl::tagForSegment(int segment) const
{
    // An index out of range gives -1, which is also what a segment given that tag would return.
    return m_tags.value(segment, -1);
}

void QMMWhiteBackgroundSegmentedControl::setTag(int tag, int segment)
{
    if (segment >= 0 && segment < m_tags.size())
        m_tags[segment] = tag;
}

int QMMWhiteBackgroundSegmentedControl::selectedSegment() const
{
    for (int segment = 0; segment < m_segments.size(); ++segment) {
        if (m_segments.at(segment)->isChecked())
            return segment;
    }
    return -1;
}

// The exclusive group unchecks the previous segment. An index out of range is ignored, so -1 does
// not clear the selection.
void QMMWhiteBackgroundSegmentedControl::setSelectedSegment(int segment)
{
    if (QMMWhiteBackgroundSegmentedCell* button = m_segments.value(segment))
        button->setChecked(true);
}

bool QMMWhiteBackgroundSegmentedControl::selectSegmentWithTag(int tag)
{
    // With duplicate tags the first match wins: for tags 5, 7, 7, asking for 7 selects segment 1.
    const int segment = int(m_tags.indexOf(tag));
    if (segment < 0)
        return false;
    setSelectedSegment(segment);
    return true;
}

QSize QMMWhiteBackgroundSegmentedControl::sizeHint() const
{
    // The row has no margins or spacing, so the cell widths simply add up: 40 and 56 give 96.
    int width = 0;
    for (const QMMWhiteBackgroundSegmentedCell* segment : m_segments)
        width += segment->sizeHint().width();
    return QSize(width, kHeight);
}

void QMMWhiteBackgroundSegmentedControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(plate, QColor(255, 255, 255, kPlateAlpha));
}

void QMMWhiteBackgroundSegmentedControl::changeEvent(QEvent* event)
{
    // A new font changes every label's width.
    if (event->type() == QEvent::FontChange) {
        for (QMMWhiteBackgroundSegmentedCell* segment : m_segments)
            segment->updateGeometry();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}
