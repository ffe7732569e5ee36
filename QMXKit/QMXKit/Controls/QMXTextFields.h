#pragma once
// Small text controls.
//
// ClickableTextField is a label that behaves like a link or a button: a
// click runs its handler (or sends its action), a right click asks a
// handler for a menu, it answers a one-character key equivalent,
// highlights while pressed and paints a rounded hover background. With
// allowStandardTextFieldMouseEditing the label handles the mouse as usual
// (selecting its text) and every press runs the action; without it a click
// (press and release inside) runs it once. A field that takes the focus is
// pressed with Space or Return and shows a focus ring; screen readers see a
// push button (QMXKitAccessibility.h).
//
// QMXHoverableLabel changes its text colour while the pointer is over it.
//
// QMXLatoTextFieldCell draws its text in a rectangle 4 points narrower,
// moved 2 right and 2 up, for the metrics of the Lato face.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QColor>
#include <QLabel>
#include <QPointer>

#include <functional>
#include <optional>

class QMenu;

class QMXKIT_EXPORT ClickableTextField : public QLabel {
    Q_OBJECT
public:
    explicit ClickableTextField(QWidget* parent = nullptr);

    // Runs instead of the action when set.
    std::function<void()> clickHandler;
    // Supplies the context menu when set.
    std::function<QMenu*(ClickableTextField* field, QContextMenuEvent* event)> clickMenuHandler;

    QString action() const { return m_action; }
    void setAction(const QString& action) { m_action = action; }
    QObject* target() const { return m_target.data(); }
    void setTarget(QObject* target) { m_target = target; }

    std::optional<QColor> hoverBackgroundColor() const { return m_hoverBackgroundColor; }
    void setHoverBackgroundColor(const std::optional<QColor>& color);
    bool isHovering() const { return m_hovering; }
    void setIsHovering(bool hovering);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    bool allowStandardTextFieldMouseEditing() const { return m_allowStandardMouseEditing; }
    void setAllowStandardTextFieldMouseEditing(bool allow);

    QString keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(const QString& key);
    Qt::KeyboardModifiers keyEquivalentModifierMask() const { return m_keyEquivalentModifierMask; }
    void setKeyEquivalentModifierMask(Qt::KeyboardModifiers mask);
    // A match runs the action when enabled and answers true even when not.
    bool performKeyEquivalent(const QKeyEvent& event);

    void performActionIfPossible();
    void performAction();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_action;
    QPointer<QObject> m_target;
    std::optional<QColor> m_hoverBackgroundColor;
    bool m_hovering = false;
    bool m_highlighted = false;
    bool m_allowStandardMouseEditing = false;
    bool m_pressedInside = false;
    QString m_keyEquivalent;
    Qt::KeyboardModifiers m_keyEquivalentModifierMask;
};

class QMXKIT_EXPORT QMXHoverableLabel : public QLabel {
    Q_OBJECT
public:
    explicit QMXHoverableLabel(QWidget* parent = nullptr);

    std::optional<QColor> hoverTextColor() const { return m_hoverTextColor; }
    void setHoverTextColor(const std::optional<QColor>& color);
    QColor textColor() const;
    void setTextColor(const QColor& color);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::optional<QColor> m_hoverTextColor;
    std::optional<QColor> m_regularTextColor;
};

class QMXKIT_EXPORT QMXLatoTextFieldCell : public QLabel {
    Q_OBJECT
public:
    explicit QMXLatoTextFieldCell(QWidget* parent = nullptr);
    // Where the text goes within `frame`.
    static QRect textRectForFrame(const QRect& frame);

protected:
    void paintEvent(QPaintEvent* event) override;
};
