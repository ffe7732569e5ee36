// The journal colour button: a rounded colour plate with a chevron that opens the colour grid.
#include "QMXKit/Pickers/QMXJournalColorPickerButton.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Pickers/QMXJournalColorPickerWindowController.h"

#include <QPainter>
#include <QPainterPath>

// Shows the current colour on a plate and lets the user change it through a picker opened by a
// click. The picker's answer goes through setColor(), which updates the look and the accessible
// description, and then out as colorPicked(). Calling setColor() directly emits no signal, so code
// can set the colour without it being taken for the user's choice. Painting is done entirely here,
// without the tool button's own drawing.
QMXJournalColorPickerButton::QMXJournalColorPickerButton(QWidget* parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("journalColorButton"));
    setAccessibleName(QMXKitLocalizedString(QStringLiteral("Journal Colour"),
        QStringLiteral("Accessible name of the button that picks a journal's colour")));
    // Reuses the text set just above, so the accessible name has to be set first.
    setToolTip(accessibleName());
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleDescription(m_color.name());
    connect(this, &QToolButton::clicked, this, &QMXJournalColorPickerButton::showColorOptions);
}

void QMXJournalColorPickerButton::setColor(const QColor& color)
{
    m_color = color;
    // An invalid colour has no useful name, so the description is emptied; the plate is then
    // painted in the palette's button colour.
    setAccessibleDescription(color.isValid() ? color.name() : QString());
    update();
}

void QMXJournalColorPickerButton::showColorOptions()
{
    // While a picker is held, another click opens no second one.
    if (m_picker)
        return;
    auto* picker = new QMXJournalColorPickerWindowController(this);
    m_picker = picker;
    // The handler holds a guarded pointer, which becomes null if the button is destroyed before
    // the picker answers. An answer without a colour leaves the button unchanged.
    QPointer<QMXJournalColorPickerButton> self(this);
    picker->setPickedColorHandler([self](const std::optional<QColor>& color) {
        if (!self || !color)
            return;
        self->setColor(*color);
        emit self->colorPicked(*color);
    });
    // The origin is two pixels below the button's lower left corner, turned into screen
    // coordinates.
    picker->showColorOptionsAtScreenOrigin(mapToGlobal(QPoint(0, height() + 2)), window());
}

QSize QMXJournalColorPickerButton::sizeHint() const
{
    const int side = fontMetrics().height() + 10;
    // The height follows the font, and the width is at least twice that: a font height of 16 gives
    // 26 by 52, unless the chevron needs more room.
    return QSize(qMax(side * 2, int(m_chevronRightOffset + m_chevronHeight + 16)), side);
}

void QMXJournalColorPickerButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath plate;
    plate.addRoundedRect(bounds, 4, 4);
    painter.fillPath(plate, m_color.isValid() ? m_color : palette().color(QPalette::Button));
    QPainterPath edge;
    edge.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.strokePath(edge, QPen(QColor(0, 0, 0, int(0.15 * 255)), 1));

    const double h = m_chevronHeight;
    // The x position of the chevron's tip. With a height of 4 the arms reach from a - 4 to a + 4
    // and the tip lies 4 below them, centred vertically on the plate.
    const double a = bounds.right() - m_chevronRightOffset;
    const double t = bounds.center().y() - h / 2;
    QPainterPath chevron;
    chevron.moveTo(a - h, t);
    chevron.lineTo(a, t + h);
    chevron.lineTo(a + h, t);
    // Filling closes the open path into a triangle, while the stroke after it follows only the two
    // arms and leaves the top edge without a line.
    painter.fillPath(chevron, QColor::fromRgbF(0.3, 0.3, 0.3));
    QPen stroke(QColor(255, 255, 255, int(0.3 * 255)), 1);
    stroke.setCapStyle(Qt::RoundCap);
    painter.strokePath(chevron, stroke);

    if (hasFocus()) {
        QPainterPath ring;
        // The two-pixel pen is centred 1.5 pixels in, so the ring covers 0.5 to 2.5 pixels from
        // the border and is not clipped.
        ring.addRoundedRect(bounds.adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
        painter.strokePath(ring, QPen(palette().color(QPalette::Highlight), 2));
    }
}
