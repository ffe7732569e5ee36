#pragma once
// The command strip: an optional row of buttons under a window's toolbar
// (off by default) showing the bar of the window's responder chain (see
// TouchBar.h). It follows the focus: it updates after the first responder
// changes and whenever a responder drops its bar. A popover item's bar
// replaces the row, with a close button, until it is dismissed.
//
// Main thread only.

#include "platform_ui_export.h"
#include <QStringList>
#include <QToolBar>

#include <memory>
#include <vector>

class QHBoxLayout;

namespace platform {

class PopoverTouchBarItem;
class TouchBar;
class TouchBarItem;

class PLATFORM_UI_TESTING_EXPORT CommandStrip : public QToolBar {
    Q_OBJECT
public:
    struct Entry {
        QString identifier;
        TouchBarItem* item = nullptr; // null for spaces
    };

    explicit CommandStrip(QWidget* window);
    ~CommandStrip() override;

    // What the strip shows, in order (spaces included).
    QStringList shownIdentifiers() const;
    TouchBarItem* shownItem(const QString& identifier) const;
    // The popover item whose bar is shown; null when the row is shown.
    PopoverTouchBarItem* openPopoverItem() const { return m_openPopover; }

    void setNeedsUpdate();
    void updateNow();
    static void setAllNeedUpdate();

    // The composed bar of the chain from `firstResponder`, and the bars it
    // uses (their items live as long as they do).
    static std::vector<Entry> composedEntries(QObject* firstResponder, std::vector<std::shared_ptr<TouchBar>>* bars);

    // From the popover items.
    static void popoverItemChanged(PopoverTouchBarItem* item);
    static void popoverItemWillGo(PopoverTouchBarItem* item);

private:
    void showEntries(std::vector<Entry> entries);
    void clearRow();

    QWidget* m_row;
    QHBoxLayout* m_layout;
    std::vector<std::shared_ptr<TouchBar>> m_bars;
    std::vector<Entry> m_entries;
    PopoverTouchBarItem* m_openPopover = nullptr;
    bool m_updatePending = false;
};

} // namespace platform
