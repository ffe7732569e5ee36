// The main menu of every window: File, Edit, Format, View, Journal, Window and Help as router
// commands.
#include "Quillmark/Shell/QMXMainMenu.h"

#include "Quillmark/Developer/QMXDeveloperMenu.h"
#include "Quillmark/Shell/QMXAppCommands.h"
#include "Quillmark/Shell/QMXJournalMenuLists.h"
#include "Quillmark/Shell/QMXKeyboardShortcuts.h"
#include "Quillmark/Shell/QMXWebLinks.h"
#include "Quillmark/Shell/QuillmarkAppDelegate.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Templates/QMTemplate.h"

#include "platform/ui/commands/BodyEditing.h"
#include "platform/ui/CommandActionSelector.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/text/Mnemonics.h"

#include <QApplication>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

using platform::CommandRouter;

QString menuText(const char* text)
{
    return QMXKitLocalizedString(QString::fromUtf8(text), QStringLiteral("Main menu item"));
}

const char* const importMenuName = "QuillmarkImportMenu";
const char* const exportMenuName = "QuillmarkExportMenu";

QMXMainMenu::SubmenuBuilder& importBuilder()
{
    static QMXMainMenu::SubmenuBuilder builder;
    return builder;
}

QMXMainMenu::SubmenuBuilder& exportBuilder()
{
    static QMXMainMenu::SubmenuBuilder builder;
    return builder;
}

QList<QPointer<QMenuBar>>& populatedBars()
{
    static QList<QPointer<QMenuBar>> bars;
    return bars;
}

QMXAppCommands* commands()
{
    return QMXAppCommands::of(QuillmarkAppDelegate::instance());
}

platform::ManagedObjectContext* mainContext()
{
    QMXAppCommands* appCommands = commands();
    return appCommands && appCommands->hooks().mainContext ? appCommands->hooks().mainContext() : nullptr;
}

QMXWindowManager* windowManager()
{
    QuillmarkAppDelegate* delegate = QuillmarkAppDelegate::instance();
    return delegate ? &delegate->windowManager() : nullptr;
}

QAction* command(QMenu* menu, const QString& selector, const QString& title, const QKeySequence& shortcut = {})
{
    QAction* action = CommandRouter::makeCommandAction(selector, title, shortcut, menu);
    menu->addAction(action);
    return action;
}

QMenu* submenu(const QMenuBar* bar, const char* name)
{
    return bar ? bar->findChild<QMenu*>(QString::fromLatin1(name)) : nullptr;
}

void rebuildTemplateMenu(QMenu* templates)
{
    templates->clear();
    QMXAppCommands* appCommands = commands();
    if (!appCommands)
        return;
    for (QMTemplate* entryTemplate : appCommands->templatesForMenu()) {
        QAction* item = CommandRouter::makeCommandAction(QStringLiteral("handleNewEntryWithTemplatesWithItem:"),
            platform::titleShowing(entryTemplate->displayTitle()), {}, templates, QuillmarkAppDelegate::instance());
        item->setData(QVariant::fromValue(entryTemplate));
        templates->addAction(item);
    }
}

void updateFileMenu(QAction* first, QAction* second, QMenu* templates, QMenu* import, QMenu* exports)
{
    const QList<QMXAppCommands::NewEntryItem> items
        = QMXAppCommands::newEntryItems(QMXPrefs::sharedPrefs().shouldOpenEntryInNewWindow());
    first->setText(items[0].title);
    platform::setCommandActionSelector(first, items[0].action);
    second->setText(items[1].title);
    platform::setCommandActionSelector(second, items[1].action);
    rebuildTemplateMenu(templates);
    QMXAppCommands* appCommands = commands();
    const bool usable = appCommands && appCommands->exportImportEnabled();
    import->menuAction()->setEnabled(usable && !import->isEmpty());
    exports->menuAction()->setEnabled(usable && !exports->isEmpty());
}

void buildFileMenu(QMenuBar* bar)
{
    QMenu* file = bar->addMenu(menuText("&File"));
    QAction* first = command(file, QStringLiteral("handleNewEntry:"), menuText("New Entry"), QKeySequence::New);
    QAction* second = command(file, QStringLiteral("handleNewEntryInNewWindow:"), menuText("New Entry In New Window"),
        QMXShortcutFor(QStringLiteral("handleNewEntryInNewWindow:")));
    QMenu* templates = file->addMenu(menuText("New Entry From Template"));
    templates->setObjectName(QStringLiteral("QuillmarkTemplateMenu"));
    QMenu* inJournal = file->addMenu(menuText("New Entry In Journal"));
    inJournal->setObjectName(QStringLiteral("QuillmarkNewEntryInJournalMenu"));
    QObject::connect(inJournal, &QMenu::aboutToShow, inJournal, [inJournal] {
        if (QMXWindowManager* manager = windowManager())
            QMXJournalMenuLists::placeJournalsInMenu(inJournal, nullptr, mainContext(), *manager);
    });
    command(file, QStringLiteral("handleNewJournal:"), menuText("New Journal…"));
    file->addSeparator();
    QMenu* import = file->addMenu(menuText("Import"));
    import->setObjectName(QString::fromLatin1(importMenuName));
    QMenu* exports = file->addMenu(menuText("Export"));
    exports->setObjectName(QString::fromLatin1(exportMenuName));
    if (importBuilder())
        importBuilder()(import);
    if (exportBuilder())
        exportBuilder()(exports);
    file->addSeparator();
    command(file, QStringLiteral("printSelectedEntries:"), menuText("Print…"), QKeySequence::Print);
    command(file, QStringLiteral("pdfPreviewOfSelectedEntries:"), menuText("Print Preview…"));
    file->addSeparator();
    command(file, QStringLiteral("performClose:"), menuText("Close"), QKeySequence::Close);
    command(file, QStringLiteral("terminate:"), menuText("Quit Quillmark"), QKeySequence::Quit);
    // Before the router's validation of the same opening, which then sees
    // the swapped commands.
    QObject::connect(file, &QMenu::aboutToShow, file,
        [first, second, templates, import, exports] { updateFileMenu(first, second, templates, import, exports); });
    CommandRouter::shared().attachMenu(file);
}

void buildEditMenu(QMenuBar* bar)
{
    QMenu* edit = bar->addMenu(menuText("&Edit"));
    platform::markEditsEntryBody(command(edit, QStringLiteral("undo:"), menuText("Undo"), QKeySequence::Undo));
    platform::markEditsEntryBody(command(edit, QStringLiteral("redo:"), menuText("Redo"), QKeySequence::Redo));
    edit->addSeparator();
    platform::markEditsEntryBody(command(edit, QStringLiteral("cut:"), menuText("Cut"), QKeySequence::Cut));
    command(edit, QStringLiteral("copy:"), menuText("Copy"), QKeySequence::Copy);
    platform::markEditsEntryBody(command(edit, QStringLiteral("paste:"), menuText("Paste"), QKeySequence::Paste));
    // The Delete key stays with whatever has the focus (entries go to the
    // trash with it), so the item has no shortcut.
    platform::markEditsEntryBody(command(edit, QStringLiteral("delete:"), menuText("Delete")));
    command(edit, QStringLiteral("selectAll:"), menuText("Select All"), QKeySequence::SelectAll);
    edit->addSeparator();
    // The entry being read or edited; its header's Edit/Done button sends
    // the same command.
    command(edit, QStringLiteral("toggleEditingEntry:"), menuText("Edit Entry"),
        QMXShortcutFor(QStringLiteral("toggleEditingEntry:")));
    edit->addSeparator();
    command(edit, QStringLiteral("performFindPanelAction:"), menuText("Find…"), QKeySequence::Find);
    edit->addSeparator();
    command(edit, QStringLiteral("showPreferences:"), menuText("Preferences…"),
        QMXShortcutFor(QStringLiteral("showPreferences:")));
    CommandRouter::shared().attachMenu(edit);
}

struct FormatItem {
    const char* selector;
    const char* title;
    QKeySequence shortcut;
    bool separatorBefore = false;
};

// The editor's formatting commands; they are offered while an editable
// entry has the focus.
const QList<FormatItem>& formatItems()
{
    static const QList<FormatItem> items {
        { "doBold:", "Bold", QKeySequence::Bold },
        { "doItalic:", "Italic", QKeySequence::Italic },
        { "doHighlight:", "Highlight", QMXShortcutFor(QStringLiteral("doHighlight:")) },
        { "doCodeSpan:", "Code Span", QMXShortcutFor(QStringLiteral("doCodeSpan:")) },
        { "doHeader1:", "Header 1", QMXShortcutFor(QStringLiteral("doHeader1:")), true },
        { "doHeader2:", "Header 2", QMXShortcutFor(QStringLiteral("doHeader2:")) },
        { "doHeader3:", "Header 3", QMXShortcutFor(QStringLiteral("doHeader3:")) },
        { "doHeader4:", "Header 4", QMXShortcutFor(QStringLiteral("doHeader4:")) },
        { "doHeader5:", "Header 5", QMXShortcutFor(QStringLiteral("doHeader5:")) },
        { "doHeader6:", "Header 6", QMXShortcutFor(QStringLiteral("doHeader6:")) },
        { "doList:", "List", QMXShortcutFor(QStringLiteral("doList:")), true },
        { "doNumberedList:", "Numbered List", QMXShortcutFor(QStringLiteral("doNumberedList:")) },
        { "doTask:", "Check List", QMXShortcutFor(QStringLiteral("doTask:")) },
        { "doQuoteBlock:", "Quote Block", QKeySequence() },
        { "doCodeBlock:", "Code Block", QMXShortcutFor(QStringLiteral("doCodeBlock:")) },
        { "doRuleLine:", "Horizontal Line", QKeySequence() },
        { "doIndent:", "Indent", QMXShortcutFor(QStringLiteral("doIndent:")), true },
        { "doOutdent:", "Outdent", QMXShortcutFor(QStringLiteral("doOutdent:")) },
        { "removeFormatting:", "Remove Formatting", QMXShortcutFor(QStringLiteral("removeFormatting:")), true },
    };
    return items;
}

void buildFormatMenu(QMenuBar* bar)
{
    QMenu* format = bar->addMenu(menuText("F&ormat"));
    for (const FormatItem& item : formatItems()) {
        if (item.separatorBefore)
            format->addSeparator();
        // Every one of them changes the text it is given.
        platform::markEditsEntryBody(
            command(format, QString::fromLatin1(item.selector), menuText(item.title), item.shortcut));
    }
    CommandRouter::shared().attachMenu(format);
}

void buildViewMenu(QMenuBar* bar)
{
    QMenu* view = bar->addMenu(menuText("&View"));
    QAction* journals = command(view, QStringLiteral("toggleSidebar:"), menuText("Hide Journals"),
        QMXShortcutFor(QStringLiteral("toggleSidebar:")));
    QAction* strip = command(view, QMXToggleCommandStripAction, menuText("Show Command Strip"));
    strip->setCheckable(true);
    view->addSeparator();
    command(view, QStringLiteral("increaseFontSize:"), menuText("Bigger Text"), QKeySequence::ZoomIn);
    command(view, QStringLiteral("decreaseFontSize:"), menuText("Smaller Text"), QKeySequence::ZoomOut);
    command(view, QStringLiteral("defaultFontSize:"), menuText("Default Text Size"),
        QMXShortcutFor(QStringLiteral("defaultFontSize:")));
    command(view, QStringLiteral("showFonts:"), menuText("Fonts…"));
    view->addSeparator();
    QAction* fullScreen = command(view, QStringLiteral("toggleFullScreen:"), menuText("Full Screen"));
    // The desktop's own full-screen key (F11 on most); F11 where its theme names none.
    QList<QKeySequence> fullScreenKeys = QKeySequence::keyBindings(QKeySequence::FullScreen);
    if (fullScreenKeys.isEmpty())
        fullScreenKeys.append(QKeySequence(Qt::Key_F11));
    fullScreen->setShortcuts(fullScreenKeys);
    fullScreen->setCheckable(true);
    QObject::connect(view, &QMenu::aboutToShow, view, [journals, fullScreen] {
        if (QMXAppCommands* appCommands = commands())
            journals->setText(appCommands->journalsToggleTitle());
        const QWidget* front = QApplication::activeWindow();
        fullScreen->setChecked(front && front->isFullScreen());
    });
    CommandRouter::shared().attachMenu(view);
}

void buildJournalMenu(QMenuBar* bar)
{
    QMenu* journal = bar->addMenu(menuText("&Journal"));
    QAction* show = command(journal, QStringLiteral("showMainWindow:"), menuText("Show Journal Window"),
        QMXShortcutFor(QStringLiteral("showMainWindow:")));
    // The journals go between the window item and this separator.
    journal->addSeparator();
    QObject::connect(journal, &QMenu::aboutToShow, journal, [journal, show] {
        if (QMXWindowManager* manager = windowManager())
            QMXJournalMenuLists::placeJournalItemsInMenu(journal, show, mainContext(), *manager);
    });
    command(journal, QStringLiteral("sync:"), menuText("Sync Now"), QMXShortcutFor(QStringLiteral("sync:")));
    command(journal, QStringLiteral("showPrintOrders:"), menuText("Print Orders…"));
    journal->addSeparator();
    command(journal, QStringLiteral("lockJournal:"), menuText("Lock Quillmark"),
        QMXShortcutFor(QStringLiteral("lockJournal:")));
    CommandRouter::shared().attachMenu(journal);
}

void buildWindowMenu(QMenuBar* bar)
{
    QMenu* windows = bar->addMenu(menuText("&Window"));
    windows->setObjectName(QStringLiteral("QuillmarkWindowMenu"));
    QObject::connect(windows, &QMenu::aboutToShow, windows, [windows] {
        if (QMXWindowManager* manager = windowManager())
            QMXJournalMenuLists::placeJournalWindowsInMenu(windows, nullptr, *manager);
    });
}

void buildHelpMenu(QMenuBar* bar)
{
    QMenu* help = bar->addMenu(menuText("&Help"));
    const QList<QMXWebLinks::Link>& links = QMXWebLinks::all();
    for (int index = 0; index < links.size(); ++index) {
        const QMXWebLinks::Link& link = links[index];
        if (!link.inHelpMenu)
            continue;
        // Guides, then the product's pages, then the legal ones.
        if (link.action == QStringLiteral("showWebsiteURL:")
            || link.action == QStringLiteral("showAcknowledgementsURL:"))
            help->addSeparator();
        command(help, link.action, QMXKitLocalizedString(link.title, QStringLiteral("Main menu item")),
            link.action == QStringLiteral("showHelpURL:") ? QKeySequence(QKeySequence::HelpContents) : QKeySequence());
    }
    help->addSeparator();
    command(help, QStringLiteral("showKeyboardShortcuts:"), menuText("Keyboard Shortcuts"));
    command(help, QStringLiteral("orderFrontAboutWindow:"), menuText("About Quillmark"));
    CommandRouter::shared().attachMenu(help);
}

} // namespace

void QMXMainMenu::populate(QMenuBar* menuBar)
{
    if (!menuBar)
        return;
    buildFileMenu(menuBar);
    buildEditMenu(menuBar);
    buildFormatMenu(menuBar);
    buildViewMenu(menuBar);
    buildJournalMenu(menuBar);
    buildWindowMenu(menuBar);
    buildHelpMenu(menuBar);
    QMXDeveloperMenu::addTo(menuBar);
    for (QMenu* menu : menuBar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        platform::keepMenuMnemonics(menu);
    QList<QPointer<QMenuBar>>& bars = populatedBars();
    bars.removeAll(QPointer<QMenuBar>());
    bars.append(menuBar);
}

QMenu* QMXMainMenu::importMenu(const QMenuBar* menuBar)
{
    return submenu(menuBar, importMenuName);
}

QMenu* QMXMainMenu::exportMenu(const QMenuBar* menuBar)
{
    return submenu(menuBar, exportMenuName);
}

void QMXMainMenu::setImportMenuBuilder(SubmenuBuilder builder)
{
    importBuilder() = std::move(builder);
    for (const QPointer<QMenuBar>& bar : populatedBars()) {
        if (QMenu* menu = importMenu(bar); menu && importBuilder()) {
            menu->clear();
            importBuilder()(menu);
        }
    }
}

void QMXMainMenu::setExportMenuBuilder(SubmenuBuilder builder)
{
    exportBuilder() = std::move(builder);
    for (const QPointer<QMenuBar>& bar : populatedBars()) {
        if (QMenu* menu = exportMenu(bar); menu && exportBuilder()) {
            menu->clear();
            exportBuilder()(menu);
        }
    }
}
