#pragma once
// A split view whose first divider's position can be kept in a preference
// and put back: applyDefaultPosition() applies the stored position once
// the view is on screen (at once when it already is, else on its first
// showing), saveAsDefaultPosition() stores it. The dividers are drawn in a
// colour of their own (the palette's separator shade unless one is set),
// and the position can be animated (animateSplitPosition()).
// QMXRootWindowSplitView is the journal window's: one-pixel dividers, the
// position in the preference rootWindowSplitViewPosition.
//
// Main thread only.

#include <QColor>
#include <QPointer>
#include <QSplitter>
#include <QString>

class QPropertyAnimation;

class QMXSplitView : public QSplitter {
    Q_OBJECT
    Q_PROPERTY(double splitPosition READ splitPosition WRITE setSplitPosition)
public:
    explicit QMXSplitView(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    // An invalid colour follows the palette (its Mid shade).
    QColor dividerColor() const;
    void setDividerColor(const QColor& colour);
    int dividerThickness() const { return handleWidth(); }
    void setDividerThickness(int thickness) { setHandleWidth(thickness); }

    // The QMXPrefs property holding the first divider's position; empty for
    // none.
    const QString& prefSelectorForDefaults() const { return m_prefSelector; }
    void setPrefSelectorForDefaults(const QString& selector) { m_prefSelector = selector; }
    // The stored position is still to be applied once the view is shown.
    bool restoreDefaultsWhenAddedToWindow() const { return m_restoreWhenShown; }

    // The far edge of the first pane along the split; 0 without panes or
    // with the first one collapsed.
    double splitPosition() const;
    // Moves the first divider (within what the panes allow).
    void setSplitPosition(double position);
    // Moves it there over `milliseconds`.
    void animateSplitPosition(double position, int milliseconds = 200);

    void applyDefaultPosition();
    void saveAsDefaultPosition();

protected:
    // A position of a subclass's own when none is stored; nothing here.
    virtual void restoreNonSavedDefaultPositions() { }
    bool event(QEvent* event) override;
    QSplitterHandle* createHandle() override;

private:
    bool isOnScreen() const;

    QColor m_dividerColor;
    QString m_prefSelector;
    bool m_restoreWhenShown = false;
    QPointer<QPropertyAnimation> m_animation;
};

class QMXRootWindowSplitView : public QMXSplitView {
    Q_OBJECT
public:
    explicit QMXRootWindowSplitView(QWidget* parent = nullptr);
};
