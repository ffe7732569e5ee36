// The buttons the rich layout places on text lines: task checkboxes and the code-block button.
#include "QMXKit/EditorControls/QMXRichTextControlButton.h"

#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/Layout/QMXTextScale.h"

#include "core/foundation/Appearance/QMImageTint.h"
#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/entities/Editor/Styles/QMTextButtonStyle.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"

#include "platform/text/TextContainer.h"

#include <QPainter>
#include <QPainterPath>

// Holds the frame, line style and text container of a button and moves it in and out of the text
// view's document surface as the layout asks. Having a parent widget is what counts as attached,
// so attaching and detaching are changes of parent. Qt toggles a checkable button before it
// reports the click, so buttonTapped() in the subclasses runs the handler and then restores the
// state from the line style. The subclasses also do the painting, from an image or, without one,
// with a drawn shape.
QMXRichTextControlButton::QMXRichTextControlButton(QMRichTextControlType type)
    : m_type(type)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] { buttonTapped(); });
}

QMXRichTextControlButton::~QMXRichTextControlButton() = default;

// Null without a container, or when its text view is not a QMXEditorTextView; addToContainerView()
// then does not place the button.
QWidget* QMXRichTextControlButton::containerSurface() const
{
    if (!m_textContainer)
        return nullptr;
    auto* view = dynamic_cast<QMXEditorTextView*>(m_textContainer->textView());
    return view ? view->documentSurface() : nullptr;
}

void QMXRichTextControlButton::setFrame(const QRectF& frame)
{
    // Kept even while detached, because addToContainerView() applies it later. toAlignedRect()
    // rounds outwards so nothing is cut off: a 20 by 20 frame at (10.4, 5.2) becomes 21 by 21 at
    // (10, 5).
    m_frame = frame;
    if (parentWidget())
        setGeometry(frame.toAlignedRect());
}

void QMXRichTextControlButton::addToContainerView()
{
    updateButton();
    if (QWidget* surface = containerSurface()) {
        // setParent() hides a widget and the geometry is relative to the parent, so the position
        // and show() have to follow it.
        setParent(surface);
        setGeometry(m_frame.toAlignedRect());
        show();
    }
}

void QMXRichTextControlButton::removeFromSuperview()
{
    // A widget without a parent is a window of its own, so the button is hidden before it is
    // detached. From then on no parent deletes it, only the shared pointer from makeShared().
    hide();
    setParent(nullptr);
}

void QMXRichTextControlButton::setTextContainer(std::shared_ptr<platform::TextContainer> container)
{
    if (container == m_textContainer)
        return;
    // Remembered now because removal clears the parent that marks the button as attached.
    const bool shown = parentWidget() != nullptr;
    if (shown)
        removeFromSuperview();
    m_textContainer = std::move(container);
    if (shown)
        addToContainerView();
}

QSize QMXRichTextControlButton::sizeHint() const
{
    return m_frame.size().toSize();
}

void QMXRichTextControlButton::setLineStyle(std::shared_ptr<const QMTextLineStyle> lineStyle)
{
    m_lineStyle = std::move(lineStyle);
    showLineStyleState();
    update();
}

void QMXRichTextControlButton::showLineStyleState()
{
    // No line style counts as unchecked. setChecked() has no effect until the button is checkable,
    // so updateButton() calls setCheckable() before this method. It does not emit clicked, so
    // restoring the state never triggers buttonTapped() again.
    setChecked(m_lineStyle && m_lineStyle->isChecked());
}

void QMXRichTextControlButton::paintEvent(QPaintEvent*) { }

void QMXRichTextControlButton::drawImage(QPainter& painter, const QImage& image, bool enlarge) const
{
    if (image.isNull())
        return;
    QSizeF size = image.size();
    const QSizeF room = rect().size();
    // A 40 by 20 image in a 20 by 20 button shrinks to 20 by 10 and is centred at y 5. A 10 by 10
    // image keeps its size there unless `enlarge` is set.
    if (enlarge || size.width() > room.width() || size.height() > room.height())
        size.scale(room, Qt::KeepAspectRatio);
    const QRectF target(QPointF((room.width() - size.width()) / 2, (room.height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
}

// ---- Checkbox ----

QMXCheckBoxButton::QMXCheckBoxButton()
    : QMXRichTextControlButton(QMRichTextControlType::checkbox)
{
}

void QMXCheckBoxButton::updateButton()
{
    QFont systemFont = font();
    systemFont.setPointSizeF(30 * QMXFontScale());
    setFont(systemFont);
    setCheckable(true);
    setAutoFillBackground(false);
    setText(QString());
    showLineStyleState();
    update();
}

void QMXCheckBoxButton::buttonTapped()
{
    // The handler is a copy held for the duration of the call, so it may be replaced while it
    // runs.
    if (const CheckedStateChanged& handler = checkedStateChanged())
        handler(*this, isChecked());
    // The tick made by the click is only provisional: it stays if the line style now says checked,
    // and goes back otherwise.
    showLineStyleState();
}

void QMXCheckBoxButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage& image = isChecked() ? checkedImage() : uncheckedImage();
    if (!image.isNull()) {
        drawImage(painter, image, true);
        return;
    }
    // Without images: a rounded box, filled and ticked when checked.
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves a margin of 1.5 around the box: a 20 by 20 button gives a side of 17. The tick and
    // corners scale with the side, and the tick's pen is then about 2 wide, with 1.5 as its lower
    // limit.
    const double side = std::min(width(), height()) - 3.0;
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    const QColor accent(0x33, 0x9B, 0xCB);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawRoundedRect(box, side * 0.22, side * 0.22);
        QPainterPath tick;
        tick.moveTo(box.left() + side * 0.24, box.top() + side * 0.52);
        tick.lineTo(box.left() + side * 0.43, box.top() + side * 0.71);
        tick.lineTo(box.left() + side * 0.77, box.top() + side * 0.31);
        painter.setPen(QPen(Qt::white, std::max(1.5, side * 0.12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    } else {
        painter.setPen(QPen(isEnabled() ? QColor(0x8a, 0x8a, 0x8a) : QColor(0xc0, 0xc0, 0xc0), 1.2));
        painter.setBrush(Qt::NoBrush);
        // Moved in by half the 1.2 wide pen, so the outline's outer edge matches that of the
        // filled box.
        painter.drawRoundedRect(box.adjusted(0.6, 0.6, -0.6, -0.6), side * 0.22, side * 0.22);
    }
}

// ---- Code-block button ----

QMXCodeBlockButton::QMXCodeBlockButton()
    : QMXRichTextControlButton(QMRichTextControlType::codeBlock)
{
}

void QMXCodeBlockButton::updateButton()
{
    QFont systemFont = font();
    systemFont.setPointSizeF(30 * QMXFontScale());
    setFont(systemFont);
    setCheckable(true);
    setAutoFillBackground(false);
    const std::shared_ptr<const QMTextLineStyle> style = lineStyle();
    const std::shared_ptr<const QMTextButtonStyle> button = style ? style->buttonStyle() : nullptr;
    if (!button) {
        // Clears the images of an earlier style, which paintEvent() would otherwise go on drawing
        // for a line without a button.
        setUncheckedImage({});
        setCheckedImage({});
        return;
    }
    // Both states are made from the selected image and differ only in their tint.
    const QImage selected = button->selectedImage() ? *button->selectedImage() : QImage();
    setUncheckedImage(tintedImage(selected, qmi_pewterColor()));
    setCheckedImage(tintedImage(selected, qmi_charcoalColor()));
    setText(QString());
    showLineStyleState();
    update();
}

void QMXCodeBlockButton::buttonTapped()
{
    // These local pointers keep the button style alive even if its handler gives this button
    // another line style.
    const std::shared_ptr<const QMTextLineStyle> style = lineStyle();
    const std::shared_ptr<const QMTextButtonStyle> button = style ? style->buttonStyle() : nullptr;
    if (!button) {
        // Nothing to act on: the click leaves no trace.
        setChecked(false);
        return;
    }
    if (button->handler())
        button->handler()(*this);
    // Reads the line style afresh, so a style set by the handler decides the state shown.
    showLineStyleState();
}

void QMXCodeBlockButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage& image = isChecked() ? checkedImage() : uncheckedImage();
    if (!image.isNull()) {
        // Shrunk when too large but never enlarged, unlike the checkbox image.
        drawImage(painter, image, false);
        return;
    }
    if (!lineStyle() || !lineStyle()->buttonStyle())
        return;
    // Without an image: the "run" triangle in the image's colour.
    painter.setRenderHint(QPainter::Antialiasing);
    // In a 40 by 40 button the side is 18, which puts the corners at (12.8, 11), (29, 20) and
    // (12.8, 29).
    const double side = std::min(width(), height()) * 0.45;
    const QPointF centre = QRectF(rect()).center();
    QPainterPath triangle;
    triangle.moveTo(centre.x() - side * 0.4, centre.y() - side * 0.5);
    triangle.lineTo(centre.x() + side * 0.5, centre.y());
    triangle.lineTo(centre.x() - side * 0.4, centre.y() + side * 0.5);
    triangle.closeSubpath();
    // The darker colour here follows the pressed state, whereas the image is chosen by the checked
    // state.
    painter.fillPath(triangle, isDown() ? qmi_charcoalColor() : qmi_pewterColor());
}
