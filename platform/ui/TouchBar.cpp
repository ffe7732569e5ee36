// The command-strip model: items and their widgets, and bars combined along the responder chain.
#include "platform/ui/TouchBar.h"

#include "platform/ui/CommandRouter.h"
#include "platform/ui/CommandStrip.h"

#include <QAction>
#include <QToolButton>

namespace platform {

// Builds the widgets behind command-strip items and finds items by identifier. An item gets its
// widget from makeView() on first use, or through setViewObject(), and deletes it in its
// destructor. The button factories wrap an action in a tool button and hand it to a custom item. A
// popover item keeps a shown flag and tells CommandStrip when it flips.
const QString TouchBar::OtherItemsProxy = QStringLiteral("qm.touchbar.other-items-proxy");
const QString TouchBar::FlexibleSpace = QStringLiteral("qm.touchbar.flexible-space");
const QString TouchBar::FixedSpaceSmall = QStringLiteral("qm.touchbar.fixed-space-small");

TouchBarItem::TouchBarItem(QString identifier)
    : m_identifier(std::move(identifier))
{
}

TouchBarItem::~TouchBarItem()
{
    delete m_view.data();
}

QWidget* TouchBarItem::view()
{
    // The QPointer turns null when the widget is deleted elsewhere, and makeView() is then asked
    // again.
    if (!m_view)
        m_view = makeView();
    return m_view.data();
}

void TouchBarItem::setViewObject(QWidget* view)
{
    // Without this check, setting the current widget again would delete the very widget about to
    // be stored.
    if (view == m_view.data())
        return;
    delete m_view.data();
    m_view = view;
}

CustomTouchBarItem::CustomTouchBarItem(QString identifier)
    : TouchBarItem(std::move(identifier))
{
}

CustomTouchBarItem::~CustomTouchBarItem() = default;

void CustomTouchBarItem::setView(QWidget* view)
{
    setViewObject(view);
}

QWidget* CustomTouchBarItem::makeView()
{
    return nullptr;
}

namespace {

QToolButton* touchBarButton(const QString& identifier, QAction* action)
{
    auto* button = new QToolButton;
    button->setObjectName(identifier);
    // The style is chosen once, from the icon the action has now, so callers set the icon before
    // calling this.
    button->setToolButtonStyle(action->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    button->setDefaultAction(action);
    action->setParent(button);
    return button;
}

} // namespace

std::shared_ptr<CustomTouchBarItem> CustomTouchBarItem::commandButton(
    const QString& identifier, const QString& title, const QIcon& icon, const QString& selector, QObject* target)
{
    auto item = std::make_shared<CustomTouchBarItem>(identifier);
    QAction* action = CommandRouter::makeCommandAction(selector, title, {}, nullptr, target);
    action->setIcon(icon);
    item->setView(touchBarButton(identifier, action));
    return item;
}

std::shared_ptr<CustomTouchBarItem> CustomTouchBarItem::callbackButton(
    const QString& identifier, const QString& title, const QIcon& icon, std::function<void()> callback)
{
    auto item = std::make_shared<CustomTouchBarItem>(identifier);
    auto* action = new QAction(icon, title);
    // With the action as context, the connection and the callback it holds end with the action,
    // which the button owns.
    QObject::connect(action, &QAction::triggered, action, [callback = std::move(callback)] {
        if (callback)
            callback();
    });
    item->setView(touchBarButton(identifier, action));
    return item;
}

PopoverTouchBarItem::PopoverTouchBarItem(QString identifier)
    : TouchBarItem(std::move(identifier))
{
}

PopoverTouchBarItem::~PopoverTouchBarItem()
{
    // The strip is told while the popover members still exist; the base destructor deletes the
    // button after that.
    if (m_popoverShown)
        CommandStrip::popoverItemWillGo(this);
}

void PopoverTouchBarItem::setCollapsedLabel(const QString& label)
{
    m_label = label;
    updateButton();
}

void PopoverTouchBarItem::setCollapsedIcon(const QIcon& icon)
{
    m_icon = icon;
    updateButton();
}

void PopoverTouchBarItem::showPopover()
{
    if (m_popoverShown || !m_popoverBar)
        return;
    // The flag changes before the strip is told, so isPopoverShown() gives the new state during
    // that call.
    m_popoverShown = true;
    CommandStrip::popoverItemChanged(this);
}

void PopoverTouchBarItem::dismissPopover()
{
    if (!m_popoverShown)
        return;
    m_popoverShown = false;
    CommandStrip::popoverItemChanged(this);
}

QWidget* PopoverTouchBarItem::makeView()
{
    auto* button = new QToolButton;
    button->setObjectName(identifier());
    QObject::connect(button, &QToolButton::clicked, button, [this] { showPopover(); });
    button->setText(m_label);
    button->setIcon(m_icon);
    return button;
}

void PopoverTouchBarItem::updateButton()
{
    auto* button = qobject_cast<QToolButton*>(view());
    if (!button)
        return;
    // view() may just have made the button with these values.
    button->setText(m_label);
    button->setIcon(m_icon);
    // The label is tested first: a label without an icon gives text only, both give text beside
    // the icon, and neither gives icon only.
    button->setToolButtonStyle(m_label.isEmpty() ? Qt::ToolButtonIconOnly
            : m_icon.isNull()                    ? Qt::ToolButtonTextOnly
                                                 : Qt::ToolButtonTextBesideIcon);
}

// Searches the template items, not the identifier list. Null entries are skipped, and of two items
// with the same identifier the first wins. The returned pointer carries no ownership.
TouchBarItem* TouchBar::itemForIdentifier(const QString& identifier) const
{
    for (const auto& item : m_items) {
        if (item && item->identifier() == identifier)
            return item.get();
    }
    return nullptr;
}

} // namespace platform
