// The preferences window's panes in toolbar order, and building the one window from them.
#include "Quillmark/Preferences/QMXPreferencePanes.h"

#include "Quillmark/Developer/PrefsDeveloperPane.h"
#include "Quillmark/Lock/PrefsSecurityViewController.h"
#include "Quillmark/Preferences/PrefsAppearanceViewController.h"
#include "Quillmark/Preferences/PrefsGeneralViewController.h"
#include "Quillmark/Preferences/PrefsRemindersViewController.h"
#include "Quillmark/Preferences/PrefsSupportViewController.h"
#include "Quillmark/Preferences/QMXPrefsJournalsViewController.h"
#include "Quillmark/Templates/PrefsTemplatesViewController.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include "QMXKit/Account/PrefsSyncViewController.h"
#include "QMXKit/Preferences/QMXPrefs.h"
#include "QMXKit/PreferencesWindow/QMXPrefsWC.h"

#include <QCoreApplication>
#include <QPointer>

QList<QMXPrefPaneClass> QMXPreferencePaneClasses()
{
    // One line a pane, in toolbar order.
    QList<QMXPrefPaneClass> panes {
        QMXPrefPaneClass::of<PrefsGeneralViewController>(),
        QMXPrefPaneClass::of<PrefsSyncViewController>(),
        QMXPrefPaneClass::of<QMXPrefsJournalsViewController>(),
        QMXPrefPaneClass::of<PrefsAppearanceViewController>(),
        QMXPrefPaneClass::of<PrefsRemindersViewController>(),
        QMXPrefPaneClass::of<PrefsSecurityViewController>(),
        QMXPrefPaneClass::of<PrefsSupportViewController>(),
        QMXPrefPaneClass::of<PrefsTemplatesViewController>(),
    };
    // Developers' pane last, only on a developer's machine.
    if (QMXPrefs::sharedPrefs().isDeveloperDevice())
        panes.append(QMXPrefPaneClass::of<PrefsDeveloperPane>());
    return panes;
}

void QMXRebuildPreferencesWindowOnDeveloperChange()
{
    static std::shared_ptr<QM_PFBlockObserver> observer = QMXPrefs::sharedPrefs().addObserverForProperty(
        QStringLiteral("isDeveloperDevice"), [](QMPrefsAbstract*, const QString&) {
            QMXPrefsWC* old = QMXPrefsWC::shared();
            if (!old)
                return;
            const bool wasShown = old->isWindowLoaded() && old->window()->isVisible();
            const QString pane = old->selectedItemIdentifier();
            QMXPrefsWC* rebuilt = QMXInstallPreferencesWindow(old->appLockingManager());
            if (!wasShown)
                return;
            if (rebuilt->vcClassForIdentifier(pane))
                rebuilt->showForPrefPaneIdentifier(pane);
            else
                rebuilt->showWindow();
        });
    (void)observer;
}

QMXPrefsWC* QMXInstallPreferencesWindow(QMXAppLockingManager* appLockingManager)
{
    QMXRebuildPreferencesWindowOnDeveloperChange();
    if (QMXPrefsWC* old = QMXPrefsWC::shared()) {
        old->close();
        old->deleteLater();
    }
    auto* controller = new QMXPrefsWC(QMXPreferencePaneClasses(), appLockingManager, QCoreApplication::instance());
    controller->setWindowFrameAutosaveName(QStringLiteral("QuillmarkPreferencesWindow"));
    QMXPrefsWC::setShared(controller);
    // The window goes with the other windows at quit, while the
    // application object still stands.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QPointer<QMXPrefsWC> weakController = controller;
        QObject::connect(application, &QCoreApplication::aboutToQuit, application, [weakController] {
            if (!weakController)
                return;
            weakController->close();
            delete weakController.data();
        });
    }
    return controller;
}

void QMXShowPreferencesWindow(const QString& paneIdentifier)
{
    QMXPrefsWC* controller = QMXPrefsWC::shared();
    if (!controller)
        controller = QMXInstallPreferencesWindow(QMXWindowManager::shared().appLockingManager());
    if (paneIdentifier.isEmpty())
        controller->showWindow();
    else
        controller->showForPrefPaneIdentifier(paneIdentifier);
}

void QMXShowJournalSettings(QMJournal* journal)
{
    QMXShowPreferencesWindow(QMXPrefsJournalsViewController::prefItemIdentifier());
    QMXPrefsWC* controller = QMXPrefsWC::shared();
    auto* pane = controller ? qobject_cast<QMXPrefsJournalsViewController*>(controller->activeVC()) : nullptr;
    if (!pane)
        return;
    if (journal)
        pane->selectJournal(journal);
    pane->editJournal(journal);
}
