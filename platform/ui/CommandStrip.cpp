// The command strip: showing the chain's bar under the toolbar, updating after focus changes, and
// popover bars with a close button.
#include "platform/ui/CommandStrip.h"

#include "platform/ui/CommandRouter.h"
#include "platform/ui/ResponderChain.h"
#include "platform/ui/TouchBar.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace platform {

namespace {

// The live strips, held in a function-local static that is built on first use. Constructors append
// and destructors remove, so the static methods can reach each window's strip.
QList<QPointer<CommandStrip>>& commandStrips()
{
    static QList<QPointer<CommandStrip>> strips;
    return strips;
}

// Marks the strip's own close button. clearRow deletes a widget with this name and merely detaches
// the others, which belong to their items.
const char* const stripCloseName = "qm_commandStripClose";

} // namespace

CommandStrip::CommandStrip(QWidget* window)
    : QToolBar(window)
{
    setObjectName(QStringLiteral("qm_commandStrip"));
    setMovable(false);
    setFloatable(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    m_row = new QWidget(this);
    m_row->setObjectName(QStringLiteral("qm_commandStripRow"));
    m_layout = new QHBoxLayout(m_row);
    m_layout->setContentsMargins(4, 2, 4, 2);
    addWidget(m_row);
    commandStrips().append(this);
    // The update is queued rather than run inside the signal, so the chain is read once the focus
    // change has been handled.
    connect(qApp, &QApplication::focusChanged, this, &CommandStrip::setNeedsUpdate);
    // The row is attached, not the strip, because showEntries puts the buttons' actions on m_row.
    CommandRouter::shared().attachToolBar(m_row);
    setNeedsUpdate();
}

CommandStrip::~CommandStrip()
{
    // Item views are children of the row while shown. Detaching them first keeps the base
    // destructor from deleting widgets that the items own.
    clearRow();
    commandStrips().removeAll(QPointer<CommandStrip>(this));
}

QStringList CommandStrip::shownIdentifiers() const
{
    QStringList identifiers;
    for (const Entry& entry : m_entries)
        identifiers.append(entry.identifier);
    return identifiers;
}

TouchBarItem* CommandStrip::shownItem(const QString& identifier) const
{
    for (const Entry& entry : m_entries) {
        if (entry.item && entry.identifier == identifier)
            return entry.item;
    }
    return nullptr;
}

// Folds several requests into one update: the first sets the flag and starts a zero timer, later
// ones return until updateNow clears it. The timer is bound to this strip and does not fire once
// the strip is gone.
void CommandStrip::setNeedsUpdate()
{
    if (m_updatePending)
        return;
    m_updatePending = true;
    QTimer::singleShot(0, this, &CommandStrip::updateNow);
}

void CommandStrip::setAllNeedUpdate()
{
    for (const QPointer<CommandStrip>& strip : std::as_const(commandStrips())) {
        if (strip)
            strip->setNeedsUpdate();
    }
}

// Walks the chain outward from the first responder, wrapping what has been composed so far in each
// further bar. With an inner bar A, B and an outer bar C, proxy, D the result is C, A, B, D; an
// outer bar without the proxy drops A and B. Identifiers for which the bar has no item are left
// out. The entries hold raw item pointers, so the caller must keep the bars it receives.
std::vector<CommandStrip::Entry> CommandStrip::composedEntries(
    QObject* firstResponder, std::vector<std::shared_ptr<TouchBar>>* bars)
{
    std::vector<Entry> inner;
    for (QObject* object : ResponderChain::chainFrom(firstResponder)) {
        Responder* responder = ResponderChain::responderFor(object);
        std::shared_ptr<TouchBar> bar = responder ? responder->touchBar() : nullptr;
        if (!bar)
            continue;
        if (bars)
            bars->push_back(bar);
        // An outer bar wins; the inner ones show only at its proxy.
        std::vector<Entry> outer;
        for (const QString& identifier : bar->defaultItemIdentifiers()) {
            if (identifier == TouchBar::OtherItemsProxy) {
                outer.insert(outer.end(), inner.begin(), inner.end());
            } else if (identifier == TouchBar::FlexibleSpace || identifier == TouchBar::FixedSpaceSmall) {
                outer.push_back({ identifier, nullptr });
            } else if (TouchBarItem* item = bar->itemForIdentifier(identifier)) {
                outer.push_back({ identifier, item });
            }
        }
        inner = std::move(outer);
    }
    return inner;
}

void CommandStrip::updateNow()
{
    // Cleared before the work, so a request made during the update starts a new timer.
    m_updatePending = false;
    // While a popover is open the chain is not read and m_bars stays as it is, which keeps hold of
    // the bars composed before it opened.
    if (m_openPopover) {
        std::vector<Entry> entries;
        for (const QString& identifier : m_openPopover->popoverTouchBar()->defaultItemIdentifiers()) {
            if (identifier == TouchBar::FlexibleSpace || identifier == TouchBar::FixedSpaceSmall)
                entries.push_back({ identifier, nullptr });
            else if (TouchBarItem* item = m_openPopover->popoverTouchBar()->itemForIdentifier(identifier))
                entries.push_back({ identifier, item });
        }
        showEntries(std::move(entries));
        return;
    }
    std::vector<std::shared_ptr<TouchBar>> bars;
    std::vector<Entry> entries = composedEntries(ResponderChain::firstResponder(window()), &bars);
    // The bars must outlive the row that shows their items.
    std::vector<std::shared_ptr<TouchBar>> previous = std::move(m_bars);
    // The old bars are released when this method returns, after showEntries has taken their views
    // out of the row.
    m_bars = std::move(bars);
    showEntries(std::move(entries));
}

void CommandStrip::clearRow()
{
    for (QAction* action : m_row->actions())
        m_row->removeAction(action);
    // takeAt hands over the layout item, which is deleted here; that does not delete its widget.
    // Stretches and spacings have no widget.
    while (QLayoutItem* child = m_layout->takeAt(0)) {
        if (QWidget* widget = child->widget()) {
            if (widget->objectName() == QLatin1String(stripCloseName)) {
                delete widget;
            } else {
                // The item owns its widget; it only leaves the row.
                widget->hide();
                widget->setParent(nullptr);
            }
        }
        delete child;
    }
}

void CommandStrip::showEntries(std::vector<Entry> entries)
{
    clearRow();
    m_entries = std::move(entries);
    for (const Entry& entry : m_entries) {
        if (entry.identifier == TouchBar::FlexibleSpace) {
            m_layout->addStretch(1);
            continue;
        }
        if (entry.identifier == TouchBar::FixedSpaceSmall) {
            m_layout->addSpacing(16);
            continue;
        }
        // An entry without a view adds nothing to the row but stays in m_entries, so
        // shownIdentifiers still lists it.
        QWidget* view = entry.item ? entry.item->view() : nullptr;
        if (!view)
            continue;
        m_layout->addWidget(view);
        view->show();
        // Sharing the button's default action with the row is what lets the router validate it.
        if (auto* button = qobject_cast<QToolButton*>(view); button && button->defaultAction())
            m_row->addAction(button->defaultAction());
    }
    if (m_openPopover) {
        auto* close = new QToolButton(m_row);
        close->setObjectName(QLatin1String(stripCloseName));
        close->setText(QStringLiteral("\u00d7"));
        PopoverTouchBarItem* open = m_openPopover;
        connect(close, &QToolButton::clicked, this, [open] { open->dismissPopover(); });
        m_layout->addStretch(1);
        m_layout->addWidget(close);
    }
    CommandRouter::shared().validateActions(m_row->actions());
}

void CommandStrip::popoverItemChanged(PopoverTouchBarItem* item)
{
    for (const QPointer<CommandStrip>& strip : std::as_const(commandStrips())) {
        if (!strip)
            continue;
        if (item->isPopoverShown()) {
            // The pointer comparison picks the strip that shows this very item, not one with the
            // same identifier. A strip with a popover already open keeps it.
            if (strip->m_openPopover == nullptr && strip->shownItem(item->identifier()) == item) {
                strip->m_openPopover = item;
                strip->updateNow();
            }
        } else if (strip->m_openPopover == item) {
            strip->m_openPopover = nullptr;
            strip->updateNow();
        }
    }
}

// Drops the raw pointers to the item at once: the open popover, the close button that captured it,
// and the entries. The refill waits for a later event, so no bar is asked for its items while this
// one is going.
void CommandStrip::popoverItemWillGo(PopoverTouchBarItem* item)
{
    for (const QPointer<CommandStrip>& strip : std::as_const(commandStrips())) {
        if (strip && strip->m_openPopover == item) {
            strip->m_openPopover = nullptr;
            strip->clearRow();
            strip->m_entries.clear();
            strip->setNeedsUpdate();
        }
    }
}

} // namespace platform
