#pragma once
// The kit's own buttons: widgets that track the mouse themselves.
//
// QMXMouseTrackingButton highlights while pressed with the pointer inside,
// sends its action when released inside, hands drags beyond 10 points to an
// optional handler (which may end the press, for instance to start a drag of
// its own), answers a one-character key equivalent and shows its menu on a
// right click (and on the keyboard's menu keys). Its action is a command
// (selector text): to its target when it has one, else along the responder
// chain from the button. With the focus, Space and Return press it; screen
// readers see a push button with a press action (QMXKitAccessibility.h).
//
// QMXFlatButton paints a flat rounded rectangle in a plain colour (hover,
// pressed and disabled variants), an optional inner border, and either a
// centred one-line title or an image.
//
// QMXMultiStateButton shows one of three images for the states on (1), off
// (0) and mixed (−1); its owner sets the state. While pressed it previews the
// other look.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/ui/LayoutConstraints.h"
#include "platform/ui/Responder.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
#include <QMenu>
class QPainter;
class QShortcut;

class QMXKIT_EXPORT QMXMouseTrackingButton : public QWidget {
    Q_OBJECT
public:
    // The drag event's position in the window and whether to end the press.
    using DraggingHandler = std::function<void(QMouseEvent* event, bool* stop)>;

    explicit QMXMouseTrackingButton(QWidget* parent = nullptr);

    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    QString action() const { return m_action; }
    void setAction(const QString& action) { m_action = action; }
    QObject* target() const { return m_target.data(); }
    void setTarget(QObject* target) { m_target = target; }

    // 0 to 1; at 0.05 or less the button neither highlights nor fires.
    double alphaValue() const { return m_alphaValue; }
    void setAlphaValue(double alpha);

    QString keyEquivalent() const { return m_keyEquivalent; }
    // Empty clears it; only the first character is kept, and an upper-case
    // letter adds Shift to the modifier mask.
    void setKeyEquivalent(const QString& key);
    Qt::KeyboardModifiers keyEquivalentModifierMask() const { return m_keyEquivalentModifierMask; }
    // Only Shift, Ctrl, Alt and Meta are kept.
    void setKeyEquivalentModifierMask(Qt::KeyboardModifiers mask);
    // Whether the key press is the button's key equivalent (it then sends
    // the action); the button must have an action.
    bool performKeyEquivalent(const QKeyEvent& event);

    DraggingHandler draggingHandler() const { return m_draggingHandler; }
    void setDraggingHandler(DraggingHandler handler) { m_draggingHandler = std::move(handler); }

    QMenu* menu() const { return m_menu.data(); }
    void setMenu(QMenu* menu) { m_menu = menu; }

    // Sends the action (nothing while disabled or nearly transparent).
    void performClickAction();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool canTrack() const;
    // The focus ring of a button that has the keyboard's focus.
    void paintFocusRing(QPainter& painter, double cornerRadius) const;

private:
    void updateShortcut();

    bool m_highlighted = false;
    QString m_action;
    QPointer<QObject> m_target;
    double m_alphaValue = 1;
    QString m_keyEquivalent;
    Qt::KeyboardModifiers m_keyEquivalentModifierMask = Qt::ControlModifier;
    DraggingHandler m_draggingHandler;
    QPointer<QMenu> m_menu;
    QPointer<QShortcut> m_shortcut;
    bool m_tracking = false;
    QPointF m_pressInWindow;
};

class QMXKIT_EXPORT QMXFlatButton : public QMXMouseTrackingButton {
    Q_OBJECT
public:
    explicit QMXFlatButton(QWidget* parent = nullptr);

    QLabel* titleField() const { return m_titleField; }
    QString title() const;
    void setTitle(const QString& title);

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    std::optional<QColor> hoverBackgroundColor() const { return m_hoverBackgroundColor; }
    // A colour makes the button follow the pointer; none stops it.
    void setHoverBackgroundColor(const std::optional<QColor>& color);
    std::optional<QColor> disabledBackgroundColor() const { return m_disabledBackgroundColor; }
    void setDisabledBackgroundColor(const std::optional<QColor>& color);
    bool isHovered() const { return m_hovered; }
    void setIsHovered(bool hovered);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    double horizontalTextInset() const { return m_horizontalTextInset; }
    void setHorizontalTextInset(double inset);
    // Stored only: drawn with the next repaint.
    std::optional<QColor> borderColor;
    double borderWidth = 0;
    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    // Kept for subclasses; not drawn here.
    QImage alternateImage() const { return m_alternateImage; }
    void setAlternateImage(const QImage& image);
    // An image with cap insets is always drawn into the inset rectangle.
    bool imageHasCapInsets = false;

    // hover when enabled and hovered, else the plain colour; disabled: the
    // disabled colour; a missing choice falls back to the plain colour.
    QColor colorToUseForBackground() const;

    QFont font() const;
    void setFont(const QFont& font);
    QColor textColor() const;
    void setTextColor(const QColor& color);
    double fontSize() const;
    QString fontName() const { return m_fontName; }
    // "System" is the system font; the size stays (14 when below 1).
    void setFontName(const QString& name);
    // The named font ("Lato-Regular" when none) at the size.
    void setFontSize(double size);

    // The title's baseline, from the button's bottom.
    double baselineOffsetFromBottom() const;
    const platform::LayoutConstraints& textFieldConstraints() const { return m_textFieldConstraints; }
    // Rebuilds the title's constraints.
    void updateTitleConstraints();

    QSize sizeHint() const override { return QSize(-1, -1); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QLabel* m_titleField;
    QColor m_backgroundColor = Qt::blue;
    std::optional<QColor> m_hoverBackgroundColor;
    std::optional<QColor> m_disabledBackgroundColor;
    bool m_hovered = false;
    bool m_tracksHover = false;
    double m_cornerRadius = 8;
    double m_horizontalTextInset = 2;
    QImage m_image;
    QImage m_alternateImage;
    QString m_fontName = QStringLiteral("Lato-Regular");
    platform::LayoutConstraints m_textFieldConstraints;
};

class QMXKIT_EXPORT QMXMultiStateButton : public QMXMouseTrackingButton {
    Q_OBJECT
public:
    explicit QMXMultiStateButton(QWidget* parent = nullptr);

    QImage onImage() const { return m_onImage; }
    void setOnImage(const QImage& image);
    QImage offImage() const { return m_offImage; }
    void setOffImage(const QImage& image);
    QImage mixedImage() const { return m_mixedImage; }
    void setMixedImage(const QImage& image);
    qint64 state() const { return m_state; }
    void setState(qint64 state);

    // −1, 0, 1: mixed, off, on; a missing image or another state: the first
    // present of on, off, mixed.
    QImage imageForState(qint64 state) const;
    // The image shown now (while pressed: the other look).
    QImage shownImage() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_onImage;
    QImage m_offImage;
    QImage m_mixedImage;
    qint64 m_state = 0;
};
