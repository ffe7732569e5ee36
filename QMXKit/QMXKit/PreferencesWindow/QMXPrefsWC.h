#pragma once
// The preferences window: one toolbar item per pane class, in the order the
// application gives; selecting an item makes a new pane of that class, puts
// its view in the window and resizes the window to it (at least 600 wide and
// as wide as the whole pane bar, the top edge kept where it was, the whole
// window kept on the screen's free area), again whenever the pane's content
// needs another height. The window hides while the application is locked
// (QMXLockingWindowController).
//
// By keyboard: the pane bar is one stop of Tab (the shown pane's button,
// Left and Right choose the neighbours), and Tab goes on down the pane in
// the order of its layout; Ctrl+Tab / Ctrl+PageDown and Ctrl+Shift+Tab /
// Ctrl+PageUp switch panes; Escape and Ctrl+W close the window.
//
// The application makes one and installs it with setShared(); menus, URLs
// and the sync status open it with showForPrefPaneClass() or
// showForPrefPaneIdentifier().
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Locking/QMXLockingWindowController.h"
#include "QMXKit/PreferencesWindow/QMXPrefsAbstractVC.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

class QAction;
class QActionGroup;
class QToolBar;

// The narrowest content of the window.
inline constexpr int QMXPrefsWCMinimumContentWidth = 600;

class QMXKIT_EXPORT QMXPrefsWC : public QMXLockingWindowController {
    Q_OBJECT
public:
    // The process's window controller; null until the application sets one.
    // The caller keeps ownership.
    static QMXPrefsWC* shared();
    static void setShared(QMXPrefsWC* controller);

    QMXPrefsWC(QList<QMXPrefPaneClass> paneClasses, QMXAppLockingManager* appLockingManager, QObject* parent = nullptr);
    ~QMXPrefsWC() override;

    const QList<QMXPrefPaneClass>& vcClasses() const { return m_vcClasses; }
    // The identifier of each class, in toolbar order.
    QStringList itemIdentifiers() const;
    QMXPrefsAbstractVC* activeVC() const { return m_activeVC.data(); }

    // Shows the window and switches to the pane; only brings the window
    // forward when that pane is shown already.
    void showForPrefPaneClass(const QMXPrefPaneClass& paneClass);
    void showForPrefPaneIdentifier(const QString& identifier);
    // Switches to the pane with this identifier; nothing for an unknown one.
    void setCurrentItem(const QString& identifier);
    // The action of every toolbar item.
    void toolbarItemSelected(QAction* item);

    // Null for an unknown identifier (the last class with it wins).
    const QMXPrefPaneClass* vcClassForIdentifier(const QString& identifier) const;
    const QMXPrefPaneClass* vcClassForItem(const QAction* item) const;
    QIcon imageForItemIdentifier(const QString& identifier) const;
    QString localizedDisplayNameForItem(const QAction* item) const;
    // A new pane of the item's class, shown by this controller.
    QMXPrefsAbstractVC* viewControllerForItem(const QAction* item);

    // The window's toolbar and its items (loading the window).
    QToolBar* toolbar();
    QAction* toolbarItemForIdentifier(const QString& identifier);
    QString selectedItemIdentifier() const;

protected:
    platform::Window* loadWindow() override;
    void windowDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* makeToolbarItem(const QString& identifier);
    // Ctrl+Tab, Ctrl+PageDown and back between the panes; Escape and the
    // desktop's Close key close the window.
    void addWindowKeys(platform::Window* window);
    // The pane `step` places on in the bar, wrapping around; the focus goes
    // to its button.
    void selectNeighbourPane(int step);
    void updatePaneBarTabStop();
    // The height the pane needs at `width`, wrapped texts included.
    static int paneContentHeight(QWidget* paneView, int width);
    // Fits the window to the pane, on the screen's free area; `keepWidth`
    // keeps a window the user widened.
    void resizeWindowForPane(QWidget* paneView, bool keepWidth);

    QList<QMXPrefPaneClass> m_vcClasses;
    QHash<QString, int> m_vcToClassMap;
    QPointer<QMXPrefsAbstractVC> m_activeVC;
    QToolBar* m_toolbar = nullptr;
    QActionGroup* m_itemGroup = nullptr;
    QList<QAction*> m_items;
    int m_fittedContentHeight = -1;
};
