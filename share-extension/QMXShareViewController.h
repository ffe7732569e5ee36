#pragma once
// The share window: the kit's quick entry with a close and an open button
// over what was shared. It prepares the shared store (creating and
// migrating it when needed), starts the loading of the shared items, and
// answers the request: completed when the entry is saved (or opened in the
// application), cancelled with a QMCocoaErrorDomain code when the user
// closes the window (QMUserCancelledError), the store cannot be prepared
// (QMFileReadUnknownError) or the entry cannot be made or saved
// (QMFileWriteUnknownError). Every cancel first removes the attachments it made.
//
// The saved entry holds each shared attachment once: those the quick entry
// already gave it are not appended again.
//
// Main thread only.

#include "share-extension/QMXShareItems.h"

#include "QMXKit/Foundation/QMXUsageSession.h"
#include "QMXKit/QuickEntry/QMXQuickEntryAttachment.h"

#include "platform/foundation/QMError.h"
#include "platform/ui/ViewController.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QMEntry;
class QMJournal;
class QMXShareItemLoader;
class QPushButton;

namespace platform {
class ManagedObjectContext;
}

// What the share window needs of the quick-entry view controller.
class QMXShareQuickEntry {
public:
    virtual ~QMXShareQuickEntry() = default;
    virtual QWidget* view() = 0;
    virtual void setContext(platform::ManagedObjectContext* context) = 0;
    virtual void setMinTextViewHeight(double height) = 0;
    virtual void setShouldAllowDragging(bool allow) = 0;
    virtual void setupForNewEntry(const QList<QMXQuickEntryAttachment>& attachments, const std::optional<QString>& text)
        = 0;
    // The entry being written; null when there is none.
    virtual QMEntry* entry() = 0;
    // Writes the view into the entry: text, journal, place, date, tags and
    // its attachments.
    virtual void updateEntry() = 0;
    virtual QMJournal* journal() = 0;
    virtual void setJournal(QMJournal* journal) = 0;
    // Saves and opens the entry in the application, or opens the new-entry
    // link when nothing was written; then the request is done.
    virtual void openEntry() = 0;

    // The quick entry's save command.
    std::function<void()> userRequestsToCreateEntry;
    // The quick entry opened its entry (or the new-entry link).
    std::function<void()> didOpenEntry;
};

// The host's request: completed once, or cancelled once with an error.
class QMXShareRequest {
public:
    virtual ~QMXShareRequest() = default;
    virtual std::optional<QMXShareInputItem> inputItem() const = 0;
    virtual void completeRequest() = 0;
    // `itemErrors` holds the error of each input item when there are any.
    virtual void cancelRequest(const QMError& error) = 0;
};

class QMXShareViewController : public platform::ViewController {
    Q_OBJECT
public:
    struct Environment {
        // Prepares the shared store; the failure when it cannot be.
        std::function<QMStatus()> prepDataModel;
        std::function<platform::ManagedObjectContext*()> mainContext;
        // A new private-queue context on the shared store.
        std::function<std::shared_ptr<platform::ManagedObjectContext>()> newAttachmentContext;
        std::function<void()> notifyGroupProcessesOfInsertion;
        // The last journal saved to ("shareExtLastSelectedJournal").
        std::function<QUrl()> lastSelectedJournal;
        std::function<void(const QUrl&)> setLastSelectedJournal;
        QString temporaryFolder;
    };

    static Environment applicationEnvironment();

    QMXShareViewController(std::unique_ptr<QMXShareQuickEntry> quickEntry, QMXShareRequest& request,
        Environment environment, QObject* parent = nullptr);
    ~QMXShareViewController() override;

    QMXShareQuickEntry& quickEntry() const { return *m_quickEntry; }
    QPushButton* closeButton() const { return m_closeButton; }
    QPushButton* popoutButton() const { return m_popoutButton; }
    const std::shared_ptr<QMXShareItemLoader>& loader() const { return m_loader; }
    // Whether the loading has handed its items to the quick entry.
    bool isLoaded() const { return m_loaded; }

    bool prepDataModel();
    // The saved entry, or null (the request is then cancelled).
    QMEntry* createAndSaveEntry();
    void dismissShareSheet();
    void cancelExtRequest(QMCocoaErrorCode code);

    void clickedCloseButton();
    void clickedPopoutButton();
    void userRequestsToCreateEntry();

signals:
    void loaded();

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    void viewDidAppear() override;

private:
    void initialSetup();
    void preselectJournal();
    void deleteAttachments();

    std::unique_ptr<QMXShareQuickEntry> m_quickEntry;
    QMXShareRequest& m_request;
    Environment m_environment;
    std::shared_ptr<QMXShareItemLoader> m_loader;
    QPointer<QWidget> m_contentView;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_popoutButton = nullptr;
    bool m_storeReady = false;
    bool m_storeFailed = false;
    bool m_setUp = false;
    bool m_loaded = false;
    // A save asked for before the shared items were in: done once they are.
    bool m_saveWhenLoaded = false;
    bool m_answered = false;
    // From the sheet's loading until the request is answered.
    QMXUsageSession m_usageSession { QMSessionType::shareExtension };
};
