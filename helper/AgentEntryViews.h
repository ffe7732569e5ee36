#pragma once
// The small views around the helper's quick entry: the window it is shown
// in, the coloured header with the arrow pointing up at the tray icon, and
// the root view that shows or hides the reminder's message and snooze
// button.
//
// Main thread only.

#include <QColor>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

// The window of the quick entry: frameless beside the tray icon (a
// popover), titled elsewhere; above other windows, on every desktop, not
// in the task bar. Escape closes it; so does losing the focus while it is
// a popover, unless the host says to wait (a confirmation is up).
class AgentEntryWindow : public QWidget {
    Q_OBJECT
public:
    enum class Style { Popover, Window };
    explicit AgentEntryWindow(Style style);

    Style style() const { return m_style; }
    QString entryMetadataText;
    // Asked when the popover loses the focus; true lets it close.
    std::function<bool()> shouldCloseWhenInactive;

signals:
    void willClose();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Style m_style;
};

// Where a popover that overflows the screen goes: moved left by the
// overflow past the right edge plus 5 and up by 10, without the arrow.
struct AgentPopoverPlacement {
    QPoint origin;
    bool showTriangle = true;
};
AgentPopoverPlacement agentPlacePopover(const QRect& frame, const QRect& screen);

// The header: a 20-pixel strip on top (clear, or holding the arrow's
// triangle) and the rest filled with the colour.
class AgentWindowHeaderView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStripHeight = 20;
    explicit AgentWindowHeaderView(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool showTriangle() const { return m_showTriangle; }
    void setShowTriangle(bool show);
    // The clear strip on top exists only over a popover; a window starts
    // with the colour.
    bool showsStrip() const { return m_showsStrip; }
    void setShowsStrip(bool shows);
    // The filled shape for a size: the rest below the strip, and the
    // triangle (tip at the top edge above the middle, base 20 lower, 40 wide)
    // when shown.
    static QPainterPath pathForSize(const QSize& size, bool showTriangle, bool showsStrip = true);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    bool m_showTriangle = false;
    bool m_showsStrip = true;
};

// The controller's root view: header, reminder controls, and the
// placeholder that receives the kit's quick-entry view.
class QMXAEntryRootView : public QWidget {
    Q_OBJECT
public:
    explicit QMXAEntryRootView(QWidget* parent = nullptr);

    bool showsReminderControls() const { return m_showsReminderControls; }
    void setShowsReminderControls(bool shows);
    bool showTriangle() const;
    void setShowTriangle(bool show);

    AgentWindowHeaderView* headerView() const { return m_header; }
    QWidget* reminderButtonsContainer() const { return m_reminderButtonsContainer; }
    QLabel* reminderMessageTF() const { return m_reminderMessageTF; }
    QPushButton* snoozeButton() const { return m_snoozeButton; }
    QWidget* quickEntryPlaceholderView() const { return m_placeholder; }
    QToolButton* closeButton() const { return m_closeButton; }
    QToolButton* moreButton() const { return m_moreButton; }
    QToolButton* popoutButton() const { return m_popoutButton; }
    QWidget* quickEntryView() const { return m_quickEntryView; }
    void setQuickEntryView(QWidget* view);

private:
    bool m_showsReminderControls = true;
    AgentWindowHeaderView* m_header = nullptr;
    QWidget* m_reminderButtonsContainer = nullptr;
    QLabel* m_reminderMessageTF = nullptr;
    QPushButton* m_snoozeButton = nullptr;
    QWidget* m_placeholder = nullptr;
    QToolButton* m_closeButton = nullptr;
    QToolButton* m_moreButton = nullptr;
    QToolButton* m_popoutButton = nullptr;
    QWidget* m_quickEntryView = nullptr;
};
