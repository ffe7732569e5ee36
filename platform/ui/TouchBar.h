#pragma once
// The command-strip model (the stand-in for a touch-sensitive key row): a
// bar is a list of item identifiers with the items that stand for them.
// Responders offer bars (Responder::makeTouchBar); the command strip under a
// window's toolbar shows the bar of the window's chain: the outermost bar,
// with the items of the bars nearer the first responder at its
// OtherItemsProxy place. Items own their widgets.
//
// Main thread only.

#include "platform_ui_export.h"
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace platform {

class TouchBar;

class PLATFORM_UI_EXPORT TouchBarItem {
public:
    explicit TouchBarItem(QString identifier);
    virtual ~TouchBarItem();
    TouchBarItem(const TouchBarItem&) = delete;
    TouchBarItem& operator=(const TouchBarItem&) = delete;

    const QString& identifier() const { return m_identifier; }
    // Items of lower priority give way first when the strip is too narrow.
    void setVisibilityPriority(int priority) { m_priority = priority; }
    int visibilityPriority() const { return m_priority; }
    void setCustomizationLabel(const QString& label) { m_customizationLabel = label; }
    QString customizationLabel() const { return m_customizationLabel; }

    // The widget shown for the item (made on first use, owned by the item).
    QWidget* view();

protected:
    virtual QWidget* makeView() = 0;
    void setViewObject(QWidget* view);

private:
    QString m_identifier;
    int m_priority = 0;
    QString m_customizationLabel;
    QPointer<QWidget> m_view;
};

// An item with a widget of the caller's, or a button.
class PLATFORM_UI_EXPORT CustomTouchBarItem : public TouchBarItem {
public:
    explicit CustomTouchBarItem(QString identifier);
    ~CustomTouchBarItem() override;

    // The item's widget (owned by the item from now on).
    void setView(QWidget* view);
    // A button that sends the command: to `target` when given, else up the
    // current chain; it is enabled only while someone takes the command.
    static std::shared_ptr<CustomTouchBarItem> commandButton(const QString& identifier, const QString& title,
        const QIcon& icon, const QString& selector, QObject* target = nullptr);
    // A button that runs the callback.
    static std::shared_ptr<CustomTouchBarItem> callbackButton(
        const QString& identifier, const QString& title, const QIcon& icon, std::function<void()> callback);

protected:
    QWidget* makeView() override;
};

// An item that opens another bar in the strip's place; the strip shows that
// bar with a close button until it is dismissed.
class PLATFORM_UI_EXPORT PopoverTouchBarItem : public TouchBarItem {
public:
    explicit PopoverTouchBarItem(QString identifier);
    ~PopoverTouchBarItem() override;

    void setCollapsedLabel(const QString& label);
    QString collapsedLabel() const { return m_label; }
    void setCollapsedIcon(const QIcon& icon);
    void setPopoverTouchBar(std::shared_ptr<TouchBar> bar) { m_popoverBar = std::move(bar); }
    const std::shared_ptr<TouchBar>& popoverTouchBar() const { return m_popoverBar; }

    void showPopover();
    void dismissPopover();
    bool isPopoverShown() const { return m_popoverShown; }

protected:
    QWidget* makeView() override;

private:
    void updateButton();

    QString m_label;
    QIcon m_icon;
    std::shared_ptr<TouchBar> m_popoverBar;
    bool m_popoverShown = false;
};

class PLATFORM_UI_EXPORT TouchBar {
public:
    // Where the items of the bars nearer the first responder go.
    static const QString OtherItemsProxy;
    static const QString FlexibleSpace;
    static const QString FixedSpaceSmall;

    TouchBar() = default;
    TouchBar(const TouchBar&) = delete;
    TouchBar& operator=(const TouchBar&) = delete;

    void setDefaultItemIdentifiers(const QStringList& identifiers) { m_identifiers = identifiers; }
    const QStringList& defaultItemIdentifiers() const { return m_identifiers; }
    void setTemplateItems(std::vector<std::shared_ptr<TouchBarItem>> items) { m_items = std::move(items); }
    const std::vector<std::shared_ptr<TouchBarItem>>& templateItems() const { return m_items; }
    // The template item with that identifier; null when there is none.
    TouchBarItem* itemForIdentifier(const QString& identifier) const;

private:
    QStringList m_identifiers;
    std::vector<std::shared_ptr<TouchBarItem>> m_items;
};

} // namespace platform
