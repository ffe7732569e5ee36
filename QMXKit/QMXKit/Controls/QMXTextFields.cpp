// Small text controls: the clickable text field with hover, highlight and key equivalents, and the
// hoverable label.
#include "QMXKit/Controls/QMXTextFields.h"

#include "QMXKit/Controls/QMXKitAccessibility.h"

#include "platform/ui/ResponderChain.h"
#include "platform/ui/text/Mnemonics.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Mouse, keyboard and key-equivalent input on a QLabel all end in one action here. A release
// inside, a press in text-editing mode, Space or Return, and a matching key equivalent each call
// performActionIfPossible(), which stops on a disabled field, then performAction(), which picks
// handler, target or responder chain. The highlight and hover flags are set by the event handlers
// and read by paintEvent(). The modifier set here limits what a key equivalent compares. The two
// other labels stand alone: one swaps its palette colour as the pointer enters and leaves, the
// other draws its text itself.
const Qt::KeyboardModifiers fieldDeviceIndependentModifiers
    = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

ClickableTextField::ClickableTextField(QWidget* parent)
    : QLabel(parent)
{
    setAutoFillBackground(false);
    QMXKitAccessibility::install();
}

void ClickableTextField::setHoverBackgroundColor(const std::optional<QColor>& color)
{
    m_hoverBackgroundColor = color;
    setAttribute(Qt::WA_Hover, color.has_value());
    // enterEvent() sets the flag only while a colour exists, so dropping the colour drops the flag
    // too and no stale hover is left for the next colour.
    if (!color)
        m_hovering = false;
    update();
}

void ClickableTextField::setIsHovering(bool hovering)
{
    m_hovering = hovering;
    update();
}

void ClickableTextField::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

void ClickableTextField::setAllowStandardTextFieldMouseEditing(bool allow)
{
    m_allowStandardMouseEditing = allow;
    setTextInteractionFlags(allow ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
}

// Keeps the first character only: "Save" becomes "S". An upper-case letter also adds Shift to the
// mask, so "S" needs Shift held and "s" does not. Set the mask before the key, because
// setKeyEquivalentModifierMask() replaces it whole, including a Shift added here.
void ClickableTextField::setKeyEquivalent(const QString& key)
{
    if (key.isEmpty()) {
        m_keyEquivalent.clear();
        return;
    }
    if (key.at(0).isUpper())
        m_keyEquivalentModifierMask |= Qt::ShiftModifier;
    m_keyEquivalent = QString(key.at(0));
}

void ClickableTextField::setKeyEquivalentModifierMask(Qt::KeyboardModifiers mask)
{
    m_keyEquivalentModifierMask = mask & fieldDeviceIndependentModifiers;
}

bool ClickableTextField::performKeyEquivalent(const QKeyEvent& event)
{
    if (m_action.isEmpty() || m_keyEquivalent.isEmpty())
        return false;
    // The modifiers must match exactly: with a mask of Ctrl, Ctrl+Shift+S is refused. The keypad
    // bit is outside the compared set and makes no difference.
    if ((event.modifiers() & fieldDeviceIndependentModifiers) != m_keyEquivalentModifierMask)
        return false;
    // In the printable ASCII range the key code is the character itself. The event's text will not
    // do there, since Ctrl+S can carry a control character instead of "S". Letter codes are upper
    // case, hence the comparison below ignores case and leaves Shift to the mask.
    const QString character = event.key() >= Qt::Key_Space && event.key() <= Qt::Key_AsciiTilde
        ? QString(QChar(event.key()))
        : event.text();
    if (character.compare(m_keyEquivalent, Qt::CaseInsensitive) != 0)
        return false;
    performActionIfPossible();
    return true;
}

void ClickableTextField::performActionIfPossible()
{
    if (isEnabled())
        performAction();
}

void ClickableTextField::performAction()
{
    if (clickHandler) {
        clickHandler();
        return;
    }
    if (m_action.isEmpty())
        return;
    // The QPointer turns null when the target is destroyed, and the action then goes up the
    // responder chain from this field. A live target ends the search, even when it has no
    // responder.
    if (m_target) {
        if (platform::Responder* responder = platform::ResponderChain::responderFor(m_target))
            responder->performAction(m_action, platform::ActionSender(this));
        return;
    }
    platform::ResponderChain::tryToPerform(this, m_action, platform::ActionSender(this));
}

void ClickableTextField::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    setHighlighted(true);
    m_pressedInside = true;
    if (m_allowStandardMouseEditing)
        performActionIfPossible();
    // QLabel can leave a press ignored, and Qt passes an ignored press on to the parent, so the
    // accept has to follow the base call.
    event->accept();
}

void ClickableTextField::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    setHighlighted(false);
    // The click: pressed and released inside.
    const bool click = m_pressedInside && rect().contains(event->position().toPoint());
    // Cleared before the action runs, so that a release without a press of its own cannot count as
    // a click.
    m_pressedInside = false;
    if (click && !m_allowStandardMouseEditing)
        performActionIfPossible();
}

void ClickableTextField::contextMenuEvent(QContextMenuEvent* event)
{
    if (clickMenuHandler) {
        // A handler may answer null; the event then goes to QLabel as if there were no handler.
        // popup() returns at once, so the menu must outlive this call, and nothing here deletes
        // it.
        if (QMenu* menu = clickMenuHandler(this, event)) {
            platform::keepMenuMnemonics(menu);
            menu->popup(event->globalPos());
            event->accept();
            return;
        }
    }
    QLabel::contextMenuEvent(event);
}

void ClickableTextField::keyPressEvent(QKeyEvent* event)
{
    // Enter on the number pad arrives with KeypadModifier and still counts as unmodified.
    // Ctrl+Return does not, and goes to QLabel.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (clickHandler || !m_action.isEmpty())) {
        event->accept();
        performActionIfPossible();
        return;
    }
    QLabel::keyPressEvent(event);
}

void ClickableTextField::focusInEvent(QFocusEvent* event)
{
    QLabel::focusInEvent(event);
    update();
}

void ClickableTextField::focusOutEvent(QFocusEvent* event)
{
    QLabel::focusOutEvent(event);
    update();
}

void ClickableTextField::enterEvent(QEnterEvent* event)
{
    if (m_hoverBackgroundColor)
        setIsHovering(true);
    QLabel::enterEvent(event);
}

void ClickableTextField::leaveEvent(QEvent* event)
{
    setIsHovering(false);
    QLabel::leaveEvent(event);
}

// Paints in three layers: fill, QLabel's text, focus ring. The pressed fill wins over the hover
// fill. The fill's painter lives in its own block because it must end before QLabel opens another
// painter on the same widget.
void ClickableTextField::paintEvent(QPaintEvent* event)
{
    std::optional<QColor> fill;
    if (m_highlighted)
        fill = palette().color(QPalette::Window).darker(125);
    else if (m_hoverBackgroundColor && m_hovering)
        fill = m_hoverBackgroundColor;
    if (fill) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(path, *fill);
    }
    QLabel::paintEvent(event);
    if (hasFocus()) {
        QPainter ring(this);
        ring.setRenderHint(QPainter::Antialiasing);
        ring.setPen(QPen(palette().color(QPalette::Highlight), 2));
        // Drawn 1 inside the edge so that the 2-wide pen is not cut off: in a 100 by 30 field the
        // line runs from (1, 1) to (99, 29) and its stroke just reaches the border.
        ring.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

QMXHoverableLabel::QMXHoverableLabel(QWidget* parent)
    : QLabel(parent)
{
}

void QMXHoverableLabel::setHoverTextColor(const std::optional<QColor>& color)
{
    m_hoverTextColor = color;
    setAttribute(Qt::WA_Hover, color.has_value());
}

QColor QMXHoverableLabel::textColor() const
{
    return palette().color(QPalette::WindowText);
}

void QMXHoverableLabel::setTextColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void QMXHoverableLabel::enterEvent(QEnterEvent*)
{
    // Only a label with a hover colour follows the pointer.
    if (!m_hoverTextColor)
        return;
    m_regularTextColor = textColor();
    setTextColor(*m_hoverTextColor);
}

void QMXHoverableLabel::leaveEvent(QEvent*)
{
    // Tests the saved colour, not the hover colour, so the regular colour comes back even if the
    // hover colour was cleared with the pointer inside. Before the first hover nothing is saved
    // and nothing changes.
    if (m_regularTextColor)
        setTextColor(*m_regularTextColor);
}

QMXLatoTextFieldCell::QMXLatoTextFieldCell(QWidget* parent)
    : QLabel(parent)
{
}

// A frame at (0, 0) of 100 by 20 gives (2, -2) and 96 by 20. The height stays, so vertically
// centred text also moves up by 2.
QRect QMXLatoTextFieldCell::textRectForFrame(const QRect& frame)
{
    return QRect(frame.x() + 2, frame.y() - 2, frame.width() - 4, frame.height());
}

// Replaces QLabel's painting altogether: the text is drawn literally on a single line, without
// rich text, word wrap or a pixmap.
void QMXLatoTextFieldCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(textRectForFrame(contentsRect()), int(alignment()) | Qt::TextSingleLine, text());
}
