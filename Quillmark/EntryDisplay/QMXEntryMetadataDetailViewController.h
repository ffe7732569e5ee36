#pragma once
// The bar at the foot of the entry pane: three menu buttons (the format
// menu, the content menu, the tags popover), a heart on starred entries and
// a row of clickable fields — the journal (a click moves the entry), the
// word count and the weather (details on hover), the place and one chip per
// tag (a click filters the windows by that tag). The content menu's "Add
// Media from Today" offers the photo library's pictures and movies of the
// entry's day in a picker; the one chosen becomes an attachment.
//
// What the bar changes itself it writes to the entry and saves at once;
// what goes into the text (formatting, files, templates) it hands to its
// delegate, the entry pane. It follows the entry's changes at most once
// every 5 seconds, the "showWordCount" preference and renamed regions; the
// place's details close when a region is saved and when the entry changes.
//
// Main thread only.

#include "QMXKit/Controls/QMXJournalSelectorMenu.h"
#include "QMXKit/EntryActions/QMXLocationPopoverViewController.h"
#include "QMXKit/MediaViews/QMXVideoRecorderViewController.h"
#include "QMXKit/Pickers/QMXTagsPopoverViewController.h"

#include "core/services/Import/QMEntryMetadataFormatter.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/ui/ViewController.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class ClickableTextField;
class QHBoxLayout;
class QMAttachment;
class QMBlockThrottle;
class QMClock;
class QMEntry;
class QMEntryChangeHandler;
class QMEntryObserver;
class QMFilteredEntriesResultsController;
class QMJournal;
class QMLocation;
class QMTag;
class QMTemplate;
class QMXDatePickerPopover;
class EntryLocationPopoverManager;
class QMXFlatButton;
class QMXTagsPopover;
class QMXHoverPopoverController;
class QMXMetadataFieldRow;
class QMXWeatherPopoverViewController;
class QMXPopoverPhotoPicker;
class QMenu;
class QM_PFBlockObserver;

namespace platform {
class Alert;
class PhotoLibrary;
}

// The entry pane: the format commands go to its editor, new media and
// templates into its entry.
class QMXEntryMetadataDetailViewControllerDelegate {
public:
    virtual ~QMXEntryMetadataDetailViewControllerDelegate() = default;
    // A format command of the editor by its name: "doHeader1" … "doHeader6",
    // "doBold", "doItalic", "doHighlight", "doCodeSpan", "doLink", "doList",
    // "doNumberedList", "doTask", "doQuote", "doCodeBlock", "doRuleLine",
    // "removeFormatting".
    virtual void performFormatCommand(const QString& command) = 0;
    virtual void insertMediaFromFileURLs(const QList<QUrl>& urls, const QString& origin) = 0;
    // Attachments the bar made for the entry, to be shown in its text.
    virtual void insertMedia(const QList<QMAttachment*>& attachments) = 0;
    virtual void insertTemplate(QMTemplate* templateObject) = 0;
    // The user asked to remove `tag` from the entry at its chip `chip`.
    virtual void proposeTagDeletion(QMTag* tag, QWidget* chip) = 0;
    // A place was selected on the map of the entry's location editor.
    virtual void entryMapSelectedLocation(QMLocation* location) = 0;
};

class QMXEntryMetadataDetailViewController : public platform::ViewController,
                                             public QMXTagsPopoverViewControllerDelegate,
                                             public QMXJournalSelectorMenuDelegate,
                                             public QMXVideoRecorderViewControllerDelegate {
    Q_OBJECT
public:
    explicit QMXEntryMetadataDetailViewController(QObject* parent = nullptr);
    ~QMXEntryMetadataDetailViewController() override;

    QMEntry* entry() const { return m_entry; }
    // Rebuilds the fields and the hover popovers (a null entry leaves the
    // bar as it was).
    void setEntry(QMEntry* entry);
    void setDelegate(QMXEntryMetadataDetailViewControllerDelegate* delegate) { m_delegate = delegate; }
    void setResultController(const std::shared_ptr<QMFilteredEntriesResultsController>& controller)
    {
        m_resultController = controller;
    }
    // The format menu is offered only while the pane edits.
    void updateEditorActionsEnabled(bool enabled);
    // The clock of the 5-second refresh (tests move a fake one).
    void setRefreshClock(std::shared_ptr<QMClock> clock);

    // ---- Actions ----
    void editorMenuButtonClicked();
    void contentMenuButtonClicked(const std::optional<QPoint>& clickInBackground = std::nullopt);
    void tagPickerButtonClicked();
    void addTag(QWidget* sender = nullptr);
    void moveEntry(QWidget* sender = nullptr);
    void selectedJournalWithJournal(QMJournal* journal);
    void setTagOnFilter(ClickableTextField* sender);
    // The context menu of a tag chip: "Remove Tag…" (none for other fields).
    QMenu* buildTagMenu(ClickableTextField* field);
    void editDate();
    void handleFavorite();
    void browse();
    void addTemplate(QMTemplate* templateObject);
    void presentFontPicker();
    // The video recorder's window for the entry: made on first use, brought
    // forward while open; its movie becomes a video of the entry.
    void openVideoRecorder();
    QMXVideoRecorderViewController* videoRecorder() const { return m_videoRecorder.data(); }

    // ---- Media of the entry's day (QMXEntryMetadataMedia.cpp) ----
    // "Add Media from Today": the day's assets, their thumbnails, then the
    // picker above the content button.
    void addPhotoOrVideo();
    // The library's pictures and movies created on the entry's day (in the
    // local time zone), oldest first; none without an entry or a date.
    static QList<platform::PhotoAsset> assetsOfEntryDay(QMEntry* entry, const platform::PhotoLibrary& library);
    // Fills mediaAssets: the day's assets while the library may be read;
    // otherwise an empty list at once, and an alert once the answer to the
    // request for access is anything but full access.
    void fetchMediaAssets();
    // One thumbnail per asset of mediaAssets, in order (nothing while there
    // are none). The completion is dropped when the bar is given another
    // entry meanwhile.
    void fetchImagesForPhotoPicker(std::function<void(const QList<QImage>& images)> completion);
    void presentPhotoPopoverWithImages(const QList<QImage>& images, QWidget* sourceView);
    void cancelImageRequests();
    // The picker's choice: a photo or a video of the library becomes an
    // attachment of the entry, unless the entry may take no more media of
    // that kind (the user is told); the entry pane shows it.
    void didPickPhotoAsset(const platform::PhotoAsset& asset);
    const std::optional<QList<platform::PhotoAsset>>& mediaAssets() const { return m_mediaAssets; }
    const QList<qint32>& imageRequestIDs() const { return m_imageRequestIDs; }
    QMXPopoverPhotoPicker* photoPicker() const;
    // The alert that the photo library may not be read, while shown.
    platform::Alert* photoPermissionAlert() const { return m_photoPermissionAlert.data(); }
    // The named activity (none: the entry's activity goes), keeping the
    // step count of the activity it had.
    void updateEntryActivity(const std::optional<QString>& activityName);
    void fetchWeather();
    // The location editor for the entry, at `sender` when it is a view
    // other than a button, else at the content button.
    void showLocationEditor(QObject* sender = nullptr);
    // The location submenu for the entry (none for a trashed one).
    QMenu* buildLocationMenu();
    EntryLocationPopoverManager* locationPopoverManager() const;
    void closePopoversIfNecessary();

    // The menus as the buttons open them, for the caller to show.
    QMenu* buildFormatMenu();
    QMenu* buildContentMenu();
    QMenu* buildActivityMenu();
    QMenu* buildTemplateMenu();
    QMenu* buildJournalMenu();

    // ---- Delegate callbacks ----
    void tagsPopoverViewControllerDidChangeSelectedTags(
        QMXTagsPopoverViewController* controller, const QList<QMXTagsPopoverItem>& tags) override;
    void journalMenuSelectedJournal(QMXJournalSelectorMenu& menu, QMJournal* journal) override;
    void videoRecorderWillClose() override { m_videoRecorder = nullptr; }
    // The entry itself unless it went to the Trash while recording: then,
    // after telling the user, a new entry of the default journal shown in
    // the default window, so the recording is not lost.
    QMEntry* entryForRecordedVideo(QMEntry* entry) override;
    // The recorder puts the movie into the entry itself.
    bool shouldInsertRecordedVideo(const QUrl&, QMEntry*) override { return false; }
    void insertRecordedVideo(const QUrl&, QMEntry*) override { }

    // ---- Parts, for the pane and for tests ----
    QMXFlatButton* editorButton() const { return m_editorButton; }
    QMXFlatButton* contentButton() const { return m_contentButton; }
    QMXFlatButton* tagButton() const { return m_tagButton; }
    QMXFlatButton* favoriteButton() const { return m_favoriteButton; }
    ClickableTextField* journalTextField() const { return m_journalTextField; }
    ClickableTextField* wordCountTextField() const { return m_wordCountTextField; }
    ClickableTextField* weatherTextField() const { return m_weatherTextField; }
    ClickableTextField* placeTextField() const { return m_placeTextField; }
    // The fields in one line; tag chips last, the rest left out first.
    QMXMetadataFieldRow* fieldRow() const { return m_fieldRow; }
    // The tag chips and the "+%d more tags" field, in order.
    QList<ClickableTextField*> tagFields() const;
    QMXHoverPopoverController* wordCountPopover() const { return m_wordCountPopover; }
    QMXHoverPopoverController* weatherPopover() const { return m_weatherPopover; }
    QMXWeatherPopoverViewController* weatherPopoverViewController() const;
    QMXHoverPopoverController* locationPopover() const { return m_locationPopover; }
    QMXLocationPopoverViewController* locationPopoverViewController() const { return m_locationContent.data(); }
    // A click on the place: pins the location details open with their
    // actions; a second click unpins them.
    void showLocation(QObject* sender);
    // Unpins and closes the location details (another entry, a place named).
    void closeLocationDetails();
    QMXTagsPopover* tagsPopover() const;
    QMXDatePickerPopover* datePicker() const;
    // The menu a button opened last, while it is open.
    QMenu* openMenu() const { return m_openMenu.data(); }
    // How often the fields were refreshed from the entry.
    int refreshCount() const { return m_refreshCount; }

    void setMetadataLabelText(QMEntry* entry);
    void reloadMetadataLabel();

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshEnabledActionsForEntry(QMEntry* entry);
    void setUpWordCountPopoverWithEntry(QMEntry* entry);
    void setUpWeatherPopover();
    void setupLocationPopover();
    void setEntryTags();
    ClickableTextField* setUpTagTextField(const QString& text, int compressionResistance);
    // The entry's tag a chip shows.
    QMTag* tagOfField(ClickableTextField* field) const;
    void observeEntry();
    bool stopsForUneditableEntry();
    // Shows why and answers true when the entry's text takes nothing (it
    // cannot be read): media and templates stop there.
    bool stopsForUnchangeableBody();
    void popUpMenu(QMenu* menu, QWidget* button, const std::optional<QPoint>& at = std::nullopt);
    QWidget* windowForAlerts() const;
    bool isMediaExcluded(const platform::PhotoAsset& asset);
    void showPhotoPermissionAlert();

    QMEntry* m_entry = nullptr;
    QMXEntryMetadataDetailViewControllerDelegate* m_delegate = nullptr;
    QPointer<QMXVideoRecorderViewController> m_videoRecorder;
    std::shared_ptr<QMFilteredEntriesResultsController> m_resultController;
    QMEntryMetadataFormatter m_entryMetadataFormatter;
    std::shared_ptr<QMBlockThrottle> m_updateFromEntryThrottle;
    std::shared_ptr<QMClock> m_refreshClock;
    std::shared_ptr<QM_PFBlockObserver> m_prefObserver;
    platform::ObserverToken m_regionObserver;
    std::shared_ptr<QMEntryChangeHandler> m_changeHandler;
    std::unique_ptr<QMEntryObserver> m_entryObserver;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    QMXFlatButton* m_editorButton = nullptr;
    QMXFlatButton* m_contentButton = nullptr;
    QMXFlatButton* m_tagButton = nullptr;
    QMXFlatButton* m_favoriteButton = nullptr;
    ClickableTextField* m_journalTextField = nullptr;
    ClickableTextField* m_wordCountTextField = nullptr;
    ClickableTextField* m_weatherTextField = nullptr;
    ClickableTextField* m_placeTextField = nullptr;
    QMXMetadataFieldRow* m_fieldRow = nullptr;

    QMXHoverPopoverController* m_wordCountPopover = nullptr;
    QMXHoverPopoverController* m_weatherPopover = nullptr;
    QPointer<QMXWeatherPopoverViewController> m_weatherContent;
    QMXHoverPopoverController* m_locationPopover = nullptr;
    QPointer<QMXLocationPopoverViewController> m_locationContent;
    // The press of a click on the place closed the pinned details: that
    // click unpins instead of pinning them again.
    bool m_locationUnpinnedByPlacePress = false;
    // Popovers are QObjects; held by QPointer<QObject> so the header needs
    // no popover class.
    QPointer<QObject> m_tagsPopoverObject;
    QPointer<QObject> m_datePickerObject;
    QPointer<QObject> m_locationPopoverManagerObject;
    QPointer<QMenu> m_openMenu;
    int m_refreshCount = 0;
    // The word count last asked for: a count that comes after another was
    // asked for is dropped.
    quint64 m_wordCountRequest = 0;

    std::optional<QList<platform::PhotoAsset>> m_mediaAssets;
    QList<qint32> m_imageRequestIDs;
    // Counts the entries the bar was given, so thumbnails asked for one
    // entry never open a picker for the next.
    quint64 m_entryGeneration = 0;
    QPointer<QObject> m_photoPickerObject;
    QPointer<platform::Alert> m_photoPermissionAlert;
};
