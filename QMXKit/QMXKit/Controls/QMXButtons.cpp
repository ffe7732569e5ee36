// The kit's mouse-tracking buttons: highlighting, actions on release, drags handed on, key
// equivalents and accessibility.
#include "QMXKit/Controls/QMXButtons.h"

#include "QMXKit/Controls/QMXImageDrawing.h"
#include "QMXKit/Controls/QMXKitAccessibility.h"
#include "QMXKit/Layout/QMXLayoutExtensions.h"

#include "platform/ui/ResponderChain.h"
#include "platform/ui/text/Mnemonics.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>

#include <cmath>

namespace {

// Turns mouse, keyboard and shortcut input into one named action, and paints two kinds of button
// on top of that. A left press starts tracking, moves update the highlight and may hand a drag to
// a handler, and a release inside clicks. Clicks, keys and shortcuts all end in
// performClickAction(), which sends the action to the target's responder or, without a target,
// along the responder chain. The flat button paints its shape and image itself but leaves the
// title to a child label, whose constraints are rebuilt when its text, font or margins change. The
// multi-state button picks an image from its state and highlight.
constexpr double buttonDragThreshold = 10;
// The keypad flag is left out, so a key equivalent matches on the keypad as well.
const Qt::KeyboardModifiers buttonDeviceIndependentModifiers
    = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// The look of a pressed control.
QColor buttonPressedColor(const QColor& color)
{
    // Divides the colour's HSV value by 1.25: 200 becomes 160.
    return color.darker(125);
}

QFont buttonFontNamed(const QString& name, double size)
{
    // "System" stands for the platform's general font and is not looked up as a family.
    if (name == QLatin1String("System")) {
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setPointSizeF(size);
        return font;
    }
    // "Lato-Regular" names the family and its face.
    QString family = name;
    // Splits at the first dash alone, so a later dash stays in the style name. A name without a
    // dash, or starting with one, is used whole as the family.
    const qsizetype dash = family.indexOf(u'-');
    QFont font(dash > 0 ? family.left(dash) : family);
    if (dash > 0)
        font.setStyleName(family.mid(dash + 1));
    font.setPointSizeF(size);
    return font;
}

} // namespace

// ---- QMXMouseTrackingButton ----

QMXMouseTrackingButton::QMXMouseTrackingButton(QWidget* parent)
    : QWidget(parent)
{
    setEnabled(true);
    QMXKitAccessibility::install();
}

void QMXMouseTrackingButton::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

void QMXMouseTrackingButton::setAlphaValue(double alpha)
{
    m_alphaValue = alpha;
    update();
}

bool QMXMouseTrackingButton::canTrack() const
{
    // Opacity decides clicks as well as looks: at 0.05 or below the button is treated as invisible
    // and does not respond.
    return isEnabled() && m_alphaValue > 0.05;
}

void QMXMouseTrackingButton::setKeyEquivalent(const QString& key)
{
    if (key.isEmpty()) {
        m_keyEquivalent.clear();
    } else {
        // Just the first character counts: "Save" gives "S" and adds Shift to the mask. A later
        // setKeyEquivalentModifierMask() replaces the whole mask, that Shift included, so the
        // order of the two calls matters.
        const QChar first = key.at(0);
        if (first.isUpper())
            m_keyEquivalentModifierMask |= Qt::ShiftModifier;
        m_keyEquivalent = QString(first);
    }
    updateShortcut();
}

void QMXMouseTrackingButton::setKeyEquivalentModifierMask(Qt::KeyboardModifiers mask)
{
    // performKeyEquivalent() compares for equality against an event filtered in the same way, so a
    // flag outside this set would keep the key from ever matching.
    m_keyEquivalentModifierMask = mask & buttonDeviceIndependentModifiers;
    updateShortcut();
}

bool QMXMouseTrackingButton::performKeyEquivalent(const QKeyEvent& event)
{
    if (m_action.isEmpty() || m_keyEquivalent.isEmpty())
        return false;
    // The match is exact: with Control as the mask, Control+Shift+S does not trigger "s".
    if ((event.modifiers() & buttonDeviceIndependentModifiers) != m_keyEquivalentModifierMask)
        return false;
    // The key's character, whatever the modifiers made of its text.
    const QString character = event.key() >= Qt::Key_Space && event.key() <= Qt::Key_AsciiTilde
        ? QString(QChar(event.key()))
        : event.text();
    // Case is ignored because Qt's letter key codes are the capitals, while the stored key may be
    // "s"; Shift has been checked through the mask already.
    if (character.compare(m_keyEquivalent, Qt::CaseInsensitive) != 0)
        return false;
    performClickAction();
    // True means the key matched, even when performClickAction() declined because the button
    // cannot track.
    return true;
}

void QMXMouseTrackingButton::updateShortcut()
{
    delete m_shortcut;
    if (m_keyEquivalent.isEmpty())
        return;
    // Parsing the capital turns the character into a key code, to which the modifiers are joined:
    // "s" with Control becomes Ctrl+S.
    const QKeySequence sequence(m_keyEquivalentModifierMask.toInt() | QKeySequence(m_keyEquivalent.toUpper())[0].key());
    m_shortcut = new QShortcut(sequence, this);
    // Fires while the button's window is active; the button itself need not have the focus.
    m_shortcut->setContext(Qt::WindowShortcut);
    // The action is looked at when the shortcut fires, so it may be set or changed after the key.
    connect(m_shortcut, &QShortcut::activated, this, [this] {
        if (!m_action.isEmpty())
            performClickAction();
    });
}

// Common end of mouse, key and shortcut clicks. It repeats the canTrack() test because a caller
// such as the shortcut has not made it.
void QMXMouseTrackingButton::performClickAction()
{
    if (!canTrack() || m_action.isEmpty())
        return;
    if (m_target) {
        if (platform::Responder* responder = platform::ResponderChain::responderFor(m_target))
            responder->performAction(m_action, platform::ActionSender(this));
        // A set target is final: if it has no responder, the action is dropped and not offered to
        // the chain.
        return;
    }
    platform::ResponderChain::tryToPerform(this, m_action, platform::ActionSender(this));
}

void QMXMouseTrackingButton::mousePressEvent(QMouseEvent* event)
{
    // Handled before the canTrack() test, so the menu opens even on a button too transparent to
    // click. The press is accepted with or without a menu and so does not reach the parent.
    if (event->button() == Qt::RightButton) {
        if (m_menu) {
            platform::keepMenuMnemonics(m_menu);
            m_menu->popup(mapToGlobal(QPoint(0, 0)));
        }
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton || !canTrack()) {
        // The base class ignores the event, which lets the parent widget have it.
        QWidget::mousePressEvent(event);
        return;
    }
    m_tracking = true;
    // Kept in window coordinates, so the distance dragged stays right even if the button moves
    // under the pointer.
    m_pressInWindow = event->scenePosition();
    setHighlighted(true);
    event->accept();
}

void QMXMouseTrackingButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_tracking) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Moves keep arriving while the button is held, even from outside, so the highlight goes out
    // when the pointer leaves and returns when it comes back.
    setHighlighted(rect().contains(event->position().toPoint()));
    const QPointF d = event->scenePosition() - m_pressInWindow;
    // Straight-line distance from the press, which must exceed 10: a move of (6, 8) is exactly 10
    // and does not count, (8, 9) is about 12 and does. The handler is called again for each
    // further move beyond that distance.
    if (std::hypot(d.x(), d.y()) > buttonDragThreshold && m_draggingHandler) {
        bool stop = false;
        m_draggingHandler(event, &stop);
        // Ending the tracking here makes the coming release do nothing. If the handler does not
        // ask to stop, a release inside still clicks.
        if (stop) {
            m_tracking = false;
            setHighlighted(false);
        }
    }
}

void QMXMouseTrackingButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_tracking || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Tracking and highlight are reset before the action runs, so the button is already at rest if
    // the action opens a window or changes the button.
    m_tracking = false;
    const bool inside = rect().contains(event->position().toPoint());
    setHighlighted(false);
    if (inside)
        performClickAction();
}

void QMXMouseTrackingButton::keyPressEvent(QKeyEvent* event)
{
    // Enter on the keypad carries the keypad flag, so that one modifier is let through. With any
    // other modifier, or no action, the key goes to the base class.
    const bool press = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (press && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && canTrack() && !m_action.isEmpty()) {
        event->accept();
        performClickAction();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The right press has opened the mouse's menu already; this is the
// keyboard's (the Menu key or Shift+F10).
void QMXMouseTrackingButton::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_menu) {
        QWidget::contextMenuEvent(event);
        return;
    }
    event->accept();
    // A request from the mouse is accepted but opens nothing, or the menu would pop up twice.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        platform::keepMenuMnemonics(m_menu);
        m_menu->popup(mapToGlobal(QPoint(0, height())));
    }
}

void QMXMouseTrackingButton::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The focus ring is part of the subclasses' painting, so gaining the focus needs a repaint, as
    // does losing it.
    update();
}

void QMXMouseTrackingButton::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void QMXMouseTrackingButton::paintFocusRing(QPainter& painter, double cornerRadius) const
{
    if (!hasFocus())
        return;
    painter.save();
    // The caller may have lowered the opacity; the ring is drawn in full so that focus stays
    // visible on a faded button.
    painter.setOpacity(1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    // Moving in by 1 keeps the 2-wide line wholly inside the widget: it covers 0 to 2 from each
    // edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius, cornerRadius);
    painter.restore();
}

// ---- QMXFlatButton ----

QMXFlatButton::QMXFlatButton(QWidget* parent)
    : QMXMouseTrackingButton(parent)
    , m_titleField(new QLabel(this))
{
    // Comes first because the label's starting geometry is taken from the button's size.
    resize(80, 30);
    m_titleField->setGeometry(
        rect().adjusted(int(m_cornerRadius), int(m_cornerRadius), -int(m_cornerRadius), -int(m_cornerRadius)));
    m_titleField->setAlignment(Qt::AlignCenter);
    m_titleField->setWordWrap(false);
    m_titleField->setTextFormat(Qt::PlainText);
    // Presses on the text must reach the button, which does the tracking.
    m_titleField->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_titleField->setAutoFillBackground(false);
    m_titleField->setMinimumWidth(0);
    // The text's width is ignored as a size hint, so a long title does not force the button wider.
    m_titleField->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Needs the label to exist, as it sets the label's font and rebuilds the constraints. With no
    // font name chosen yet it uses "Lato-Regular".
    setFontSize(14);
    setTextColor(Qt::white);
    updateTitleConstraints();
}

QString QMXFlatButton::title() const
{
    return m_titleField->text();
}

void QMXFlatButton::setTitle(const QString& title)
{
    m_titleField->setText(title);
    setAccessibleName(title);
    updateTitleConstraints();
}

void QMXFlatButton::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    update();
}

void QMXFlatButton::setHoverBackgroundColor(const std::optional<QColor>& color)
{
    m_hoverBackgroundColor = color;
    m_tracksHover = color.has_value();
    // Hover is followed just while there is a hover colour; enterEvent() and leaveEvent() check
    // the same flag.
    setAttribute(Qt::WA_Hover, m_tracksHover);
    update();
}

void QMXFlatButton::setDisabledBackgroundColor(const std::optional<QColor>& color)
{
    m_disabledBackgroundColor = color;
    update();
}

void QMXFlatButton::setIsHovered(bool hovered)
{
    m_hovered = hovered;
    update();
}

void QMXFlatButton::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    updateTitleConstraints();
}

void QMXFlatButton::setHorizontalTextInset(double inset)
{
    m_horizontalTextInset = inset;
    updateTitleConstraints();
}

void QMXFlatButton::setImage(const QImage& image)
{
    m_image = image;
    // An image takes the title's place. The text is kept, and a null image brings it back.
    m_titleField->setVisible(m_image.isNull());
    update();
}

void QMXFlatButton::setAlternateImage(const QImage& image)
{
    m_alternateImage = image;
    update();
}

QColor QMXFlatButton::colorToUseForBackground() const
{
    // Stays empty when hovered without a hover colour or disabled without a disabled colour; the
    // normal background then steps in. Being disabled outranks being hovered.
    std::optional<QColor> chosen;
    if (isEnabled())
        chosen = m_hovered ? m_hoverBackgroundColor : std::optional<QColor>(m_backgroundColor);
    else
        chosen = m_disabledBackgroundColor;
    return chosen.value_or(m_backgroundColor);
}

QFont QMXFlatButton::font() const
{
    return m_titleField->font();
}

void QMXFlatButton::setFont(const QFont& font)
{
    m_titleField->setFont(font);
    updateTitleConstraints();
}

QColor QMXFlatButton::textColor() const
{
    return m_titleField->palette().color(QPalette::WindowText);
}

void QMXFlatButton::setTextColor(const QColor& color)
{
    QPalette palette = m_titleField->palette();
    palette.setColor(QPalette::WindowText, color);
    m_titleField->setPalette(palette);
}

double QMXFlatButton::fontSize() const
{
    return font().pointSizeF();
}

void QMXFlatButton::setFontName(const QString& name)
{
    // pointSizeF() is -1 for a font sized in pixels, so anything below 1 falls back to 14.
    const double size = fontSize() < 1 ? 14 : fontSize();
    m_fontName = name;
    setFont(buttonFontNamed(name, size));
}

void QMXFlatButton::setFontSize(double size)
{
    setFont(buttonFontNamed(m_fontName.isEmpty() ? QStringLiteral("Lato-Regular") : m_fontName, size));
}

double QMXFlatButton::baselineOffsetFromBottom() const
{
    const QFontMetricsF metrics(font());
    const QRect field = m_titleField->geometry();
    // The label centres its line: its baseline sits a descent above the
    // line's bottom.
    const double lineBottom = (field.height() + metrics.height()) / 2;
    const double baselineFromFieldBottom = field.height() - lineBottom + metrics.descent();
    // Adds the space below the label. For a label filling a button 30 high, with a line height of
    // 20 and a descent of 4, the line ends at 25 and the baseline is 30 - 25 + 4 = 9 above the
    // bottom.
    return baselineFromFieldBottom + (height() - (field.y() + field.height()));
}

void QMXFlatButton::updateTitleConstraints()
{
    // The old set must go first, or its margins would hold alongside the new ones.
    platform::deactivateConstraints(m_textFieldConstraints);
    // Radius 4 and inset 6 keep the title at least 10 from each side.
    const double a = m_cornerRadius + m_horizontalTextInset;
    const QHash<QString, double> metrics { { QStringLiteral("a"), a } };
    const QHash<QString, QWidget*> views { { QStringLiteral("_titleField"), m_titleField } };
    // The priorities rank the wishes: the minimum side margins (760) win over centring (740), and
    // both win over filling the width exactly (260).
    platform::LayoutConstraints built
        = platform::constraintsWithVisualFormat(QStringLiteral("|-(>=a)-[_titleField]-(>=a)-|"), metrics, views, 760);
    const platform::LayoutConstraints equal
        = platform::constraintsWithVisualFormat(QStringLiteral("|-(a)-[_titleField]-(a)-|"), metrics, views, 260);
    built.insert(built.end(), equal.begin(), equal.end());
    auto centreX = QMXConstraintForCenteringHorizontallyInSuperview(m_titleField);
    centreX->setPriority(740);
    auto centreY = QMXConstraintForCenteringVerticallyInSuperview(m_titleField);
    centreY->setPriority(740);
    // Leading 1 and descent 4 give -1.5, rounded to -2; whole numbers keep the text off fractional
    // positions.
    const QFontMetricsF fm(font());
    // The leading plus the (downward) descender, as the text's offset.
    centreY->setConstant(std::round((fm.leading() - fm.descent()) * 0.5));
    built.push_back(centreX);
    built.push_back(centreY);
    // Kept so that the next call can deactivate exactly these.
    m_textFieldConstraints = built;
    platform::activateConstraints(m_textFieldConstraints);
}

void QMXFlatButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(alphaValue());
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, m_cornerRadius, m_cornerRadius);
    QColor fill = colorToUseForBackground();
    if (isHighlighted())
        fill = buttonPressedColor(fill);
    painter.fillPath(shape, fill);
    if (borderColor && borderWidth > 0) {
        // Twice as wide, clipped to the shape: a border inside the edge.
        painter.setClipPath(shape);
        // For a border of 2 the pen is 4 wide, and the clip removes the outer 2.
        painter.strokePath(shape, QPen(*borderColor, 2 * borderWidth));
    }
    if (!m_image.isNull()) {
        // The distance at which the image's corners just touch the rounded corners' arcs: radius
        // 10 gives 2.93, rounded to 3.
        const double inset = std::round(float(m_cornerRadius - m_cornerRadius * 0.7071067811865476));
        QRectF imageRect = bounds.adjusted(inset, inset, -inset, -inset);
        const double alpha = isEnabled() ? 1.0 : 0.25;
        const QSizeF size = m_image.deviceIndependentSize();
        // Keeps a small image from being enlarged: 16 × 16 in an area of 74 × 24 is drawn at its
        // own size, centred. One with cap insets is meant to stretch and keeps the full area.
        if (!imageHasCapInsets && (imageRect.height() > size.height() || imageRect.width() > size.width()))
            imageRect = QRectF(bounds.center() - QPointF(size.width() / 2, size.height() / 2), size);
        QMXDrawImageInRect(painter, m_image, imageRect, QMXContentMode::aspectFit, alpha);
    }
    // The border's clip would otherwise still apply to the focus ring.
    painter.setClipping(false);
    paintFocusRing(painter, m_cornerRadius);
}

void QMXFlatButton::enterEvent(QEnterEvent* event)
{
    if (m_tracksHover)
        setIsHovered(true);
    QMXMouseTrackingButton::enterEvent(event);
}

void QMXFlatButton::leaveEvent(QEvent* event)
{
    if (m_tracksHover)
        setIsHovered(false);
    QMXMouseTrackingButton::leaveEvent(event);
}

void QMXFlatButton::changeEvent(QEvent* event)
{
    // Both the background colour and the image's opacity depend on the enabled state.
    if (event->type() == QEvent::EnabledChange)
        update();
    QMXMouseTrackingButton::changeEvent(event);
}

// ---- QMXMultiStateButton ----

QMXMultiStateButton::QMXMultiStateButton(QWidget* parent)
    : QMXMouseTrackingButton(parent)
{
}

void QMXMultiStateButton::setOnImage(const QImage& image)
{
    m_onImage = image;
    update();
}

void QMXMultiStateButton::setOffImage(const QImage& image)
{
    m_offImage = image;
    update();
}

void QMXMultiStateButton::setMixedImage(const QImage& image)
{
    m_mixedImage = image;
    update();
}

void QMXMultiStateButton::setState(qint64 state)
{
    m_state = state;
    update();
}

// The states are 1 for on, 0 for off and -1 for mixed. When the matching image is missing, or the
// state is another number, the first image present in the order on, off, mixed is used; with none
// set the result is a null image.
QImage QMXMultiStateButton::imageForState(qint64 state) const
{
    QImage chosen;
    if (state == -1)
        chosen = m_mixedImage;
    else if (state == 0)
        chosen = m_offImage;
    else if (state == 1)
        chosen = m_onImage;
    if (!chosen.isNull())
        return chosen;
    for (const QImage* image : { &m_onImage, &m_offImage, &m_mixedImage }) {
        if (!image->isNull())
            return *image;
    }
    return {};
}

QImage QMXMultiStateButton::shownImage() const
{
    qint64 shown = m_state;
    // While pressed, the button previews the next state: on shows off, while off and mixed show
    // on. The stored state is untouched; changing it takes a call to setState().
    if (isHighlighted())
        shown = m_state == 1 ? 0 : 1;
    return imageForState(shown);
}

QSize QMXMultiStateButton::sizeHint() const
{
    // Follows the stored state, not the pressed preview, so pressing does not alter the hint. A 40
    // × 40 image with a pixel ratio of 2 asks for 20 × 20.
    return imageForState(m_state).deviceIndependentSize().toSize();
}

void QMXMultiStateButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(alphaValue());
    // The image is stretched to the whole button, so a button not sized to its hint may distort
    // it.
    QMXDrawImageInRect(painter, shownImage(), rect(), QMXContentMode::scaleToFill);
    paintFocusRing(painter, 3);
}
