// The entry pane's foot bar: format, content and tag menus, the starred heart and clickable
// metadata fields.
#include "Quillmark/EntryDisplay/QMXEntryMetadataDetailViewController.h"

#include "Quillmark/EntryDisplay/WordCount/QMXEntryWordCounting.h"
#include "Quillmark/EntryDisplay/QMXMetadataFieldRow.h"
#include "Quillmark/EntryDisplay/QMXWeatherPopoverViewController.h"
#include "Quillmark/EntryDisplay/WordCount/QMXWordCountPopover.h"
#include "Quillmark/Timeline/QMXTimelineColors.h"
#include "Quillmark/Windows/QMXActionIcons.h"
#include "Quillmark/Windows/QMXManagedJournalWindow.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include "QMXKit/Alerts/QMXAlert.h"
#include "QMXKit/Controls/QMXButtons.h"
#include "QMXKit/Controls/QMXTextFields.h"
#include "QMXKit/EntryActions/EntryLocationMapProvider.h"
#include "QMXKit/EntryActions/EntryLocationPopoverManager.h"
#include "QMXKit/EntryActions/QMXLocationMenu.h"
#include "QMXKit/Extensions/QMXViewController.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/MediaViews/QMXEntryBodyRefusalAlert.h"
#include "QMXKit/Pickers/QMXTagsPopover.h"
#include "QMXKit/Pickers/QMXTagsPopoverItems.h"
#include "QMXKit/Popovers/QMXDatePickerPopover.h"
#include "QMXKit/Popovers/QMXDatePickerViewController.h"
#include "QMXKit/EntryActions/QMXLocationPopoverViewController.h"
#include "QMXKit/Popovers/QMXHoverPopoverController.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/foundation/Scheduling/QMBlockThrottle.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMEntryChangeHandler.h"
#include "core/model/Store/QMEntryObserver.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/AppearanceFollower.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QThread>

#include <utility>

#include <algorithm>

namespace {

// Journal name, tags, place name, locality and weather.
constexpr QMEntryMetadataComponents metadataPanelComponents = QMEntryMetadataComponentJournal
    | QMEntryMetadataComponentTags | QMEntryMetadataComponentPlaceName | QMEntryMetadataComponentLocality
    | QMEntryMetadataComponentWeather;
// Seconds between the refreshes that entry changes cause. Direct calls to setMetadataLabelText,
// such as after a tag or journal change, do not wait for it.
constexpr double metadataRefreshInterval = 5.0;
// Tags past this number share one extra field that gives their count. An entry with 25 tags gets
// 20 tag fields and a "+5" field.
constexpr int metadataMaximumTagFields = 20;

QColor metadataFooterTextColor()
{
    return QMXTimelineColorNamed(QStringLiteral("EntryFooterTextColor"));
}

QImage metadataButtonImage(
    const QString& iconName, const QWidget* button, const QString& colourName = QStringLiteral("MetadataButtonColor"))
{
    // A line high, drawn at twice the pixels at least, so thin strokes stay
    // crisp on a 2x screen and when the window is drawn for a 2x picture.
    const qreal ratio = std::max<qreal>(2.0, button ? button->devicePixelRatioF() : 1.0);
    // The side is in logical pixels and the ratio turns it into real ones: a 16-pixel line at
    // ratio 1 is raised to ratio 2 and asks for a 32 by 32 image. Without a button the line is
    // taken as 14.
    const int side = button ? button->fontMetrics().height() : 14;
    const QColor colour = QMXTimelineColorNamed(colourName);
    // The fallback icon is tried first because it takes the colour. The plain action icon, which
    // gets no colour here, stands in only when there is none.
    QIcon icon = QMXFallbackActionIcon(iconName, colour);
    if (icon.isNull())
        icon = QMXActionIcon(iconName);
    QImage image = icon.pixmap(QSize(side, side), ratio).toImage();
    // Set on the image again so that it is laid out at its logical side and not at its full pixel
    // size.
    image.setDevicePixelRatio(ratio);
    return image;
}

// Makes one square, transparent button of the bar. It has no picture, target or action yet;
// viewDidLoad gives it those. The tooltip repeats the accessible name, since the button carries no
// text.
QMXFlatButton* makeMetadataMenuButton(QWidget* parent, const QString& name, const QString& accessibleName)
{
    auto* button = new QMXFlatButton(parent);
    button->setObjectName(name);
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    button->setCornerRadius(4);
    button->setBackgroundColor(Qt::transparent);
    button->setFocusPolicy(Qt::TabFocus);
    // The side comes from the button's own font, so a 16-pixel line gives a 24 by 24 button.
    const int side = button->fontMetrics().height() + 8;
    button->setFixedSize(side, side);
    button->setHoverBackgroundColor(QMXTimelineColorNamed(QStringLiteral("TimelineHoverColor")));
    return button;
}

// Makes a clickable text field in the footer colours for both the fixed fields and the tags. It
// starts hidden, and the field row decides later whether it shows, through setFieldWanted and the
// room there is.
ClickableTextField* makeMetadataField(QWidget* parent, const QString& name, const QString& accessibleName)
{
    auto* field = new ClickableTextField(parent);
    field->setObjectName(name);
    field->setAccessibleName(accessibleName);
    field->setHoverBackgroundColor(QMXTimelineColorNamed(QStringLiteral("TimelineHoverColor")));
    // Tag, journal and place names are the user's own text. As plain text, a name such as "<b>"
    // shows as typed and is not read as markup.
    field->setTextFormat(Qt::PlainText);
    QPalette palette = field->palette();
    palette.setColor(QPalette::WindowText, metadataFooterTextColor());
    field->setPalette(palette);
    field->setContentsMargins(4, 2, 4, 2);
    field->setFocusPolicy(Qt::TabFocus);
    field->hide();
    return field;
}

// Space or Return on a field that shows its details on hover shows or hides
// them, as resting the pointer on it does; under the pointer they follow it.
void toggleHoverDetails(QMXHoverPopoverController* controller, const QWidget* field)
{
    // With the pointer on the field, hovering already governs the details, so a mouse click
    // changes nothing here. A missing controller, an empty model list or a model that has gone
    // also ends the call. Only the first model is used, as each controller here is given one
    // field.
    if (!controller || field->underMouse() || controller->models().isEmpty() || !controller->models().first())
        return;
    QMXHoverPopoverModel* model = controller->models().first();
    // A popover still on its way open counts as open, so a second key press takes it back instead
    // of opening it again.
    if (model->isOpenOrOpening())
        model->close();
    else
        model->openNow();
}

} // namespace

// Sets up the formatter and the named actions, and touches no widget, because the view is loaded
// later. The action names must match those viewDidLoad gives the buttons. A sender that is not a
// widget arrives as null in addTag and moveEntry, which then use a button of the bar as the
// anchor.
QMXEntryMetadataDetailViewController::QMXEntryMetadataDetailViewController(QObject* parent)
    : platform::ViewController(parent)
    , m_entryMetadataFormatter(metadataPanelComponents)
{
    m_entryMetadataFormatter.setTextColor(metadataFooterTextColor());
    registerAction(QStringLiteral("addTag:"),
        [this](const platform::ActionSender& sender) { addTag(qobject_cast<QWidget*>(sender.object())); });
    registerAction(QStringLiteral("editorMenuButtonClicked:"),
        [this](const platform::ActionSender&) { editorMenuButtonClicked(); });
    registerAction(QStringLiteral("contentMenuButtonClicked:"),
        [this](const platform::ActionSender&) { contentMenuButtonClicked(); });
    registerAction(
        QStringLiteral("tagPickerButtonClicked:"), [this](const platform::ActionSender&) { tagPickerButtonClicked(); });
    registerAction(QStringLiteral("handleFavorite:"), [this](const platform::ActionSender&) { handleFavorite(); });
    registerAction(QStringLiteral("showLocationEditor:"),
        [this](const platform::ActionSender& sender) { showLocationEditor(sender.object()); });
    registerAction(QStringLiteral("editDate:"), [this](const platform::ActionSender&) { editDate(); });
    registerAction(QStringLiteral("moveEntry:"),
        [this](const platform::ActionSender& sender) { moveEntry(qobject_cast<QWidget*>(sender.object())); });
}

// Stops what could still call back: image requests and a scheduled refresh. Other callbacks hold a
// weak pointer to m_alive and find it empty once the members are gone.
QMXEntryMetadataDetailViewController::~QMXEntryMetadataDetailViewController()
{
    *m_alive = false;
    cancelImageRequests();
    if (m_updateFromEntryThrottle)
        m_updateFromEntryThrottle->cancelScheduledWork();
    // The word count view is shared between panels. It is emptied only while it still holds this
    // panel's entry, so another panel's count stays in place.
    if (QMXWordCountPopover::view()->entry() == m_entry)
        QMXWordCountPopover::view()->setEntry(nullptr);
}

// Builds the bar: the menu buttons at the left and the row of fields in the space that is left.
// Handlers, pictures and actions come in viewDidLoad, and texts come with an entry.
QWidget* QMXEntryMetadataDetailViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("metadataPlainColorView"));
    view->setAccessibleName(QMMainLocalizedString(
        QStringLiteral("Entry Details"), QStringLiteral("Accessible name of the bar under an entry")));
    view->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(view);
    // All spacing follows the font. A 16-pixel line gives a gap of 8, side margins of 16, top and
    // bottom margins of 4 and a spacing of 4.
    const int gap = view->fontMetrics().height() / 2;
    row->setContentsMargins(gap * 2, gap / 2, gap * 2, gap / 2);
    row->setSpacing(gap / 2);

    m_editorButton = makeMetadataMenuButton(view, QStringLiteral("editorButton"),
        QMMainLocalizedString(QStringLiteral("Format"), QStringLiteral("Accessible name of the format menu button")));
    m_contentButton = makeMetadataMenuButton(view, QStringLiteral("contentButton"),
        QMMainLocalizedString(
            QStringLiteral("Add to Entry"), QStringLiteral("Accessible name of the content menu button")));
    m_tagButton = makeMetadataMenuButton(view, QStringLiteral("tagButton"),
        QMMainLocalizedString(QStringLiteral("Tags"), QStringLiteral("Accessible name of the tags button")));
    m_favoriteButton = makeMetadataMenuButton(view, QStringLiteral("favoriteButton"),
        QMMainLocalizedString(QStringLiteral("Un-Favorite"), QStringLiteral("Accessible name of the favourite mark")));
    // The heart gets no hover colour, and the palette callback leaves it out of its hover loop for
    // the same reason. It stays hidden until setMetadataLabelText meets a starred entry.
    m_favoriteButton->setHoverBackgroundColor(std::nullopt);
    m_favoriteButton->hide();

    m_journalTextField = makeMetadataField(view, QStringLiteral("journalTextField"),
        QMMainLocalizedString(QStringLiteral("Journal"), QStringLiteral("Accessible name of the journal field")));
    m_wordCountTextField = makeMetadataField(view, QStringLiteral("wordCountTextField"),
        QMMainLocalizedString(QStringLiteral("Word Count"), QStringLiteral("Accessible name of the word count field")));
    m_weatherTextField = makeMetadataField(view, QStringLiteral("weatherTextField"),
        QMMainLocalizedString(QStringLiteral("Weather"), QStringLiteral("Accessible name of the weather field")));
    m_placeTextField = makeMetadataField(view, QStringLiteral("placeTextField"),
        QMMainLocalizedString(QStringLiteral("Place"), QStringLiteral("Accessible name of the place field")));

    row->addWidget(m_editorButton);
    row->addWidget(m_contentButton);
    row->addWidget(m_tagButton);
    row->addWidget(m_favoriteButton);
    row->addSpacing(gap);
    // Journal, count, weather and place keep their room before the tags;
    // the tags keep theirs in name order.
    m_fieldRow = new QMXMetadataFieldRow(view);
    m_fieldRow->setObjectName(QStringLiteral("metadataFieldRow"));
    m_fieldRow->setSpacing(gap / 2);
    // Tag fields start at 350, so even the place, the lowest of these four at 700, outranks every
    // tag when the row runs short of room.
    m_fieldRow->addField(m_journalTextField, 1000);
    m_fieldRow->addField(m_wordCountTextField, 900);
    m_fieldRow->addField(m_weatherTextField, 800);
    m_fieldRow->addField(m_placeTextField, 700);
    // The stretch of 1 hands the spare width to the field row, while the buttons keep their fixed
    // squares.
    row->addWidget(m_fieldRow, 1);
    view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return view;
}

// Connects the loaded widgets to their handlers and starts the observers. The fields must exist by
// now, as the callbacks below use them without a check. An entry is not needed, because the text
// update returns at once for null.
void QMXEntryMetadataDetailViewController::viewDidLoad()
{
    // Callbacks that may outlive the controller take this weak pointer along with the raw this and
    // test it first. Capturing m_alive itself would keep the flag alive and make the test pass
    // after the controller has gone.
    std::weak_ptr<bool> alive = m_alive;
    // The label goes through reloadMetadataLabel, which moves to the main thread when the
    // notification arrives on another one. Closing the details is queued separately and tests the
    // weak pointer again, since the controller may go in between.
    m_regionObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QMNamedRegion::namedRegionUpdatedNotification(), nullptr, {}, [this, alive](const platform::Notification&) {
            if (!alive.lock())
                return;
            reloadMetadataLabel();
            // Details that offered to name the place are done once it is
            // named; they go after the naming sheet has gone.
            platform::DispatchQueue::main().async([this, alive] {
                if (alive.lock())
                    closeLocationDetails();
            });
        });

    // The footer's colours are named ones resolved for the palette: picked
    // again, with the texts, when the palette is switched.
    platform::followPalette(view(), [this, alive] {
        if (!alive.lock())
            return;
        m_editorButton->setImage(metadataButtonImage(QStringLiteral("format-text-rich"), m_editorButton));
        m_contentButton->setImage(metadataButtonImage(QStringLiteral("mail-attachment"), m_contentButton));
        m_tagButton->setImage(metadataButtonImage(QStringLiteral("tag"), m_tagButton));
        m_favoriteButton->setImage(metadataButtonImage(
            QStringLiteral("favorite-heart-small"), m_favoriteButton, QStringLiteral("FavoriteHeartColor")));
        const QColor hover = QMXTimelineColorNamed(QStringLiteral("TimelineHoverColor"));
        // The heart is left out, as it has no hover colour to renew.
        for (QMXFlatButton* button : { m_editorButton, m_contentButton, m_tagButton })
            button->setHoverBackgroundColor(hover);
        // The search goes through the whole view, so it reaches the tag fields as well. Those are
        // made anew for each refresh and have no members to name them by.
        for (ClickableTextField* field : view()->findChildren<ClickableTextField*>()) {
            field->setHoverBackgroundColor(hover);
            QPalette palette = field->palette();
            palette.setColor(QPalette::WindowText, metadataFooterTextColor());
            field->setPalette(palette);
        }
        m_entryMetadataFormatter.setTextColor(metadataFooterTextColor());
        setMetadataLabelText(m_entry);
    });
    m_favoriteButton->setBackgroundColor(Qt::transparent);

    m_editorButton->setTarget(this);
    m_contentButton->setTarget(this);
    m_tagButton->setTarget(this);
    m_favoriteButton->setTarget(this);
    // These strings are looked up among the actions registered in the constructor, so a change of
    // name has to be made in both places.
    m_editorButton->setAction(QStringLiteral("editorMenuButtonClicked:"));
    m_contentButton->setAction(QStringLiteral("contentMenuButtonClicked:"));
    m_tagButton->setAction(QStringLiteral("tagPickerButtonClicked:"));
    m_favoriteButton->setAction(QStringLiteral("handleFavorite:"));

    // Clicking the journal name opens the journal menu at the field itself. Without a sender,
    // moveEntry would place it at the content button.
    m_journalTextField->clickHandler = [this, alive] {
        if (alive.lock())
            moveEntry(m_journalTextField);
    };
    // Resting on the place shows its details; a click pins them open with
    // their actions; the context menu offers the location menu.
    m_placeTextField->clickHandler = [this, alive] {
        if (alive.lock())
            showLocation(m_placeTextField);
    };
    // The menu is built when asked for, so it is made for the entry shown at that moment. Null
    // means there is no menu to show, as for an entry in the trash.
    m_placeTextField->clickMenuHandler = [this, alive](ClickableTextField*, QContextMenuEvent*) -> QMenu* {
        return alive.lock() ? buildLocationMenu() : nullptr;
    };
    m_wordCountTextField->clickHandler = [this, alive] {
        if (alive.lock())
            toggleHoverDetails(m_wordCountPopover, m_wordCountTextField);
    };
    m_weatherTextField->clickHandler = [this, alive] {
        if (alive.lock())
            toggleHoverDetails(m_weatherPopover, m_weatherTextField);
    };
    // Control+Alt+J acts as a click on the journal field.
    m_journalTextField->setKeyEquivalent(QStringLiteral("j"));
    m_journalTextField->setKeyEquivalentModifierMask(Qt::ControlModifier | Qt::AltModifier);
    // Sends the bar's own mouse events through eventFilter, which opens the content menu for
    // clicks on the background.
    view()->installEventFilter(this);

    // Turning the word count on or off in the preferences updates the open bar at once, without
    // waiting for an entry to change.
    m_prefObserver = QMXPrefs::sharedPrefs().addObserverForProperty(
        QStringLiteral("showWordCount"), [this, alive](QMPrefsAbstract*, const QString&) {
            if (alive.lock())
                setMetadataLabelText(m_entry);
        });
    // Passes the current clock back in to create the throttle, which has to exist before entry
    // changes can be scheduled.
    setRefreshClock(m_refreshClock);
    // The format button starts hidden and appears only once updateEditorActionsEnabled is called
    // with true.
    updateEditorActionsEnabled(false);
}

// Replaces the throttle with one that runs on the given clock. Work waiting in the old throttle is
// cancelled first, so a refresh scheduled on the old clock does not run beside the new one.
void QMXEntryMetadataDetailViewController::setRefreshClock(std::shared_ptr<QMClock> clock)
{
    m_refreshClock = std::move(clock);
    if (m_updateFromEntryThrottle)
        m_updateFromEntryThrottle->cancelScheduledWork();
    std::weak_ptr<bool> alive = m_alive;
    // A refresh renews the texts and rebuilds the weather and place details, which hold the
    // entry's data. It leaves the observer and the enabled states alone; setEntry deals with
    // those.
    m_updateFromEntryThrottle = QMBlockThrottle::create(
        platform::DispatchQueue::main(), metadataRefreshInterval,
        [this, alive] {
            if (!alive.lock())
                return;
            setMetadataLabelText(m_entry);
            setUpWeatherPopover();
            setupLocationPopover();
        },
        m_refreshClock);
}

// ---- The entry ----

void QMXEntryMetadataDetailViewController::setEntry(QMEntry* entry)
{
    // The details of the place go with the entry they belong to.
    if (entry != m_entry)
        closeLocationDetails();
    m_entry = entry;
    // Goes up on every call, also when the same entry is set again.
    ++m_entryGeneration;
    observeEntry();
    if (!entry)
        return;
    cancelImageRequests();
    // Asks for the view before the calls below, which use the fields and buttons that loadView
    // creates.
    view();
    refreshEnabledActionsForEntry(entry);
    setMetadataLabelText(entry);
    setUpWeatherPopover();
    setupLocationPopover();
}

// Moves the change observer to the current m_entry, so m_entry has to be set first. The old
// observer is dropped before its handler is replaced, and with a null entry no new one is made.
void QMXEntryMetadataDetailViewController::observeEntry()
{
    m_entryObserver.reset();
    m_changeHandler = std::make_shared<QMEntryChangeHandler>();
    std::weak_ptr<bool> alive = m_alive;
    // Many quick edits of the text refresh the bar at most once per interval.
    m_changeHandler->entryWasChanged = [this, alive](QMEntryChangeHandler::Entry*, const QStringList&) {
        if (alive.lock() && m_updateFromEntryThrottle)
            m_updateFromEntryThrottle->scheduleWork();
    };
    if (m_entry)
        m_entryObserver = QMEntryObserver::observerForEntry(m_entry, m_changeHandler);
}

// Turns the fields and buttons that change the entry on or off. A null entry or one in the trash
// turns them off. The format button is not among them, because it depends on editing and has its
// own method.
void QMXEntryMetadataDetailViewController::refreshEnabledActionsForEntry(QMEntry* entry)
{
    const bool enabled = entry && !entry->inTrashJournal();
    for (QWidget* widget : std::initializer_list<QWidget*> {
             m_contentButton, m_tagButton, m_journalTextField, m_weatherTextField, m_placeTextField })
        widget->setEnabled(enabled);
}

// Shows the format button while text is edited and hides it otherwise. A call before the view is
// loaded is ignored, because there is no button yet.
void QMXEntryMetadataDetailViewController::updateEditorActionsEnabled(bool enabled)
{
    if (!m_editorButton)
        return;
    // Left out while reading rather than shown greyed: the format commands
    // act only on text being edited.
    m_editorButton->setEnabled(enabled);
    m_editorButton->setVisible(enabled);
}

// Refreshes the texts from whichever thread calls. Off the main thread the work is queued there,
// as widgets may be touched only on that thread, and m_entry is read when the queued work runs, so
// a switch of entry in between is respected.
void QMXEntryMetadataDetailViewController::reloadMetadataLabel()
{
    if (QThread::currentThread() != qApp->thread()) {
        std::weak_ptr<bool> alive = m_alive;
        platform::DispatchQueue::main().async([this, alive] {
            if (alive.lock())
                setMetadataLabelText(m_entry);
        });
        return;
    }
    setMetadataLabelText(m_entry);
}

// Brings all texts of the bar up to date: journal, heart, tags, word count, weather and place.
// Each part has a text and a separate wish to be shown, which the field row weighs against the
// room it has. A null entry or an unloaded view leaves everything as it was.
void QMXEntryMetadataDetailViewController::setMetadataLabelText(QMEntry* entry)
{
    if (!entry || !isViewLoaded())
        return;
    ++m_refreshCount;
    const QMFormattedEntryFields fields = m_entryMetadataFormatter.metadataAttributes(*entry);
    m_journalTextField->setText(fields.journal ? fields.journal->string() : QString());
    m_fieldRow->setFieldWanted(m_journalTextField, fields.journal.has_value());
    m_favoriteButton->setVisible(entry->starredValue());
    setEntryTags();

    if (QMXPrefs::sharedPrefs().showWordCount()) {
        // Until a long body's count comes, no other entry's count shows.
        m_wordCountTextField->setText(QString());
        // Each count takes a new number and only the latest may write. If request 7 for a long
        // entry finishes after request 8 for the next one, 7 no longer equals m_wordCountRequest
        // and its result is dropped.
        const quint64 request = ++m_wordCountRequest;
        QMXCountEntry(*entry, false, m_wordCountTextField,
            [this, alive = std::weak_ptr<bool>(m_alive), request](QMXEntryCounts counts) {
                if (alive.lock() && request == m_wordCountRequest)
                    m_wordCountTextField->setText(QMXWordCountPopover::wordCountText(qint64(counts.words)));
            });
        m_fieldRow->setFieldWanted(m_wordCountTextField, true);
        setUpWordCountPopoverWithEntry(entry);
    } else {
        m_fieldRow->setFieldWanted(m_wordCountTextField, false);
        setUpWordCountPopoverWithEntry(nullptr);
    }

    // A journal sorted by edit date lists entries by their last change,
    // where the weather and place of their day say little.
    QMJournal* journal = entry->journal();
    // A field hidden for this reason still gets its text below; only the wish to show it is
    // withdrawn. An entry without a journal counts as not sorted by edit date.
    const bool sortedByEditDate = journal && journal->sortModeValue() == JournalSortMode::editDate;
    m_fieldRow->setFieldWanted(m_weatherTextField, fields.weather.has_value() && !sortedByEditDate);
    m_weatherTextField->setText(fields.weather ? fields.weather->string() : QString());
    m_fieldRow->setFieldWanted(m_placeTextField, fields.place.has_value() && !sortedByEditDate);
    m_placeTextField->setText(fields.place ? fields.place->string() : QString());
}

// ---- Hover popovers ----

void QMXEntryMetadataDetailViewController::setUpWordCountPopoverWithEntry(QMEntry* entry)
{
    QMXWordCountPopover* content = QMXWordCountPopover::view();
    if (!entry) {
        // Another panel may have filled the shared view since, so it is emptied only if it still
        // shows this panel's entry.
        if (content->entry() == m_entry)
            content->setEntry(nullptr);
        delete m_wordCountPopover;
        m_wordCountPopover = nullptr;
        return;
    }
    content->setEntry(entry);
    if (m_wordCountPopover)
        return;
    m_wordCountPopover = new QMXHoverPopoverController(this);
    m_wordCountPopover->preferredViewEdge = platform::Popover::Edge::Top;
    QMXHoverPopoverModel* model = m_wordCountPopover->associatePopoverContent(content, m_wordCountTextField);
    // The shared view follows whichever panel opens it.
    std::weak_ptr<bool> alive = m_alive;
    // Set again just before showing, because another panel may have put its own entry into the
    // shared view in the meantime. Reading m_entry here, and not the entry passed in, keeps it
    // right after a switch.
    model->willDisplay = [this, alive](QMXHoverPopoverModel*) {
        if (alive.lock())
            QMXWordCountPopover::view()->setEntry(m_entry);
    };
}

// Rebuilds the weather details from nothing on each call. The controller that refers to the
// content is deleted first, and the content itself is left to the event loop.
void QMXEntryMetadataDetailViewController::setUpWeatherPopover()
{
    delete m_weatherPopover;
    if (m_weatherContent)
        m_weatherContent->deleteLater();
    m_weatherContent = new QMXWeatherPopoverViewController(this);
    m_weatherContent->setEntry(m_entry);
    m_weatherPopover = new QMXHoverPopoverController(this);
    m_weatherPopover->preferredViewEdge = platform::Popover::Edge::Top;
    m_weatherPopover->associatePopoverContentViewController(m_weatherContent, m_weatherTextField);
}

// Rebuilds the place details for the current entry, as setUpWeatherPopover does for the weather,
// but carries over whether they were pinned open.
void QMXEntryMetadataDetailViewController::setupLocationPopover()
{
    // This has to be read before the controller is deleted, since the pin and the open state go
    // with it. Both are needed: pinned details that have already closed are not opened again.
    bool keepOpen = false;
    if (m_locationPopover && m_locationPopover->keepOpen()) {
        for (const QPointer<QMXHoverPopoverModel>& model : m_locationPopover->models())
            keepOpen = keepOpen || (model && model->isOpenOrOpening());
    }
    delete m_locationPopover;
    if (m_locationContent)
        m_locationContent->deleteLater();
    m_locationContent = new QMXLocationPopoverViewController(this);
    m_locationContent->setEntry(m_entry);
    QPointer<QMXEntryMetadataDetailViewController> self(this);
    // The editor is opened without a sender, so it is placed at the content button and not at a
    // view inside these details, which may be closing.
    m_locationContent->showLocationEditor = [self](QObject*) {
        if (self)
            self->showLocationEditor(nullptr);
    };
    m_locationPopover = new QMXHoverPopoverController(this);
    m_locationPopover->preferredViewEdge = platform::Popover::Edge::Top;
    m_locationPopover->associatePopoverContentViewController(m_locationContent, m_placeTextField);
    // A refresh keeps pinned details pinned.
    if (keepOpen)
        showLocation(m_placeTextField);
}

// Takes away the pin and closes the place details, open or not. It is used when the entry changes
// and when a place has been named.
void QMXEntryMetadataDetailViewController::closeLocationDetails()
{
    if (!m_locationPopover)
        return;
    // Unpinning closes them.
    m_locationPopover->setKeepOpen(false);
    m_locationPopover->closeAll();
}

// Pins the place details open, or unpins and closes them if they are pinned already. It runs for a
// click on the place field and when a refresh restores pinned details.
void QMXEntryMetadataDetailViewController::showLocation(QObject* sender)
{
    if (!m_locationPopover || !m_locationContent)
        return;
    // Pressing the place while its details are pinned may close them before the click arrives
    // here. The flag tells of that press and is cleared as it is read, so this click does not open
    // them again but the next one does.
    if (std::exchange(m_locationUnpinnedByPlacePress, false))
        return;
    // The new state is the opposite of the old one, so a caller that wants the details open must
    // know they are not pinned.
    const bool keepOpen = !m_locationPopover->keepOpen();
    m_locationPopover->setKeepOpen(keepOpen);
    if (!keepOpen) {
        m_locationPopover->closeAll();
        return;
    }
    auto* field = qobject_cast<ClickableTextField*>(sender);
    if (field)
        m_locationPopover->openPopoverIfNecessaryFromView(field);
    // After the opening: every showing starts without the actions.
    m_locationContent->setShouldShowMenu(true);
    // The popover grows to take the actions.
    for (const QPointer<QMXHoverPopoverModel>& model : m_locationPopover->models()) {
        platform::Popover* popover = model ? model->popover() : nullptr;
        // A model may have gone or may not have a popover yet; it is passed over and the others
        // are still handled.
        if (!popover)
            continue;
        popover->setContentSize(QSize());
        // Works out at closing time whether a press on the place is the cause: the details are
        // still pinned, the left button is down and the pointer is within the field. If one of
        // these fails, the flag becomes false and the next click acts as usual.
        connect(popover, &platform::Popover::willClose, this, [this] {
            const QPoint pointer = m_placeTextField->mapFromGlobal(QCursor::pos());
            m_locationUnpinnedByPlacePress = m_locationPopover && m_locationPopover->keepOpen()
                && (QApplication::mouseButtons() & Qt::LeftButton) && m_placeTextField->rect().contains(pointer);
        });
    }
}

// Makes room for another popover or menu. The place details are only unpinned, and then at most
// one popover is closed, looked for in the order tags, location editor, date picker.
void QMXEntryMetadataDetailViewController::closePopoversIfNecessary()
{
    // Pinned place details give way to whatever opens next.
    if (m_locationPopover && m_locationPopover->keepOpen())
        m_locationPopover->setKeepOpen(false);
    if (tagsPopover() && tagsPopover()->isShown()) {
        tagsPopover()->close();
        return;
    }
    if (EntryLocationPopoverManager* manager = locationPopoverManager(); manager && manager->shown()) {
        manager->close();
        return;
    }
    if (datePicker() && datePicker()->isShown())
        datePicker()->close();
}

// Null until an editor has been opened and again after its manager is deleted, so callers test the
// result before use.
EntryLocationPopoverManager* QMXEntryMetadataDetailViewController::locationPopoverManager() const
{
    return qobject_cast<EntryLocationPopoverManager*>(m_locationPopoverManagerObject.data());
}

// Opens the location editor for the current entry. Other popovers close first, even if the entry
// then turns out to be missing, in the trash or not editable.
void QMXEntryMetadataDetailViewController::showLocationEditor(QObject* sender)
{
    closePopoversIfNecessary();
    if (!m_entry || m_entry->inTrashJournal() || stopsForUneditableEntry())
        return;
    // The old manager is deleted later rather than at once, because this call can come from within
    // its own popover.
    if (EntryLocationPopoverManager* old = locationPopoverManager())
        old->deleteLater();
    auto* manager = new EntryLocationPopoverManager(this);
    m_locationPopoverManagerObject = manager;
    auto* view = qobject_cast<QWidget*>(sender);
    const bool button = qobject_cast<QAbstractButton*>(sender) || qobject_cast<QMXMouseTrackingButton*>(sender);
    // Only a plain view, such as the place field, serves as the anchor. For a button, a sender
    // that is no widget or none at all, the editor opens at the content button.
    manager->positioningView = view && !button ? view : m_contentButton;
    manager->preferredEdge = platform::Popover::Edge::Top;
    manager->showPopoverForEditingLocationOfEntries({ m_entry });
    // A pin picked on the editor's map shows its photo in the entry's text.
    EntryLocationMapPopover* popover = manager->currentPopover();
    // The manager may have no popover and the popover no map, in which case there is nothing to
    // listen to.
    if (EntryLocationMapProvider* map = popover ? popover->controller()->mapProvider() : nullptr) {
        QPointer<QMXEntryMetadataDetailViewController> self(this);
        map->selectionDelegate = [self](QMLocation* location) {
            if (self && self->m_delegate)
                self->m_delegate->entryMapSelectedLocation(location);
        };
    }
}

// Makes the location menu for the current entry, or returns null without an entry or for one in
// the trash. The menu is a child of the view, and its editor item leads back to showLocationEditor
// with its own sender.
QMenu* QMXEntryMetadataDetailViewController::buildLocationMenu()
{
    if (!m_entry || m_entry->inTrashJournal())
        return nullptr;
    auto* menu = new QMXLocationMenu({ m_entry }, view());
    menu->setObjectName(QStringLiteral("locationMenu"));
    QPointer<QMXEntryMetadataDetailViewController> self(this);
    menu->showLocationEditor = [self](QObject* sender) {
        if (self)
            self->showLocationEditor(sender);
    };
    return menu;
}

// ---- Tags ----

QList<ClickableTextField*> QMXEntryMetadataDetailViewController::tagFields() const
{
    // Tag fields are told from the journal, count, weather and place fields in the same row by the
    // property that setUpTagTextField puts on them. The list is empty before the view is loaded.
    QList<ClickableTextField*> fields;
    if (!m_fieldRow)
        return fields;
    for (QWidget* widget : m_fieldRow->fields()) {
        auto* field = qobject_cast<ClickableTextField*>(widget);
        if (field && field->property("tagFieldPriority").isValid())
            fields.append(field);
    }
    return fields;
}

// Adds one field to the end of the row and asks for it to be shown. The text serves as its
// accessible name too. The field that counts the remaining tags is made here as well, so it is
// cleared away with the others.
ClickableTextField* QMXEntryMetadataDetailViewController::setUpTagTextField(
    const QString& text, int compressionResistance)
{
    auto* field = makeMetadataField(m_fieldRow, QStringLiteral("tagField"), text);
    field->setText(text);
    // The row drops the lowest priorities first when room is short.
    field->setProperty("tagFieldPriority", compressionResistance);
    m_fieldRow->addField(field, compressionResistance);
    m_fieldRow->setFieldWanted(field, true);
    return field;
}

// Throws away all tag fields and makes new ones from the entry's present tags. An entry without
// tags ends up with none, since the old fields go before that test.
void QMXEntryMetadataDetailViewController::setEntryTags()
{
    if (!m_entry)
        return;
    QList<QMTag*> tags = m_entry->tags();
    for (ClickableTextField* old : tagFields()) {
        // The field leaves the row and the screen now but is destroyed by the event loop, so a
        // field whose own click led here is not deleted while its handler runs.
        m_fieldRow->removeField(old);
        old->hide();
        old->deleteLater();
    }
    if (tags.isEmpty())
        return;
    // Sorts by name in the order of the user's language. Tags without a name go last, and two such
    // tags compare as equal in both directions, which the sort needs to give a valid order. The
    // stable sort keeps equal names in the order they came.
    std::stable_sort(tags.begin(), tags.end(), [](QMTag* a, QMTag* b) {
        const QString left = a->name();
        const QString right = b->name();
        if (left.isNull())
            return false;
        if (right.isNull())
            return true;
        return left.localeAwareCompare(right) < 0;
    });
    // Each later tag gets one less, so the row gives up tags from the end of the alphabet first.
    // Three tags get 350, 349 and 348; twenty go down to 331.
    int priority = 350;
    const qsizetype shown = std::min<qsizetype>(tags.size(), metadataMaximumTagFields);
    for (qsizetype i = 0; i < shown; ++i) {
        ClickableTextField* field = setUpTagTextField(tags.at(i)->name(), priority--);
        std::weak_ptr<bool> alive = m_alive;
        QPointer<ClickableTextField> weakField(field);
        // The tag is not captured but looked up from the field's text at the click, so a tag
        // removed from the entry in the meantime is not used.
        field->clickHandler = [this, alive, weakField] {
            if (alive.lock() && weakField)
                setTagOnFilter(weakField);
        };
        field->clickMenuHandler = [this, alive](ClickableTextField* clicked, QContextMenuEvent*) {
            return alive.lock() ? buildTagMenu(clicked) : nullptr;
        };
    }
    if (tags.size() > shown) {
        const QString more = QMMainLocalizedString(
            QStringLiteral("+%d more tags"), QStringLiteral("template for number of tags not shown"))
                                 .replace(QStringLiteral("%d"), QLocale().toString(qint64(tags.size() - shown)));
        // After twenty tags the priority stands at 330, so this field is the first to give way. It
        // gets no click or menu handler, as it stands for no single tag.
        ClickableTextField* field = setUpTagTextField(more, priority);
        field->setObjectName(QStringLiteral("moreTagsField"));
    }
}

// Finds the entry's tag by the text on the field. Null comes back if no tag has that name now, for
// example after a rename that the bar has not shown yet. If several tags share the name, the last
// one in the list is taken.
QMTag* QMXEntryMetadataDetailViewController::tagOfField(ClickableTextField* field) const
{
    if (!m_entry || !field)
        return nullptr;
    QMTag* chosen = nullptr;
    for (QMTag* tag : m_entry->tags()) {
        if (tag->name() == field->text())
            chosen = tag;
    }
    return chosen;
}

// Offers to remove the clicked tag. It returns null, and so no menu, when the text matches no tag
// or there is no delegate to ask about the removal.
QMenu* QMXEntryMetadataDetailViewController::buildTagMenu(ClickableTextField* field)
{
    if (!tagOfField(field) || !m_delegate)
        return nullptr;
    auto* menu = new QMenu(field);
    menu->setObjectName(QStringLiteral("tagMenu"));
    // The menu deletes itself on closing; as a child of the field it also goes if a refresh
    // removes the field first.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QMXEntryMetadataDetailViewController> self(this);
    QPointer<ClickableTextField> weakField(field);
    menu->addAction(QMMainLocalizedString(QStringLiteral("Remove Tag…"),
                        QStringLiteral("Menu item of a tag under an entry: asks to remove the tag from the entry")),
        this, [self, weakField] {
            // The menu can stay open for a while, so the controller, field and delegate are tested
            // again and the tag is looked up afresh. The delegate does the asking, and nothing is
            // removed here.
            if (!self || !weakField || !self->m_delegate)
                return;
            if (QMTag* tag = self->tagOfField(weakField))
                self->m_delegate->proposeTagDeletion(tag, weakField);
        });
    return menu;
}

// Filters the entry list by the clicked tag alone. A filter on "work" and "home" becomes "travel"
// when "travel" is clicked, as the set is replaced and not added to.
void QMXEntryMetadataDetailViewController::setTagOnFilter(ClickableTextField* sender)
{
    QMTag* chosen = tagOfField(sender);
    if (!chosen)
        return;
    const QMFilteredEntriesCriteria::ObjectSet<QMTag> only = QSet<QMTag*> { chosen };
    // The filter of the default journal window is set first and then that of the window holding
    // this bar, which can be a different one. If both are the same window it gets the same set
    // twice.
    if (QMXManagedJournalWindow* window = QMXWindowManager::shared().defaultController()) {
        if (QMXFilter filter = QMXFilterOfWindowController(platform::WindowController::forWindow(window->window())))
            filter->criteria()->setTags(only);
    }
    QWidget* own = isViewLoaded() ? view()->window() : nullptr;
    if (QMXFilter filter = own ? QMXFilterOfWindowController(platform::WindowController::forWindow(own)) : nullptr)
        filter->criteria()->setTags(only);
}

// Opens the tag picker for a command or a view that may name its own anchor. Unlike the tag
// button's handler it does not act as a switch: it closes a picker that is open and shows a new
// one.
void QMXEntryMetadataDetailViewController::addTag(QWidget* sender)
{
    closePopoversIfNecessary();
    // The editability test comes last because it can put up an alert, which makes sense only when
    // there is an entry with a context to change.
    if (!m_entry || !m_entry->managedObjectContext() || stopsForUneditableEntry())
        return;
    platform::ManagedObjectContext* context = m_entry->managedObjectContext();
    if (tagsPopover())
        tagsPopover()->close();
    m_tagsPopoverObject = QMXTagsPopover::popoverWithControllerContext(context, this, this);
    QMXTagsPopover* popover = tagsPopover();
    popover->tagsController()->configureForTagsFromEntries(QList<QMEntry*> { m_entry });
    popover->tagsController()->setAllowsCreatingTags(true);
    // Changes still unsaved when the picker closes are saved then. The popover is deleted later,
    // since this runs from its own closing.
    popover->didCloseBlock = [context](QMXPopover* popover) {
        if (context->hasChanges())
            saveIfPossible(*context);
        popover->deleteLater();
    };
    // As with the location editor, a button that sends the action is not used as the anchor, and
    // neither is a missing sender; the picker then opens at the tag button.
    QWidget* anchor
        = sender && !qobject_cast<QAbstractButton*>(sender) && !qobject_cast<QMXMouseTrackingButton*>(sender)
        ? sender
        : m_tagButton;
    popover->show(anchor->rect(), anchor, platform::Popover::Edge::Top);
}

// The tag button works as a switch: pressing it while the picker is shown closes the picker and
// does nothing more. Otherwise a new picker is opened at the button with the entry's tags.
void QMXEntryMetadataDetailViewController::tagPickerButtonClicked()
{
    if (tagsPopover() && tagsPopover()->isShown()) {
        tagsPopover()->close();
        return;
    }
    if (!m_entry || !m_entry->managedObjectContext() || stopsForUneditableEntry())
        return;
    platform::ManagedObjectContext* context = m_entry->managedObjectContext();
    m_tagsPopoverObject = QMXTagsPopover::popoverWithControllerContext(context, this, this);
    QMXTagsPopover* popover = tagsPopover();
    popover->tagsController()->configureForTagsFromEntries(QList<QMEntry*> { m_entry });
    popover->tagsController()->setAllowsCreatingTags(true);
    popover->didCloseBlock = [context](QMXPopover* popover) {
        if (context->hasChanges())
            saveIfPossible(*context);
        popover->deleteLater();
    };
    popover->show(m_tagButton->rect(), m_tagButton, platform::Popover::Edge::Top);
}

// Called by the picker with the whole selection, not with the difference. The list replaces the
// entry's tags, so a tag left out of it is removed, and an empty selection removes all of them.
void QMXEntryMetadataDetailViewController::tagsPopoverViewControllerDidChangeSelectedTags(
    QMXTagsPopoverViewController*, const QList<QMXTagsPopoverItem>& tags)
{
    if (!m_entry || stopsForUneditableEntry())
        return;
    QList<QMTag*> chosen;
    for (const QMXTagsPopoverItem& item : tags) {
        // Items that do not stand for a stored tag are passed over, and a tag that comes twice is
        // taken once.
        const auto* stored = dynamic_cast<const QMXTagsPopoverTagItem*>(item.get());
        if (stored && stored->tag() && !chosen.contains(stored->tag()))
            chosen.append(stored->tag());
    }
    m_entry->setTags(chosen);
    if (platform::ManagedObjectContext* context = m_entry->managedObjectContext())
        saveIfPossible(*context);
    // The fields show the new tags at once and do not wait for the throttled refresh.
    setMetadataLabelText(m_entry);
}

// ---- Moving, dating, starring ----

void QMXEntryMetadataDetailViewController::moveEntry(QWidget* sender)
{
    closePopoversIfNecessary();
    if (!m_entry || stopsForUneditableEntry())
        return;
    popUpMenu(buildJournalMenu(), sender ? sender : m_contentButton);
}

// Moves the entry to the picked journal, saves, and then renews the texts. The refresh also
// settles again whether weather and place show, since that depends on how the new journal is
// sorted.
void QMXEntryMetadataDetailViewController::journalMenuSelectedJournal(QMXJournalSelectorMenu&, QMJournal* journal)
{
    if (!m_entry || !journal)
        return;
    QMXLogInfo("Moving entry %@ to a new journal", m_entry->uuid());
    m_entry->setJournal(journal);
    if (platform::ManagedObjectContext* context = m_entry->managedObjectContext())
        saveIfPossible(*context);
    setMetadataLabelText(m_entry);
}

// Moves the entry for callers that hand over a journal directly. It tests editability itself, as
// no menu step has done so before, and does not renew the bar's texts itself.
void QMXEntryMetadataDetailViewController::selectedJournalWithJournal(QMJournal* journal)
{
    if (!m_entry || !journal || stopsForUneditableEntry())
        return;
    m_entry->setJournal(journal);
    if (platform::ManagedObjectContext* context = m_entry->managedObjectContext())
        (void)context->save();
}

// Opens the date picker for the current entry at the content button. An earlier picker is closed
// first, because the member that keeps track of it is about to point to the new one.
void QMXEntryMetadataDetailViewController::editDate()
{
    if (!m_entry)
        return;
    if (datePicker())
        datePicker()->close();
    m_datePickerObject = QMXDatePickerPopover::popoverForEntries({ m_entry }, this);
    QMXDatePickerPopover* picker = datePicker();
    picker->didCloseBlock = [](QMXPopover* popover) { popover->deleteLater(); };
    picker->show(QRect(), m_contentButton, platform::Popover::Edge::Top);
}

// Flips the star and saves. The heart shows only on starred entries, so a click on it always takes
// the star away and hides it; setting a star comes through the action from elsewhere.
void QMXEntryMetadataDetailViewController::handleFavorite()
{
    if (!m_entry || stopsForUneditableEntry())
        return;
    m_entry->setStarredValue(!m_entry->starredValue());
    if (platform::ManagedObjectContext* context = m_entry->managedObjectContext())
        saveIfPossible(*context);
    // The heart follows at once, not after the refresh interval.
    m_favoriteButton->setVisible(m_entry->starredValue());
}

// Asks the entry to get its weather, after the same tests as the other changes. Nothing is
// returned or shown here.
void QMXEntryMetadataDetailViewController::fetchWeather()
{
    if (!m_entry || stopsForUneditableEntry())
        return;
    m_entry->fetchWeatherIfPossible();
}

// ---- Helpers ----

QMXTagsPopover* QMXEntryMetadataDetailViewController::tagsPopover() const
{
    // The popover is kept as a plain object pointer and cast back here. Null means none has been
    // opened or the last one has been deleted; a closed one can still be returned, so callers also
    // ask isShown.
    return qobject_cast<QMXTagsPopover*>(m_tagsPopoverObject.data());
}

QMXWeatherPopoverViewController* QMXEntryMetadataDetailViewController::weatherPopoverViewController() const
{
    return m_weatherContent.data();
}

QMXDatePickerPopover* QMXEntryMetadataDetailViewController::datePicker() const
{
    return qobject_cast<QMXDatePickerPopover*>(m_datePickerObject.data());
}

// Uses viewIfLoaded so that asking for a window does not load the view. Alerts get null as their
// window when the view is not there.
QWidget* QMXEntryMetadataDetailViewController::windowForAlerts() const
{
    return isViewLoaded() ? viewIfLoaded()->window() : nullptr;
}

// True tells the caller to give up the change, and an alert may have been shown by then. For that
// reason callers put it last among their tests.
bool QMXEntryMetadataDetailViewController::stopsForUneditableEntry()
{
    return QMXAlert::displayAlertForUneditableEntryIfNeeded(m_entry, windowForAlerts());
}

// The matching test for additions to the entry's text: true means the addition is refused and the
// caller stops.
bool QMXEntryMetadataDetailViewController::stopsForUnchangeableBody()
{
    return QMXEntryBodyRefusalAlert::refusesAdditions(m_entry, windowForAlerts());
}

// Sees the bar's events before the bar does. Only a release of the left button over no child
// widget is taken; clicks on buttons and fields, and all other events, go on as usual.
bool QMXEntryMetadataDetailViewController::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the bar's background opens the content menu there.
    if (watched == viewIfLoaded() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && viewIfLoaded()->childAt(mouse->position().toPoint()) == nullptr) {
            // The position is in the bar's own coordinates, so the menu can open where the click
            // was. Returning true ends the event here.
            contentMenuButtonClicked(mouse->position().toPoint());
            return true;
        }
    }
    return platform::ViewController::eventFilter(watched, event);
}
