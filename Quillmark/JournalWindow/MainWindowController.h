#pragma once
// The controller of one journal window: builds the window with the root
// view controller as its content, keeps the window title in step with the
// journals its filter shows, saves and restores the window frame and the
// selected journals, e-mails entries, and hands entry commands to the root
// view controller. Several journal windows may be open; each has its own
// filter. The window manager creates, lists and removes them
// (QMXJournalWindowManaging).
//
// Main thread only.

#include "QMXKit/Extensions/QMXViewController.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <functional>
#include <memory>

class JournalWindowRootViewController;
class QMXMainWindowLockManager;
class QMEntry;
class QMXMainToolbar;
class QMFilteredEntriesCriteria;
class QMJournal;

namespace platform {
class ManagedObjectContext;
}

inline const QString QMXMainWindowFrameDefaultsName = QStringLiteral("QMXMainWindowFrameDefaultsName");

class MainWindowController : public platform::WindowController, public QMXFilterOwner {
    Q_OBJECT
public:
    // `lockManager` may be null (never locked); `context` defaults to the
    // shared data model's main context. No window is made here.
    explicit MainWindowController(QMXMainWindowLockManager* lockManager,
        platform::ManagedObjectContext* context = nullptr, QObject* parent = nullptr);
    ~MainWindowController() override;

    platform::ManagedObjectContext* context() const { return m_context; }
    // Made on first use, with the filter and its plug-ins.
    JournalWindowRootViewController* rootViewController();
    QMXFilter filter() const override;
    std::shared_ptr<QMFilteredEntriesCriteria> criteria() const;
    // The window's toolbar, made with the window.
    QMXMainToolbar* toolbar() const { return m_toolbar; }
    // The criteria's journals; empty means all entries.
    QSet<QMJournal*> selectedJournals() const;
    // One of the selected journals' names, or "All Entries".
    QString name() const;

    bool saveDefaultsOnClose() const { return m_saveDefaultsOnClose; }
    void setSaveDefaultsOnClose(bool save) { m_saveDefaultsOnClose = save; }

    void showWindow(const platform::ActionSender& sender = {}) override;
    void ensureDefaultJournalExists();
    void lockApp();

    // Null or empty: all entries.
    void setSelectedJournals(const QList<QMJournal*>& journals);
    bool journalIsSelected(QMJournal* journal) const;
    void clearEntrySelection();
    // Puts this window to the right of `other`, same top.
    void placeWindowNextTo(QWidget* other);

    void setWindowTitleFromJournals();

    void applyDefaults();
    void saveDefaults();
    void saveDefaultSelectedJournal();
    void applyDefaultSelectedJournal();
    void saveWindowFrameAsDefault();
    void applyWindowFrameFromDefaults();

    // A mail message with the entries: the first entry's date as subject,
    // the entries' text as body. The window's "handleEmailForEntries:"
    // command; it needs no window, so the application answers the command
    // with it for windows that have none of their own.
    static void handleEmailForEntries(const QList<QMEntry*>& entries);
    // "mailto:?subject=…&body=…" with both values percent-encoded
    // completely, so no text of theirs can add fields to the message.
    static QUrl mailtoURL(const QString& subject, const QString& body);
    // The entries as the plain-text export writes them: each entry's
    // labelled header and text, blank-line separated.
    static QString plainTextOfEntries(const QList<QMEntry*>& entries);

protected:
    platform::Window* loadWindow() override;
    void windowDidLoad() override;
    void windowWillClose() override;

private:
    void registerCommands();
    // The toolbar's switcher and the list column's pane follow each other.
    void connectToolbarToJournalContents();

    QMXMainWindowLockManager* m_lockManager;
    platform::ManagedObjectContext* m_context;
    JournalWindowRootViewController* m_rootViewController = nullptr;
    QMXMainToolbar* m_toolbar = nullptr;
    bool m_saveDefaultsOnClose = true;
    platform::ObserverToken m_titleObserver;
    platform::ObserverToken m_journalNamesObserver;
};
