// The context menu of entries: counts, Edit, Version History, Share, Export, Open In and Trash, or
// Restore.
#include "QMXKit/EntryActions/ContextualEntryMenu.h"

#include "QMXKit/EntryActions/QMXDeleteEntriesConfirmationAlert.h"
#include "QMXKit/EntryActions/QMXMenuExportEntry.h"
#include "QMXKit/EntryActions/QMXMenuOpenWithEntry.h"
#include "QMXKit/EntryActions/QMXMenuShareEntry.h"
#include "QMXKit/EntryActions/EntryLocationPopoverManager.h"
#include "QMXKit/EntryActions/QMXMultipleEntryTagEditingController.h"
#include "QMXKit/Extensions/QMXMenuAdditions.h"
#include "QMXKit/Extensions/QMXResponderActions.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Popovers/QMXDatePickerPopover.h"
#include "QMXKit/Popovers/QMXDatePickerViewController.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/model/Store/QMContextSaving.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/text/Mnemonics.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QLocale>
#include <QPalette>

namespace {

// Builds the context menu for a single entry, a list of entries or both, and carries out its
// commands. The constructor collects item records in m_itemInfo and then turns them into actions;
// the tag stored as an action's data ties the two together afterwards. Submenus and validators ask
// for the entries when they need them, so setEntry and setEntries can be called after
// construction. Each opening refreshes the counts and decides which rows show. Delete and restore
// are first offered to the command router, and the menu does the work itself only when nobody
// there handled them.
std::function<bool()>& signedInProvider()
{
    static std::function<bool()> provider;
    return provider;
}

// An installed provider decides alone. Without one the shared net services are asked, and having
// no services counts as signed out.
bool isSignedIn()
{
    if (signedInProvider())
        return signedInProvider()();
    const std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
    return services && services->signedIn();
}

// Grouped by the user's locale, made once.
const QLocale& countFormatter()
{
    // Takes the default locale at the first call; a later change of the default does not reach it.
    static const QLocale locale;
    return locale;
}

// A row left without a selector gets no click handler in addItemForInfo and is passed over by
// validateItems, which is what rows with a submenu want.
ContextMenuItemInfo makeItemInfo(const QString& title, qint64 tag, const QString& selector = {})
{
    ContextMenuItemInfo info;
    info.title = title;
    info.tag = tag;
    info.selector = selector;
    return info;
}

} // namespace

// Each entry is dereferenced, so the set must hold no null. An empty set gives the counts of a
// newly made object.
QMXContextualEntryMenuCounts QMXContextualEntryMenuCounts::countsFromEntries(const QSet<QMEntry*>& entries)
{
    QMXContextualEntryMenuCounts counts;
    for (QMEntry* entry : entries) {
        counts.words += quint64(entry->wordCount());
        counts.chars += quint64(entry->characterCount());
        ++counts.entries;
    }
    return counts;
}

// An empty function goes back to asking the net services. Menus read the answer while they are
// built, so a provider set later does not change the rows of a menu that already exists.
void ContextualEntryMenu::setSignedInProvider(std::function<bool()> provider)
{
    signedInProvider() = std::move(provider);
}

// The order of the append calls is the order of the rows. Actions are made only once all records
// are collected, and the opening handlers are connected last.
ContextualEntryMenu::ContextualEntryMenu(platform::ManagedObjectContext* context, bool showCounts, QWidget* parent)
    : QMenu(parent)
    , m_context(context)
    , m_showCounts(showCounts)
{
    setTitle(QStringLiteral("Contextual Menu"));
    setObjectName(QStringLiteral("ContextualEntryMenu"));
    if (m_showCounts) {
        appendCountItems();
        m_itemInfo.append(separatorItemInfo());
    }
    appendEditItems();
    m_itemInfo.append(separatorItemInfo());
    appendShareExportAndOpenInItems();
    m_itemInfo.append(separatorItemInfo());
    appendTrashItems();

    for (const ContextMenuItemInfo& info : m_itemInfo)
        addItemForInfo(info);
    connectOpeningAndClosing();
    platform::keepMenuMnemonics(this);
}

ContextMenuItemInfo ContextualEntryMenu::separatorItemInfo()
{
    ContextMenuItemInfo info;
    info.tag = separator;
    return info;
}

// The block may outlive the menu, so it holds a weak pointer and gives an empty list once the menu
// is gone. It reads the entries at each call, not when it is made.
ContextualEntryMenu::EntriesBlock ContextualEntryMenu::providedEntriesBlock()
{
    const QPointer<ContextualEntryMenu> weakSelf(this);
    return [weakSelf] { return weakSelf ? weakSelf->providedEntries() : QList<QMEntry*>(); };
}

// Unlike providedEntriesBlock, this gives the list and the single entry together. The result comes
// from a set, so its order is not that of the list.
ContextualEntryMenu::EntriesBlock ContextualEntryMenu::allEntriesBlock()
{
    const QPointer<ContextualEntryMenu> weakSelf(this);
    return [weakSelf] {
        if (!weakSelf)
            return QList<QMEntry*>();
        const QSet<QMEntry*> all = weakSelf->allEntries();
        return QList<QMEntry*>(all.begin(), all.end());
    };
}

// The rows get no title here; menuNeedsUpdate writes label and number each time the menu is about
// to open.
void ContextualEntryMenu::appendCountItems()
{
    ContextMenuItemInfo words;
    words.tag = wordsCount;
    m_itemInfo.append(words);
    ContextMenuItemInfo chars;
    chars.tag = charactersCount;
    m_itemInfo.append(chars);
}

void ContextualEntryMenu::appendEditItems()
{
    m_editMenu = new QMXMenuEditEntry(QString(), this);
    m_editMenu->setContext(m_context);
    m_editMenu->setPresentationDelegate(this);
    m_editMenu->setEntryProvider(providedEntriesBlock());
    ContextMenuItemInfo editInfo
        = makeItemInfo(QMXKitLocalizedString(QStringLiteral("Edit"), QStringLiteral("Entry menu item")), edit);
    editInfo.submenu = m_editMenu;
    m_itemInfo.append(editInfo);
    // Version history needs an account.
    if (isSignedIn()) {
        const QPointer<ContextualEntryMenu> weakSelf(this);
        ContextMenuItemInfo history
            = makeItemInfo(QMXKitLocalizedString(QStringLiteral("Version History"), QStringLiteral("Entry menu item")),
                versionHistory, QStringLiteral("versionHistoryClicked:"));
        history.validator = [weakSelf] { return weakSelf && weakSelf->oneLiveEntry(); };
        m_itemInfo.append(history);
    }
}

void ContextualEntryMenu::appendShareExportAndOpenInItems()
{
    const QPointer<ContextualEntryMenu> weakSelf(this);
    m_shareMenu = new QMXMenuShareEntry(this);
    m_shareMenu->setEntryProvider(providedEntriesBlock());
    // Looks up m_entryIDToURLBlock at the time of the call, so it can be set after the menu is
    // built. Without it, or without the menu, the URL is empty.
    m_shareMenu->setEntryIDToURLBlock([weakSelf](const QString& identifier) {
        return weakSelf && weakSelf->m_entryIDToURLBlock ? weakSelf->m_entryIDToURLBlock(identifier) : QUrl();
    });
    ContextMenuItemInfo shareInfo
        = makeItemInfo(QMXKitLocalizedString(QStringLiteral("Share"), QStringLiteral("Entry menu item")), share);
    shareInfo.submenu = m_shareMenu;
    m_itemInfo.append(shareInfo);

    const EntriesBlock entries = allEntriesBlock();
    m_exportMenu = QMXMenuExportEntry::exportMenuWithEntriesBlock(
        [entries](QMXMenuExportEntry* menu) {
            // Set each time the export menu asks for its entries, so the export goes to the window
            // that is the main one at that moment.
            menu->setTargetWindow(platform::CommandRouter::mainWindow());
            return entries();
        },
        this);
    ContextMenuItemInfo exportInfo
        = makeItemInfo(QMXKitLocalizedString(QStringLiteral("Export"), QStringLiteral("Entry menu item")), exportItem);
    exportInfo.submenu = m_exportMenu;
    m_itemInfo.append(exportInfo);

    m_openInMenu = new QMXMenuOpenWithEntry(this);
    m_openInMenu->setEntriesBlock(entries);
    ContextMenuItemInfo openInfo
        = makeItemInfo(QMXKitLocalizedString(QStringLiteral("Open In…"), QStringLiteral("Entry menu item")), openIn);
    openInfo.submenu = m_openInMenu;
    m_itemInfo.append(openInfo);
}

// The validators split the three rows in two groups. One trashed entry among several live ones is
// enough to hide Trash and show Restore and Delete Permanently; with no entry at all, none of the
// three shows.
void ContextualEntryMenu::appendTrashItems()
{
    const QPointer<ContextualEntryMenu> weakSelf(this);
    ContextMenuItemInfo trashInfo
        = makeItemInfo(QMXKitLocalizedString(QStringLiteral("Trash"), QStringLiteral("Entry menu item")), trash,
            QStringLiteral("deleteItemClicked:"));
    trashInfo.validator = [weakSelf] { return weakSelf && weakSelf->liveEntries(); };
    m_itemInfo.append(trashInfo);
    ContextMenuItemInfo restoreInfo
        = makeItemInfo(QMXKitLocalizedString(QStringLiteral("Restore"), QStringLiteral("Entry menu item")), restore,
            QStringLiteral("restoreItemClicked:"));
    restoreInfo.validator = [weakSelf] { return weakSelf && weakSelf->trashedEntries(); };
    m_itemInfo.append(restoreInfo);
    ContextMenuItemInfo deleteInfo
        = makeItemInfo(QMXKitLocalizedString(QStringLiteral("Delete Permanently"), QStringLiteral("Entry menu item")),
            deletePermanently, QStringLiteral("permanentlyDeleteItemClicked:"));
    deleteInfo.validator = [weakSelf] { return weakSelf && weakSelf->trashedEntries(); };
    m_itemInfo.append(deleteInfo);
}

void ContextualEntryMenu::addItemForInfo(const ContextMenuItemInfo& info)
{
    if (info.tag == separator) {
        // The separator carries its tag as data too, which is why itemWithTag has to leave
        // separators out.
        addSeparator()->setData(int(separator));
        return;
    }
    QAction* item = info.submenu ? addMenu(info.submenu) : addAction(info.title);
    // The action of a submenu takes its text from the submenu's title, so the title is set there
    // and not on the action.
    if (info.submenu)
        info.submenu->setTitle(info.title);
    item->setData(int(info.tag));
    // The selector only marks the row as clickable. Its text is never called; the tag picks the
    // method in runItemAction.
    if (!info.selector.isEmpty()) {
        const qint64 tag = info.tag;
        connect(item, &QAction::triggered, this, [this, tag] { runItemAction(tag); });
    }
    // Count rows have no action: they show disabled.
    if (info.tag == wordsCount || info.tag == charactersCount)
        item->setEnabled(false);
}

// A new clickable row needs a case here besides its selector, or a click on it does nothing.
void ContextualEntryMenu::runItemAction(qint64 tag)
{
    switch (tag) {
    case versionHistory:
        versionHistoryClicked();
        break;
    case trash:
        deleteItemClicked();
        break;
    case restore:
        restoreItemClicked();
        break;
    case deletePermanently:
        permanentlyDeleteItemClicked();
        break;
    default:
        break;
    }
}

void ContextualEntryMenu::connectOpeningAndClosing()
{
    // The counts come first and the row visibility second, so the delegate hears of the opening
    // when the menu is already in its final state.
    connect(this, &QMenu::aboutToShow, this, [this] {
        menuNeedsUpdate();
        validateItems();
        if (m_outlineDelegate)
            m_outlineDelegate->handleMenuWillOpen();
    });
    connect(this, &QMenu::aboutToHide, this, [this] {
        if (m_outlineDelegate)
            m_outlineDelegate->handleMenuDidClose();
    });
}

ContextualEntryMenu::~ContextualEntryMenu()
{
    m_outlineDelegate = nullptr;
}

// Null is a normal result: the count rows exist only when asked for, and Version History only when
// signed in. Callers must check it.
QAction* ContextualEntryMenu::itemWithTag(int tag) const
{
    for (QAction* item : actions()) {
        if (!item->isSeparator() && item->data().toInt() == tag)
            return item;
    }
    return nullptr;
}

// Null clears the single entry but leaves the list of setEntries in place; allEntries joins the
// two.
void ContextualEntryMenu::setEntry(QMEntry* entry)
{
    m_entry = entry;
    refreshVisibility();
}

void ContextualEntryMenu::setEntries(const std::optional<QList<QMEntry*>>& entries)
{
    m_entries = entries;
    refreshVisibility();
}

// With the list {A, B} and the entry A this gives two entries, with the entry C three. An entry
// held in both places is therefore counted, deleted or restored once.
QSet<QMEntry*> ContextualEntryMenu::allEntries() const
{
    QSet<QMEntry*> all;
    if (m_entries)
        all = QSet<QMEntry*>(m_entries->begin(), m_entries->end());
    if (m_entry)
        all.insert(m_entry);
    return all;
}

// The list wins over the single entry and the two are not joined: the list {A, B} with the entry C
// gives A and B. An empty list counts as none and falls back to the entry.
QList<QMEntry*> ContextualEntryMenu::providedEntries() const
{
    if (m_entries && !m_entries->isEmpty())
        return *m_entries;
    if (m_entry)
        return { m_entry };
    return {};
}

// One trashed entry is enough, wherever it is held. Entries in the list are dereferenced, so the
// list must hold no null.
bool ContextualEntryMenu::containsTrashedEntries() const
{
    if (m_entry && m_entry->inTrashJournal())
        return true;
    if (m_entries) {
        for (QMEntry* each : *m_entries) {
            if (each->inTrashJournal())
                return true;
        }
    }
    return false;
}

bool ContextualEntryMenu::hasAnyEntry() const
{
    return m_entry || (m_entries && !m_entries->isEmpty());
}

// Asks for the single entry itself, because versionHistoryClicked works on m_entry. A list of one
// entry with no m_entry set is not enough, and a list of two or more rules the row out.
bool ContextualEntryMenu::oneLiveEntry() const
{
    return !containsTrashedEntries() && (!m_entries || m_entries->size() < 2) && m_entry;
}

bool ContextualEntryMenu::liveEntries() const
{
    return !containsTrashedEntries() && hasAnyEntry();
}

bool ContextualEntryMenu::trashedEntries() const
{
    return containsTrashedEntries() && hasAnyEntry();
}

void ContextualEntryMenu::refreshVisibility()
{
    const bool trashed = containsTrashedEntries();
    // These are the rows without a selector. The clickable ones are left to validateItems, which
    // asks their validators.
    for (int tag : { int(wordsCount), int(charactersCount), int(edit), int(share), int(exportItem), int(openIn) }) {
        if (QAction* item = itemWithTag(tag))
            item->setVisible(!trashed);
    }
}

void ContextualEntryMenu::validateItems()
{
    refreshVisibility();
    for (const ContextMenuItemInfo& info : m_itemInfo) {
        if (info.selector.isEmpty())
            continue;
        QAction* item = itemWithTag(int(info.tag));
        if (!item)
            continue;
        // A validator that says no hides its row instead of greying it out. Only a row whose
        // record is not enabled can show greyed, and then only with alwaysDisplay.
        if (info.enabled) {
            item->setVisible(info.validator ? info.validator() : true);
            item->setEnabled(true);
        } else {
            item->setVisible(info.alwaysDisplay);
            item->setEnabled(false);
        }
    }
}

void ContextualEntryMenu::menuNeedsUpdate()
{
    if (!m_showCounts)
        return;
    // Counts the joined set, so an entry that is both in the list and the single entry adds its
    // words once.
    const QMXContextualEntryMenuCounts counts = QMXContextualEntryMenuCounts::countsFromEntries(allEntries());
    QAction* words = itemWithTag(wordsCount);
    QAction* chars = itemWithTag(charactersCount);
    if (!words || !chars)
        return;
    // The tab parts the label from the number: 1234 words read "Words", a tab and "1,234" in a US
    // English locale.
    words->setText(
        QMXKitLocalizedString(QStringLiteral("Words\t%@"), QStringLiteral("Word count row of the entry menu"))
            .replace(QStringLiteral("%@"), countFormatter().toString(qulonglong(counts.words))));
    chars->setText(
        QMXKitLocalizedString(QStringLiteral("Characters\t%@"), QStringLiteral("Character count row of the entry menu"))
            .replace(QStringLiteral("%@"), countFormatter().toString(qulonglong(counts.chars))));
    // Measured after both titles are set, because the width depends on them, and used for both
    // rows so that their numbers line up.
    const double tabStop = QMXMinMenuTextWidth(this) + 30;
    const QColor secondary = palette().color(QPalette::Disabled, QPalette::WindowText);
    QMXFormatMenuItemTitle(words, tabStop, secondary);
    QMXFormatMenuItemTitle(chars, tabStop, secondary);
}

// The result tells whether somebody handled the action; deleteAllEntries and restoreItemClicked go
// on by themselves only when it is false.
bool ContextualEntryMenu::sendActionUpResponderChain(const QString& action, const platform::ActionSender& sender)
{
    return platform::CommandRouter::shared().sendAction(action, nullptr, sender);
}

void ContextualEntryMenu::versionHistoryClicked()
{
    if (!m_entry)
        return;
    // The order matters: the second action carries only the positioning view, so the entry must
    // have been named by this one before.
    sendActionUpResponderChain(QMXResponderActions::handleReadForEntry, platform::ActionSender::withValue(m_entry));
    sendActionUpResponderChain(QStringLiteral("handleShowVersions:"), platform::ActionSender(m_positioningView.data()));
}

void ContextualEntryMenu::deleteItemClicked()
{
    deleteAllEntries(QMXResponderActions::handleDeleteEntries, false);
}

void ContextualEntryMenu::permanentlyDeleteItemClicked()
{
    deleteAllEntries(QMXResponderActions::handlePermanentlyDeletedEntries, true);
}

// When a responder takes the action, the menu keeps its entries as they are and leaves the work to
// it. Otherwise the confirmation alert is run from here.
void ContextualEntryMenu::deleteAllEntries(const QString& responderAction, bool permanentDeletion)
{
    const QSet<QMEntry*> all = allEntries();
    if (sendActionUpResponderChain(responderAction, platform::ActionSender::withValue(all)))
        return;
    if (deleteEntriesInteractively(all, permanentDeletion)) {
        // The menu lets go of its entries, so that it does not keep pointers to entries that may
        // be gone after the deletion.
        m_entries.reset();
        m_entry = nullptr;
        refreshVisibility();
    }
}

void ContextualEntryMenu::restoreItemClicked()
{
    const QSet<QMEntry*> all = allEntries();
    if (sendActionUpResponderChain(QMXResponderActions::handleRestoreEntries, platform::ActionSender::withValue(all)))
        return;
    QMXLogInfo("Restoring %d entries...", int(all.size()));
    for (QMEntry* each : all)
        each->restoreFromTrash();
    // One save covers all restored entries. A menu made without a context restores them but saves
    // nothing here.
    if (m_context)
        saveIfPossible(*m_context);
}

bool ContextualEntryMenu::deleteEntriesInteractively(const QSet<QMEntry*>& entries, bool permanentDeletion)
{
    QWidget* window = platform::CommandRouter::mainWindow();
    // Without a main window the first visible top-level widget serves for the alert. If there is
    // none either, the window stays null and the alert is still run.
    if (!window) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible()) {
                window = widget;
                break;
            }
        }
    }
    auto* alert = new QMXDeleteEntriesConfirmationAlert(entries, permanentDeletion, window);
    if (window)
        window->activateWindow();
    // True means the alert could act without asking, so there is no answer to wait for.
    if (alert->performActionIfPossibleInWindow(window)) {
        alert->deleteLater();
        return true;
    }
    // Waits here until the question is answered, either way.
    QEventLoop loop;
    alert->presentConfirmationInWindow(window, [&loop](bool) { loop.quit(); });
    loop.exec();
    // Released through the event loop on both ways out, so that the alert's own handlers can
    // finish before it goes.
    alert->deleteLater();
    return true;
}

// Finds the place for a popover and calls the block at most once, before returning. The
// positioning view comes first, with its whole rectangle; otherwise a one-pixel rectangle at the
// mouse cursor is used, in the active window or else the main one. With no window, or one without
// width or height, the block is not called and nothing opens.
void ContextualEntryMenu::presentPopoverAtPositionWithBlock(
    const std::function<void(QWidget* view, const QRect& rect)>& block)
{
    if (m_positioningView && m_positioningView->window()) {
        block(m_positioningView, m_positioningView->rect());
        return;
    }
    QWidget* window = QApplication::activeWindow();
    if (!window)
        window = platform::CommandRouter::mainWindow();
    if (!window) {
        qWarning("Warning: Popup positioning view had zero visible width/height.");
        return;
    }
    const QRect visible = window->rect();
    if (visible.width() == 0 || visible.height() == 0) {
        qWarning("Warning: Popup positioning view had zero visible width/height.");
        return;
    }
    QPoint point = window->mapFromGlobal(QCursor::pos());
    // A cursor outside the window is pulled to its edge, so the popover stays attached to it: in a
    // window 800 wide, an x of 950 becomes 800 and an x of -20 becomes 0.
    point.setX(std::clamp(point.x(), visible.left(), visible.left() + visible.width()));
    point.setY(std::clamp(point.y(), visible.top(), visible.top() + visible.height()));
    block(window, QRect(point, QSize(1, 1)));
}

void ContextualEntryMenu::tagItemClicked()
{
    presentTagSelection();
}

void ContextualEntryMenu::presentTagSelection()
{
    // The editor writes and saves each change itself.
    m_tagEditor = std::make_shared<QMXMultipleEntryTagEditingController>(allEntries());
    // The block shares ownership for the call, while m_tagEditor keeps the editor alive after this
    // method returns, until another tag selection replaces it.
    const std::shared_ptr<QMXMultipleEntryTagEditingController> editor = m_tagEditor;
    presentPopoverAtPositionWithBlock([editor](QWidget* view, const QRect& rect) {
        editor->presentEditorRelativeToRect(rect, view, platform::Popover::Edge::Right);
    });
}

// Works on the single entry alone; a list set with setEntries is not looked at.
void ContextualEntryMenu::editDateClicked()
{
    if (!m_entry)
        return;
    QMXDatePickerPopover* popover = QMXDatePickerPopover::popoverForEntries({ m_entry });
    presentPopoverAtPositionWithBlock(
        [popover](QWidget* view, const QRect& rect) { popover->show(rect, view, platform::Popover::Edge::Right); });
}

void ContextualEntryMenu::showLocationEditor()
{
    presentLocationSelection();
}

// A list that has been set wins over the single entry. With neither of them nothing is presented.
void ContextualEntryMenu::presentLocationSelection()
{
    QList<QMEntry*> targets;
    if (m_entries)
        targets = *m_entries;
    else if (m_entry)
        targets = { m_entry };
    else
        return;
    presentPopoverAtPositionWithBlock([targets](QWidget* view, const QRect& rect) {
        EntryLocationPopoverManager* manager = EntryLocationPopoverManager::shared();
        // The manager is one shared object, so its place and edge must be set anew before each
        // showing, or those of the last caller would be used.
        manager->positioningView = view;
        manager->positioningRect = rect;
        manager->preferredEdge = platform::Popover::Edge::Bottom;
        manager->showPopoverForEditingLocationOfEntries(targets);
    });
}
