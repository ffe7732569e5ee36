// The menus of the entry metadata panel: the format menu of the editor
// button, the content menu of the paperclip (and of a click on the bar)
// with its journal, activity and template submenus.

#include "Quillmark/EntryDisplay/QMXEntryMetadataDetailViewController.h"

#include "Quillmark/Preferences/QMXPreferencePanes.h"
#include "Quillmark/Windows/QMXManagedJournalWindow.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include "QMXKit/Alerts/QMXAlert.h"
#include "QMXKit/Controls/QMXButtons.h"
#include "QMXKit/MediaViews/QMXAttachmentFilePicker.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/EntryContext/QMActivityConstants.h"
#include "core/entities/EntryContext/QMUserActivity.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/entities/Templates/QMTemplate.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/Alert.h"
#include "platform/ui/commands/BodyEditing.h"
#include "platform/ui/FileChoice.h"
#include "platform/ui/text/Mnemonics.h"

#include <QFileDialog>
#include <QMenu>
#include <QPointer>

namespace {

// Menus are built afresh on each opening from the entry's current state, so titles and check marks
// need no updating while they are closed. The format and activity menus come from static tables,
// the template menu from the entry's object context. A chosen action either changes the entry here
// and saves, or passes to the delegate when it affects the text. popUpMenu shows a finished menu,
// keeps track of the open one and lets it delete itself on closing. Submenus are handed over to
// the content menu, so they go with it.
struct MetadataFormatItem {
    const char* title;
    const char* command; // the editor's command; empty: a separator
};

// In menu order; separators between the groups.
const QList<MetadataFormatItem>& metadataFormatItems()
{
    // Titles are the English keys that buildFormatMenu localizes, while commands are passed on
    // exactly as written here. A row with a null title makes a separator.
    static const QList<MetadataFormatItem> items = {
        { "Fonts...", "presentFontPicker" },
        { nullptr, nullptr },
        { "Clear", "removeFormatting" },
        { nullptr, nullptr },
        { "Code Span", "doCodeSpan" },
        { nullptr, nullptr },
        { "Quote Block", "doQuote" },
        { "Code Block", "doCodeBlock" },
        { "Rule Line", "doRuleLine" },
        { nullptr, nullptr },
        { "List", "doList" },
        { "Check List", "doTask" },
        { "Numbered List", "doNumberedList" },
        { nullptr, nullptr },
        { "Header 1", "doHeader1" },
        { "Header 2", "doHeader2" },
        { "Header 3", "doHeader3" },
        { "Header 4", "doHeader4" },
        { "Header 5", "doHeader5" },
        { "Header 6", "doHeader6" },
        { nullptr, nullptr },
        { "Bold", "doBold" },
        { "Italic", "doItalic" },
        { "Highlight", "doHighlight" },
    };
    return items;
}

// The title is localized for display; the name is what the entry's activity is looked up and
// compared by, so it must stay the same in every language.
struct MetadataActivityItem {
    const char* title;
    const char* name;
};

const QList<MetadataActivityItem>& metadataActivityItems()
{
    static const QList<MetadataActivityItem> items = {
        { "Stationary", "Stationary" },
        { "Biking", "Biking" },
        { "Eating", "Eating" },
        { "Automotive", "Automotive" },
        { "Train", "Train" },
        { "Flying", "Flying" },
        { "Walking", "Walking" },
        { "Running", "Running" },
    };
    return items;
}

} // namespace

void QMXEntryMetadataDetailViewController::popUpMenu(QMenu* menu, QWidget* button, const std::optional<QPoint>& at)
{
    if (!menu)
        return;
    // Only one menu of the bar is open at a time; the earlier one closes before the pointer moves
    // to the new one.
    if (m_openMenu)
        m_openMenu->close();
    m_openMenu = menu;
    // Each opening makes a new menu, so a closed one is deleted instead of piling up under the
    // view. m_openMenu is a QPointer and turns null with it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Above the button: the bar sits at the foot of the pane.
    const QPoint point = at ? view()->mapToGlobal(*at) : button->mapToGlobal(QPoint(0, -menu->sizeHint().height()));
    // A given point is in the coordinates of the bar's view. Without one, a menu 200 pixels high
    // starts 200 above the button's top edge, so its lower edge meets the button. popup() returns
    // at once, and the choice arrives later through the actions' signals.
    menu->popup(point);
}

QMenu* QMXEntryMetadataDetailViewController::buildFormatMenu()
{
    auto* menu = new QMenu(view());
    menu->setObjectName(QStringLiteral("formatMenu"));
    for (const MetadataFormatItem& item : metadataFormatItems()) {
        // Separators must be skipped before the lines below, which read both the title and the
        // command.
        if (!item.title) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QMMainLocalizedString(QString::fromLatin1(item.title)));
        const QString command = QString::fromLatin1(item.command);
        // The untranslated command stays on the action, so an item can be recognized whatever
        // language its title is in.
        action->setData(command);
        // All but the font picker format the entry's text.
        if (command != QStringLiteral("presentFontPicker"))
            platform::markEditsEntryBody(action);
        QPointer<QMXEntryMetadataDetailViewController> self(this);
        connect(action, &QAction::triggered, this, [self, command] {
            if (!self)
                return;
            // The font picker is the one row the bar handles itself; every other command goes to
            // the delegate and does nothing while none is set.
            if (command == QStringLiteral("presentFontPicker"))
                self->presentFontPicker();
            else if (self->m_delegate)
                self->m_delegate->performFormatCommand(command);
        });
    }
    return menu;
}

void QMXEntryMetadataDetailViewController::editorMenuButtonClicked()
{
    closePopoversIfNecessary();
    popUpMenu(buildFormatMenu(), m_editorButton);
}

void QMXEntryMetadataDetailViewController::presentFontPicker()
{
    // Fonts are chosen in the preferences window, so this neither needs an entry nor touches its
    // text.
    QMXShowPreferencesWindow(QStringLiteral("PrefsAppearanceViewController"));
}

QMenu* QMXEntryMetadataDetailViewController::buildContentMenu()
{
    auto* menu = new QMenu(view());
    menu->setObjectName(QStringLiteral("contentMenu"));
    QPointer<QMXEntryMetadataDetailViewController> self(this);
    // Adds one item that runs its function only while the bar exists. The functions passed in
    // capture a plain this, so the check of self has to come before the call.
    auto add = [&](const QString& title, std::function<void()> run) {
        QAction* action = menu->addAction(title);
        connect(action, &QAction::triggered, this, [self, run] {
            if (self)
                run();
        });
        return action;
    };
    QMenu* journals = buildJournalMenu();
    journals->setTitle(QMMainLocalizedString(QStringLiteral("Move")));
    // The submenu was created under the view; the new parent makes it go away with the content
    // menu. The window flags are passed along because setParent() with a parent alone would reset
    // them and turn the popup into an embedded child widget.
    journals->setParent(menu, journals->windowFlags());
    menu->addMenu(journals);
    add(QMMainLocalizedString(QStringLiteral("Tag")), [this] { addTag(m_contentButton); });
    // Unlike the other builders this one may return null, and the Location item is then left out.
    if (QMenu* location = buildLocationMenu()) {
        location->setTitle(QMMainLocalizedString(QStringLiteral("Location")));
        location->setParent(menu, location->windowFlags());
        menu->addMenu(location);
    }
    add(QMMainLocalizedString(QStringLiteral("Date")), [this] { editDate(); });
    // The title names what a click will do, judged by the star at the moment the menu is built.
    add(m_entry && m_entry->starredValue() ? QMMainLocalizedString(QStringLiteral("Un-Favorite"))
                                           : QMMainLocalizedString(QStringLiteral("Favorite")),
        [this] { handleFavorite(); });
    QMenu* activities = buildActivityMenu();
    activities->setTitle(QMMainLocalizedString(QStringLiteral("Activity")));
    activities->setParent(menu, activities->windowFlags());
    menu->addMenu(activities);
    QMenu* templates = buildTemplateMenu();
    templates->setTitle(QMMainLocalizedString(QStringLiteral("Template")));
    templates->setParent(menu, templates->windowFlags());
    menu->addMenu(templates);
    // What these bring lands in the entry's body.
    platform::markEditsEntryBody(add(QMMainLocalizedString(QStringLiteral("Browse Files...")), [this] { browse(); }));
    // The marking call hands the action back, which lets the object name be set in the same
    // statement.
    platform::editingEntryBody(add(QMMainLocalizedString(QStringLiteral("Record Video...")), [this] {
        openVideoRecorder();
    }))->setObjectName(QStringLiteral("recordVideoAction"));
    platform::editingEntryBody(add(QMMainLocalizedString(QStringLiteral("Add Media from Today")), [this] {
        addPhotoOrVideo();
    }))->setObjectName(QStringLiteral("photoVideoMenuItem"));
    platform::keepMenuMnemonics(menu);
    return menu;
}

void QMXEntryMetadataDetailViewController::contentMenuButtonClicked(const std::optional<QPoint>& clickInBackground)
{
    // Open popovers close even when the checks below then refuse the menu, as they do for an entry
    // in the Trash.
    closePopoversIfNecessary();
    if (!m_entry || m_entry->inTrashJournal() || stopsForUneditableEntry())
        return;
    popUpMenu(buildContentMenu(), m_contentButton, clickInBackground);
}

void QMXEntryMetadataDetailViewController::openVideoRecorder()
{
    if (!m_entry || stopsForUnchangeableBody())
        return;
    // The recorder is made once and reused while it is open. videoRecorderWillClose clears the
    // pointer, so the next call after closing makes a new window and starts a new session.
    if (!m_videoRecorder) {
        m_videoRecorder = QMXVideoRecorderViewController::makeWindow(this, m_entry);
        m_videoRecorder->show();
        m_videoRecorder->startSession();
    }
    m_videoRecorder->show();
    m_videoRecorder->raise();
    m_videoRecorder->activateWindow();
}

QMEntry* QMXEntryMetadataDetailViewController::entryForRecordedVideo(QMEntry* entry)
{
    // An entry that is still in a context, not deleted and not in the Trash takes the movie
    // itself; the rest of the method is the fallback.
    if (entry && entry->managedObjectContext() && !entry->isDeleted() && !entry->inTrashJournal())
        return entry;
    // The alert is modal, so the replacement entry is made only after the user has dismissed it.
    // If no alert could be made, the work goes on without one.
    if (const std::unique_ptr<platform::Alert> alert(QMXAlert::alertForTrashedEntryWhileRecordingVideo()); alert)
        alert->runModal();
    // The recorded entry's own context is preferred. If it has none, that of the entry now in the
    // bar serves, and without either there is nowhere to put a new entry, so the caller gets null.
    platform::ManagedObjectContext* context = entry && entry->managedObjectContext() ? entry->managedObjectContext()
        : m_entry && m_entry->managedObjectContext()                                 ? m_entry->managedObjectContext()
                                                                                     : nullptr;
    if (!context)
        return nullptr;
    auto* fresh = QMEntry::insertInManagedObjectContext(context);
    fresh->setJournal(QMJournal::defaultJournalInContext(*context));
    // The new entry gets its journal and is saved before the window is asked to select it. Without
    // a default window it is still returned for the movie.
    saveIfPossible(*context);
    if (QMXManagedJournalWindow* window = QMXWindowManager::shared().defaultController())
        window->selectEntries({ fresh });
    return fresh;
}

QMenu* QMXEntryMetadataDetailViewController::buildJournalMenu()
{
    // The bar is passed as the menu's delegate, so a chosen journal comes back through
    // journalMenuSelectedJournal and no action is connected here.
    auto* menu = new QMXJournalSelectorMenu(m_entry, this, view());
    menu->setObjectName(QStringLiteral("journalMenu"));
    return menu;
}

QMenu* QMXEntryMetadataDetailViewController::buildTemplateMenu()
{
    auto* menu = new QMenu(view());
    menu->setObjectName(QStringLiteral("templateMenu"));
    platform::ManagedObjectContext* context = m_entry ? m_entry->managedObjectContext() : nullptr;
    // Without an entry or context the menu is empty but never null, because buildContentMenu uses
    // the result unchecked.
    if (!context)
        return menu;
    QPointer<QMXEntryMetadataDetailViewController> self(this);
    for (QMTemplate* templateObject : QMTemplate::sortedUserCreatedTemplates(nullptr, *context)) {
        QAction* action = menu->addAction(platform::titleShowing(templateObject->displayTitle()));
        platform::markEditsEntryBody(action);
        connect(action, &QAction::triggered, this, [self, templateObject] {
            if (self)
                self->addTemplate(templateObject);
        });
    }
    return menu;
}

void QMXEntryMetadataDetailViewController::addTemplate(QMTemplate* templateObject)
{
    // A null template or a bar without a delegate makes this a no-op.
    if (m_delegate && templateObject)
        m_delegate->insertTemplate(templateObject);
}

QMenu* QMXEntryMetadataDetailViewController::buildActivityMenu()
{
    auto* menu = new QMenu(view());
    menu->setObjectName(QStringLiteral("activityMenu"));
    QMUserActivity* current = m_entry ? m_entry->userActivity() : nullptr;
    // Without an activity the name is empty and matches no row, so nothing is checked.
    const QString currentName = current ? current->activityName() : QString();
    QPointer<QMXEntryMetadataDetailViewController> self(this);
    for (const MetadataActivityItem& item : metadataActivityItems()) {
        const QString name = QString::fromLatin1(item.name);
        QAction* action = menu->addAction(QMMainLocalizedString(QString::fromLatin1(item.title)));
        action->setData(name);
        // The mark only shows the current activity. Clicking the checked row does not remove it
        // but sets the same name again; removal has its own item below.
        action->setCheckable(true);
        action->setChecked(name == currentName);
        connect(action, &QAction::triggered, this, [self, name] {
            if (self)
                self->updateEntryActivity(name);
        });
    }
    // Offered only when there is an activity to remove; it passes no name, which
    // updateEntryActivity takes as removal.
    if (current) {
        QAction* remove = menu->addAction(QMMainLocalizedString(QStringLiteral("Remove Activity")));
        remove->setObjectName(QStringLiteral("removeActivity"));
        connect(remove, &QAction::triggered, this, [self] {
            if (self)
                self->updateEntryActivity(std::nullopt);
        });
    }
    return menu;
}

void QMXEntryMetadataDetailViewController::updateEntryActivity(const std::optional<QString>& activityName)
{
    platform::ManagedObjectContext* context = m_entry ? m_entry->managedObjectContext() : nullptr;
    if (!context)
        return;
    // No name means removal: the link to the activity is cleared and saved, and its step count is
    // not carried anywhere.
    if (!activityName) {
        m_entry->setUserActivity(nullptr);
        saveIfPossible(*context);
        return;
    }
    // The old activity has to be read before it is replaced below. Changing Walking with 4200
    // steps to Running gives Running with 4200 steps; an entry that had no activity passes on no
    // count rather than zero.
    QMUserActivity* previous = m_entry->userActivity();
    const std::optional<qint64> steps = previous ? previous->stepCount() : std::nullopt;
    m_entry->setUserActivity(QMUserActivity::userActivityWithActivityName(*activityName, steps, *context));
    (void)context->save();
}

void QMXEntryMetadataDetailViewController::browse()
{
    if (!m_entry || stopsForUneditableEntry() || stopsForUnchangeableBody())
        return;
    // The panel belongs to the window used for alerts and blocks only that window while it is
    // open.
    QFileDialog* dialog = QMXAttachmentFilePicker::photoPickerPanel(windowForAlerts());
    // Several existing files may be chosen at once; they reach the delegate as one list, in the
    // order the dialog gives them.
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    QPointer<QMXEntryMetadataDetailViewController> self(this);
    platform::onFilesChosen(dialog, this, [self](const QStringList& paths) {
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        // The delegate is looked up when the files arrive, not when the dialog opens, because
        // either it or the bar may have gone in the meantime.
        if (self && self->m_delegate)
            self->m_delegate->insertMediaFromFileURLs(urls, QStringLiteral("Finder"));
    });
    // open() does not wait for an answer, so this method returns while the panel is still showing,
    // and the dialog deletes itself when closed.
    dialog->open();
}
