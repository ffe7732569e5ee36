#pragma once
// The kit's compact screen for writing one entry at once, shown by the
// panel helper, the share extension and the browser extension. It owns
// one new, unsaved entry in the host's context; the user types, picks a
// journal and tags and sees the media the host handed in, then saves the
// entry into the store or pops out into the main application. Place and
// weather are filled in on their own when the user allows it.
//
// Nothing reaches the store before saveAndPrepareForNewEntry (or the host's
// own save after updateEntry); every new set-up rolls the context back
// first, so an abandoned composition leaves no trace.
//
// Main thread only, except currentEntryText and currentEntryAttributedString.

#include "qmxkit_export.h"
#include "QMXKit/Pickers/QMXTagsPopoverViewController.h"
#include "QMXKit/QuickEntry/QMXQuickEntryAttachment.h"
#include "QMXKit/QuickEntry/QMXQuickEntryView.h"
#include "QMXKit/QuickEntry/QMXQuickEntryViewModel.h"

#include "core/entities/Places/QMLocationCoordinate.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/foundation/QMError.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/ViewController.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMEntry;
class QMEntryMetadataFormatter;
class QMJournal;
class QMLocation;
class QMLocationAndWeatherProvider;
class QMWeather;
class QMXQuickEntryViewController;
class QMXTagsPopover;

namespace platform {
class Alert;
class ManagedObject;
class ManagedObjectContext;
} // namespace platform

class QMXKIT_EXPORT QMXQuickEntryViewControllerDelegate {
public:
    virtual ~QMXQuickEntryViewControllerDelegate() = default;
    // The Save button (Return). The controller never saves on its own from
    // the button; the host decides.
    virtual void userRequestsToCreateEntryForController(QMXQuickEntryViewController& controller) = 0;
    // The pop-out saved a non-empty entry that the main application should
    // show. By default it opens the entry's edit link placed from the
    // controller's view.
    virtual void openEntryInNewWindowForEntry(QMXQuickEntryViewController& controller, QMEntry* entry);
    // First step of every pop-out.
    virtual void prepareToOpenEntry() { }
    // The editor's text changed.
    virtual void textDidChange() { }
};

class QMXKIT_EXPORT QMXQuickEntryViewController : public platform::ViewController,
                                                  public QMXQuickEntryViewDelegate,
                                                  public QMXTagsPopoverViewControllerDelegate {
    Q_OBJECT
public:
    // "Updating entry from quick entry controller", the log line of updateEntry.
    static const QString& updateLogLine();
    // The origin recorded with the entry-created event.
    static const QString& eventOrigin();

    explicit QMXQuickEntryViewController(QObject* parent = nullptr);
    ~QMXQuickEntryViewController() override;

    QMXQuickEntryView* quickEntryView();

    // ---- Set-up (host) ----
    platform::ManagedObjectContext* context() const { return m_context; }
    // Re-resolves the journal into the context (the default journal when
    // there is none or it is gone) and rebuilds the journal picker.
    void setContext(platform::ManagedObjectContext* context);
    QMJournal* journal() const { return m_journal; }
    // Without a context the journal's own context becomes the context.
    void setJournal(QMJournal* journal);
    // Held weakly.
    void setDelegate(QMXQuickEntryViewControllerDelegate* delegate) { m_delegate = delegate; }
    QMXQuickEntryViewControllerDelegate* delegate() const { return m_delegate; }

    // A fresh entry with these media and this text (markdown; shown only
    // when not empty). The first medium with a place gives the entry its
    // place and date; else the first medium with a date gives the date.
    void setupForNewEntryWithAttachments(
        const std::optional<QList<QMXQuickEntryAttachment>>& attachments, const QString& text);
    // A fresh entry holding the template's text (an unknown identifier: an
    // empty entry); the media are kept, no place lookup starts.
    void setupForNewEntryWithTemplate(const QString& templateIdentifier);

    // The names of the entry's tags.
    QSet<QString> selectedTagNames() const;
    // The entry's tags become the tags of these names (found or made).
    void setSelectedTagNames(const QSet<QString>& names);
    void addToSelectedTagNames(const QStringList& names);

    std::optional<QDateTime> createDate() const { return m_createDate; }
    void setCreateDate(const std::optional<QDateTime>& date);
    // A stored place or one that belongs to no context yet.
    QMLocation* location() const;
    void setLocation(QMLocation* location);
    void setLocation(std::shared_ptr<platform::ManagedObject> detachedLocation);
    QMWeather* weather() const;
    void setWeather(QMWeather* weather);
    void setWeather(std::shared_ptr<platform::ManagedObject> detachedWeather);
    const QList<QMXQuickEntryAttachment>& quickEntryAttachments() const { return m_quickEntryAttachments; }
    void setQuickEntryAttachments(const QList<QMXQuickEntryAttachment>& attachments);
    bool foundLocationInImage() const { return m_foundLocationInImage; }
    bool shouldAllowDragging() const { return m_shouldAllowDragging; }
    void setShouldAllowDragging(bool allow);
    // Forgets place and weather and looks them up again.
    void updateCurrentLocation();

    // ---- Reading ----
    QMEntry* entry() const { return m_entry; }
    QWidget* initialFirstResponder() override;
    // The editor's text as markdown; from another thread it waits for the
    // main thread.
    QString currentEntryText();
    platform::AttributedString currentEntryAttributedString();
    // "Not Selected" without a journal.
    QString journalName() const;
    // 0x44C0FF without a journal.
    QColor journalColor() const;
    QString tagString();
    const QMXQuickEntryViewModel& quickEntryViewModel() const { return m_quickEntryViewModel; }
    // The number of refreshes handed to the view so far (coalescing).
    int viewRefreshCount() const { return m_viewRefreshCount; }

    // ---- Actions ----
    void didClickSave();
    void didClickOpenButton() { openEntry(); }
    void didClickTagsButton(QWidget* sender);
    // The pop-out: with neither text nor media it opens the new-entry link
    // (with the journal's name) and saves nothing; otherwise it saves and
    // has the delegate open the entry. Then the extension request ends or
    // the view's window closes.
    void openEntry();
    // Copies the composition onto the entry without saving.
    void updateEntry();
    // updateEntry, save, and a fresh composition queued on the main queue;
    // the saved entry, or null after a failure (logged, presented, the
    // context reset keeping the place).
    QMEntry* saveAndPrepareForNewEntry();
    void preserveAndResetContext();
    // The photo-import problem alert; its second button opens the entry's
    // edit link. From another thread it is sent to the main thread.
    void showAlertForPhotoImportProblemForEntryUUID(const QString& entryUUID);

    // ---- Host hooks ----
    // Inside an extension: ends the request after a pop-out instead of
    // closing the window.
    void setExtensionRequestCompletion(std::function<void()> completion)
    {
        m_completeExtensionRequest = std::move(completion);
    }
    // How a save error is shown; by default an alert on the view's window.
    void setErrorPresenter(std::function<void(const QMError&)> presenter) { m_presentError = std::move(presenter); }
    // How the photo-import alert is run (its modal response); by default modally.
    void setPhotoImportAlertRunner(std::function<int(platform::Alert&)> runner)
    {
        m_runPhotoImportAlert = std::move(runner);
    }
    // Starts a place and weather lookup: of the present position (no
    // coordinate) or of a coordinate. By default a QMLocationAndWeatherProvider
    // over the context whose answers set location and weather.
    using LocationLookup = std::function<void(const std::optional<QMLocationCoordinate2D>& coordinate)>;
    void setLocationLookup(LocationLookup lookup) { m_locationLookup = std::move(lookup); }

    // Automatic place and weather, when the user allows them.
    void startUpdatingLocationAndWeather();
    void updateLocationForCoordinate(const QMLocationCoordinate2D& coordinate);

    // QMXQuickEntryViewDelegate
    void quickEntryViewSelectedJournal(QMXQuickEntryView& view, QMJournal* journal) override;
    void textDidChange() override;

    // QMXTagsPopoverViewControllerDelegate
    void tagsPopoverViewControllerDidChangeSelectedTags(
        QMXTagsPopoverViewController* controller, const QList<QMXTagsPopoverItem>& tags) override;

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    void viewDidAppear() override;

private:
    void setNeedsQuickEntryViewUpdate(bool needs);
    void updateQuickEntryView();
    void rebuildJournalPicker();
    QMJournal* resolvedJournal(QMJournal* journal) const;
    void startFreshEntry();
    void startLookup(const std::optional<QMLocationCoordinate2D>& coordinate);
    void closeOrCompleteRequest();
    void presentSaveError(const QMError& error);

    platform::ManagedObjectContext* m_context = nullptr;
    QMJournal* m_journal = nullptr;
    QMEntry* m_entry = nullptr;
    QMXQuickEntryViewControllerDelegate* m_delegate = nullptr;
    QList<QMXQuickEntryAttachment> m_quickEntryAttachments;
    // A stored place (m_location, its object in the context) or one that
    // belongs to no context (held by m_detachedLocation); the same for the
    // weather.
    QMLocation* m_location = nullptr;
    std::shared_ptr<platform::ManagedObject> m_detachedLocation;
    QMWeather* m_weather = nullptr;
    std::shared_ptr<platform::ManagedObject> m_detachedWeather;
    std::optional<QDateTime> m_createDate;
    bool m_foundLocationInImage = false;
    bool m_shouldAllowDragging = false;
    bool m_needsQuickEntryViewUpdate = false;
    bool m_queuedUpdate = false;
    int m_viewRefreshCount = 0;
    QMXQuickEntryViewModel m_quickEntryViewModel;
    std::unique_ptr<QMEntryMetadataFormatter> m_tagFormatter;
    QPointer<QMXTagsPopover> m_tagsPopover;
    std::shared_ptr<QMLocationAndWeatherProvider> m_provider;
    platform::ObserverToken m_authorizationObserver;
    std::function<void()> m_completeExtensionRequest;
    std::function<void(const QMError&)> m_presentError;
    std::function<int(platform::Alert&)> m_runPhotoImportAlert;
    LocationLookup m_locationLookup;
};
