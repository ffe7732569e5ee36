#include "QMXKit/PreferencesWindow/QMXPrefsWC.h"

#include "QMXKit/Logging/QMXLog.h"

#include "platform/ui/Window.h"

#include <QAction>
#include <QActionGroup>
#include <QLayout>
#include <QToolBar>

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
    // The preference style: large items, the label under the image.
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(QSize(32, 32));
    m_itemGroup = new QActionGroup(m_toolbar);
    m_itemGroup->setExclusive(true);
    for (const QString& identifier : itemIdentifiers())
        m_items.append(makeToolbarItem(identifier));
    return window;
}

QAction* QMXPrefsWC::makeToolbarItem(const QString& identifier)
{
    auto* item = new QAction(m_toolbar);
    item->setProperty(PrefItemIdentifierProperty, identifier);
    item->setObjectName(identifier);
    item->setCheckable(true);
    const QMXPrefPaneClass* paneClass = vcClassForIdentifier(identifier);
    item->setText(paneClass ? paneClass->displayName() : QString());
    if (const QIcon image = imageForItemIdentifier(identifier); !image.isNull())
        item->setIcon(image);
    m_itemGroup->addAction(item);
    m_toolbar->addAction(item);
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
    shown->setWindowTitle(localizedDisplayNameForItem(item));
    if (QMXPrefsAbstractVC* leaving = m_activeVC.data())
        leaving->willResignActive();
    QMXPrefsAbstractVC* pane = viewControllerForItem(item);
    if (!pane)
        return;
    QWidget* paneView = pane->view();
    resizeWindowForPane(paneView);
    QMXPrefsAbstractVC* previous = m_activeVC.data();
    shown->setContentViewController(pane);
    m_activeVC = pane;
    // Panes are never reused; the one replaced goes once the event that
    // replaced it (perhaps its own button) is over.
    if (previous)
        previous->deleteLater();
    pane->didBecomeActive();
}

void QMXPrefsWC::resizeWindowForPane(QWidget* paneView)
{
    platform::Window* shown = window();
    int height = 0;
    int minimumWidth = 0;
    if (paneView) {
        if (QLayout* layout = paneView->layout())
            layout->activate();
        height = std::max(paneView->sizeHint().height(), paneView->minimumSizeHint().height());
        minimumWidth = std::max(paneView->minimumSizeHint().width(), paneView->minimumWidth());
    }
    const int width = std::max(QMXPrefsWCMinimumContentWidth, minimumWidth);
    const int toolbarHeight = m_toolbar && !m_toolbar->isHidden() ? m_toolbar->sizeHint().height() : 0;
    const QRect old = shown->geometry();
    // The top edge stays; only the size changes.
    shown->setMinimumSize(0, 0);
    shown->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    shown->setGeometry(QRect(old.x(), old.y(), width, height + toolbarHeight));
    // The pane decides the height; the width may grow.
    shown->setFixedHeight(height + toolbarHeight);
    shown->setMinimumWidth(width);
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
