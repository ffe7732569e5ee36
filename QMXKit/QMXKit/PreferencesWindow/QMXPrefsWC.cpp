// The preferences window: one toolbar item per pane class, a new pane per selection, and resizing
// to it.
#include "QMXKit/PreferencesWindow/QMXPrefsWC.h"

#include "QMXKit/Extensions/QMXSymbolicIcon.h"
#include "QMXKit/KeyCommands/QMXWindowKeys.h"
#include "QMXKit/Logging/QMXLog.h"

#include "platform/ui/CommandRouter.h"
#include "platform/ui/LayoutTabOrder.h"
#include "QMXKit/Controls/QMXKitAccessibility.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowFrames.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLayout>
#include <QStyle>
#include <QToolBar>

#include <algorithm>

namespace {

QPointer<QMXPrefsWC> g_sharedPrefsWC;

const char* const PrefItemIdentifierProperty = "qmxPrefItemIdentifier";

QString prefItemIdentifierOf(const QAction* item)
{
    return item ? item->property(PrefItemIdentifierProperty).toString() : QString();
}

} // namespace

QMXPrefsWC* QMXPrefsWC::shared()
{
    return g_sharedPrefsWC.data();
}

void QMXPrefsWC::setShared(QMXPrefsWC* controller)
{
    g_sharedPrefsWC = controller;
}

QMXPrefsWC::QMXPrefsWC(QList<QMXPrefPaneClass> paneClasses, QMXAppLockingManager* appLockingManager, QObject* parent)
    : QMXLockingWindowController(appLockingManager, parent)
    , m_vcClasses(std::move(paneClasses))
{
    m_vcToClassMap.reserve(m_vcClasses.size());
    for (int i = 0; i < m_vcClasses.size(); ++i)
        m_vcToClassMap.insert(m_vcClasses.at(i).identifier, i);
}

QMXPrefsWC::~QMXPrefsWC()
{
    // The pane goes before the window that shows its view.
    delete m_activeVC.data();
}

QStringList QMXPrefsWC::itemIdentifiers() const
{
    QStringList identifiers;
    identifiers.reserve(m_vcClasses.size());
    for (const QMXPrefPaneClass& paneClass : m_vcClasses)
        identifiers.append(paneClass.identifier);
    return identifiers;
}

const QMXPrefPaneClass* QMXPrefsWC::vcClassForIdentifier(const QString& identifier) const
{
    const auto found = m_vcToClassMap.constFind(identifier);
    return found == m_vcToClassMap.constEnd() ? nullptr : &m_vcClasses.at(found.value());
}

const QMXPrefPaneClass* QMXPrefsWC::vcClassForItem(const QAction* item) const
{
    return item ? vcClassForIdentifier(prefItemIdentifierOf(item)) : nullptr;
}

QIcon QMXPrefsWC::imageForItemIdentifier(const QString& identifier) const
{
    const QMXPrefPaneClass* paneClass = vcClassForIdentifier(identifier);
    return paneClass ? paneClass->icon() : QIcon();
}

QString QMXPrefsWC::localizedDisplayNameForItem(const QAction* item) const
{
    const QMXPrefPaneClass* paneClass = vcClassForItem(item);
    return paneClass ? paneClass->displayName() : QString();
}

QMXPrefsAbstractVC* QMXPrefsWC::viewControllerForItem(const QAction* item)
{
    const QMXPrefPaneClass* paneClass = vcClassForItem(item);
    if (!paneClass || !paneClass->controller)
        return nullptr;
    QMXPrefsAbstractVC* pane = paneClass->controller();
    if (pane)
        pane->setPrefsController(this);
    return pane;
}

platform::Window* QMXPrefsWC::loadWindow()
{
    auto* window = new platform::Window;
    window->setObjectName(QStringLiteral("QMXPrefsWC"));
    m_toolbar = window->toolbar();
    m_toolbar->setObjectName(QStringLiteral("QMXPrefsToolbar"));
    // The pane buttons switch pages as tabs do, and are read as tabs.
    QMXKitAccessibility::presentAsTabList(m_toolbar);
    // The preference style: large items, the label under the image.
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(QSize(32, 32));
    m_itemGroup = new QActionGroup(m_toolbar);
    m_itemGroup->setExclusive(true);
    for (const QString& identifier : itemIdentifiers())
        m_items.append(makeToolbarItem(identifier));
    addWindowKeys(window);
    return window;
}

void QMXPrefsWC::addWindowKeys(platform::Window* window)
{
    // The keys of tabbed windows move between the panes.
    QMXAddWindowShortcut(window, { QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown) },
        [this] { selectNeighbourPane(1); });
    QMXAddWindowShortcut(window,
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
            QKeySequence(Qt::CTRL | Qt::Key_PageUp) },
        [this] { selectNeighbourPane(-1); });
    QMXAddClosingAndQuitKeys(window, [this] { close(); });
}

void QMXPrefsWC::updatePaneBarTabStop()
{
    // The bar is one stop of Tab, at the pane shown, as a tab bar is.
    const QAction* checked = m_itemGroup ? m_itemGroup->checkedAction() : nullptr;
    for (QAction* item : std::as_const(m_items)) {
        if (QWidget* button = m_toolbar->widgetForAction(item))
            button->setFocusPolicy(item == checked ? Qt::TabFocus : Qt::NoFocus);
    }
}

void QMXPrefsWC::selectNeighbourPane(int step)
{
    if (m_items.isEmpty())
        return;
    const qsizetype count = m_items.size();
    const qsizetype current = std::max<qsizetype>(0, m_items.indexOf(m_itemGroup->checkedAction()));
    QAction* item = m_items.at(((current + step) % count + count) % count);
    toolbarItemSelected(item);
    // The focus goes to the pane's button, where Tab enters the pane.
    if (QWidget* button = m_toolbar->widgetForAction(item))
        button->setFocus(Qt::TabFocusReason);
}

QAction* QMXPrefsWC::makeToolbarItem(const QString& identifier)
{
    auto* item = new QAction(m_toolbar);
    item->setProperty(PrefItemIdentifierProperty, identifier);
    item->setObjectName(identifier);
    item->setCheckable(true);
    const QMXPrefPaneClass* paneClass = vcClassForIdentifier(identifier);
    item->setText(paneClass ? paneClass->displayName() : QString());
    // A theme's symbolic icons are drawn in the toolbar's text colour, or a
    // dark theme's toolbar would hide them.
    if (const QIcon image = imageForItemIdentifier(identifier); !image.isNull())
        item->setIcon(QMXFollowingTextWhenSymbolic(image));
    m_itemGroup->addAction(item);
    m_toolbar->addAction(item);
    // The arrows move between the panes, as in a tab bar.
    if (QWidget* button = m_toolbar->widgetForAction(item))
        button->installEventFilter(this);
    connect(item, &QAction::triggered, this, [this, item] { toolbarItemSelected(item); });
    return item;
}

void QMXPrefsWC::windowDidLoad()
{
    QMXLockingWindowController::windowDidLoad();
    // The first pane is there as soon as the window is.
    if (!m_items.isEmpty()) {
        m_items.first()->setChecked(true);
        toolbarItemSelected(m_items.first());
    }
}

QToolBar* QMXPrefsWC::toolbar()
{
    window();
    return m_toolbar;
}

QAction* QMXPrefsWC::toolbarItemForIdentifier(const QString& identifier)
{
    window();
    for (QAction* item : std::as_const(m_items)) {
        if (prefItemIdentifierOf(item) == identifier)
            return item;
    }
    return nullptr;
}

QString QMXPrefsWC::selectedItemIdentifier() const
{
    const QAction* checked = m_itemGroup ? m_itemGroup->checkedAction() : nullptr;
    return prefItemIdentifierOf(checked);
}

void QMXPrefsWC::toolbarItemSelected(QAction* item)
{
    platform::Window* shown = window();
    if (!item)
        return;
    item->setChecked(true);
    updatePaneBarTabStop();
    shown->setWindowTitle(localizedDisplayNameForItem(item));
    if (QMXPrefsAbstractVC* leaving = m_activeVC.data())
        leaving->willResignActive();
    QMXPrefsAbstractVC* pane = viewControllerForItem(item);
    if (!pane)
        return;
    QWidget* paneView = pane->view();
    resizeWindowForPane(paneView, false);
    paneView->installEventFilter(this);
    QMXPrefsAbstractVC* previous = m_activeVC.data();
    shown->setContentViewController(pane);
    // Panes make some controls after the rest; Tab goes down the pane as it
    // reads.
    platform::orderTabsAlongLayout(paneView);
    m_activeVC = pane;
    // Panes are never reused; the one replaced goes once the event that
    // replaced it (perhaps its own button) is over.
    if (previous)
        previous->deleteLater();
    pane->didBecomeActive();
}

int QMXPrefsWC::paneContentHeight(QWidget* paneView, int width)
{
    if (!paneView)
        return 0;
    if (QLayout* layout = paneView->layout())
        layout->activate();
    int height = std::max(paneView->sizeHint().height(), paneView->minimumSizeHint().height());
    // Wrapped texts need more lines in the width they really get than the
    // size hint assumes.
    if (paneView->hasHeightForWidth())
        height = std::max(height, paneView->heightForWidth(width));
    return height;
}

void QMXPrefsWC::resizeWindowForPane(QWidget* paneView, bool keepWidth)
{
    platform::Window* shown = window();
    const QRect old = shown->geometry();
    const int minimumWidth = paneView ? std::max(paneView->minimumSizeHint().width(), paneView->minimumWidth()) : 0;
    // Every pane's button stays in the bar, however large the font.
    const int toolbarWidth = m_toolbar && !m_toolbar->isHidden() ? m_toolbar->sizeHint().width() : 0;
    int width = std::max({ QMXPrefsWCMinimumContentWidth, minimumWidth, toolbarWidth });
    if (keepWidth)
        width = std::max(width, old.width());
    const int height = paneContentHeight(paneView, width);
    const int toolbarHeight = m_toolbar && !m_toolbar->isHidden() ? m_toolbar->sizeHint().height() : 0;
    // The top edge stays where it can; the whole window, title bar
    // included, stays on the screen's free area.
    // Before the window manager framed it the title bar's height is only
    // the style's guess.
    const QRect frame = shown->frameGeometry();
    const QMargins decoration = shown->isVisible()
        ? QMargins(old.left() - frame.left(), old.top() - frame.top(), frame.right() - old.right(),
            frame.bottom() - old.bottom())
        : QMargins(0, shown->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, shown), 0, 0);
    QRect wanted(old.x(), old.y(), width, height + toolbarHeight);
    const QRect available = platform::WindowFrames::availableGeometryFor(wanted.marginsAdded(decoration));
    if (!available.isEmpty()) {
        QRect outer = wanted.marginsAdded(decoration);
        // A window never placed yet opens in the middle of the free area.
        if (!shown->isVisible() && m_fittedContentHeight < 0)
            outer.moveCenter(available.center());
        wanted = platform::WindowFrames::constrainedToAvailableGeometry(outer, available).marginsRemoved(decoration);
    }
    shown->setMinimumSize(0, 0);
    shown->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    shown->setGeometry(wanted);
    // The pane decides the height; the width may grow.
    shown->setFixedHeight(wanted.height());
    shown->setMinimumWidth(std::min(width, wanted.width()));
    m_fittedContentHeight = height;
}

bool QMXPrefsWC::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && m_toolbar && watched->parent() == m_toolbar) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool mirrored = m_toolbar->layoutDirection() == Qt::RightToLeft;
        int step = 0;
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Right)
                step = mirrored ? -1 : 1;
            else if (key->key() == Qt::Key_Left)
                step = mirrored ? 1 : -1;
        }
        if (step != 0) {
            selectNeighbourPane(step);
            return true;
        }
    }
    // A pane whose texts change after it is shown (a status line filled in,
    // a button's title set) asks for a new layout; the window follows, taller
    // or wider, so nothing is clipped.
    if (event->type() == QEvent::LayoutRequest && m_activeVC && m_activeVC->isViewLoaded()
        && watched == m_activeVC->view()) {
        auto* paneView = static_cast<QWidget*>(watched);
        const int width = std::max(QMXPrefsWCMinimumContentWidth, paneView->width());
        const int neededWidth = std::max(paneView->minimumSizeHint().width(), paneView->minimumWidth());
        if (paneContentHeight(paneView, width) != m_fittedContentHeight || neededWidth > paneView->width())
            resizeWindowForPane(paneView, true);
    }
    return QMXLockingWindowController::eventFilter(watched, event);
}

void QMXPrefsWC::setCurrentItem(const QString& identifier)
{
    const int index = itemIdentifiers().indexOf(identifier);
    if (index < 0)
        return;
    window();
    toolbarItemSelected(m_items.value(index));
}

void QMXPrefsWC::showForPrefPaneClass(const QMXPrefPaneClass& paneClass)
{
    showWindow();
    if (m_activeVC && paneClass.identifier == selectedItemIdentifier())
        return;
    if (paneClass.identifier.isNull()) {
        QMXLogError("Tried to (%@) with class (%@), but the class returned a nil identifier.",
            QStringLiteral("-[QMXPrefsWC showForPrefPaneClass:]"), paneClass.displayName());
        return;
    }
    setCurrentItem(paneClass.identifier);
}

void QMXPrefsWC::showForPrefPaneIdentifier(const QString& identifier)
{
    if (const QMXPrefPaneClass* paneClass = vcClassForIdentifier(identifier)) {
        showForPrefPaneClass(*paneClass);
        return;
    }
    showWindow();
}
