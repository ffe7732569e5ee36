// The entry menu's Edit submenu: move, copy, merge, tags, date, place, pin and favourite, with
// validation.
#include "QMXKit/EntryActions/QMXMenuEditEntry.h"

#include "QMXKit/Alerts/QMXAlert.h"
#include "QMXKit/EntryActions/QMXLocationMenu.h"
#include "QMXKit/Extensions/QMXResponderActions.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/MediaViews/QMXEntryBodyRefusalAlert.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/Store/QMContextSaving.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/Alert.h"
#include "platform/ui/commands/BodyEditing.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/text/Mnemonics.h"

namespace {

// Builds the entry menu's editing items on the first opening and sets which are enabled on every
// opening. Move, copy, pin and favourite ask the entry provider for the entries when clicked,
// change them here and save the context, while tag, date and location editing go to the delegate.
// The provider and the context must be set before the first opening, because the journal lists and
// the location menu are filled then and not rebuilt. Merging differs: it asks a question first and
// then works on the entries captured when it was clicked.
const char* stateProperty = "qm_state";

// Keeps the three-way state in a property beside the check mark, because a QAction is only on or
// off and Qt flips a checkable action before it emits triggered. A handler reading isChecked()
// would see the flipped value; the property still holds the state that was set. A mixed state
// draws no check mark.
void setItemState(QAction* item, Qt::CheckState state)
{
    item->setCheckable(true);
    item->setChecked(state == Qt::Checked);
    item->setProperty(stateProperty, int(state));
}

// Reads the property written by setItemState, not the check mark. A null item, or one never given
// a state, counts as Unchecked, so the pin and favourite handlers called with a null sender turn
// the flag on.
Qt::CheckState itemState(const QAction* item)
{
    const QVariant value = item ? item->property(stateProperty) : QVariant();
    return value.isValid() ? Qt::CheckState(value.toInt()) : Qt::Unchecked;
}

QWidget* windowOf(const QAction* sender)
{
    QWidget* main = platform::CommandRouter::mainWindow();
    Q_UNUSED(sender);
    return main;
}

} // namespace

QMXMenuEditEntry::QMXMenuEditEntry(const QString& title, QWidget* parent)
    : QMenu(title, parent)
{
    // Building has to come before validating, which walks the items that exist. Only the
    // validation has an effect on later openings.
    connect(this, &QMenu::aboutToShow, this, [this] {
        menuNeedsUpdate();
        validateItems();
    });
}

// Counts the set flags: three entries flagged true, false, true give 2 of 3 and so
// PartiallyChecked, while 3 of 3 gives Checked. An empty list is Unchecked.
Qt::CheckState QMXMenuEditEntry::stateForFlags(const QList<bool>& flags)
{
    const qsizetype on = std::count(flags.begin(), flags.end(), true);
    if (flags.isEmpty() || on == 0)
        return Qt::Unchecked;
    return on == flags.size() ? Qt::Checked : Qt::PartiallyChecked;
}

// Makes one item per visible journal, in a submenu owned by this menu. Without a context the
// submenu stays empty. The forMove flag decides both whether the entries' present journals are
// marked and which handler a click reaches.
QMenu* QMXMenuEditEntry::journalList(bool forMove, const QList<QMEntry*>& entries)
{
    auto* list = new QMenu(
        QMXKitLocalizedString(QStringLiteral("Journals"), QStringLiteral("Title of a list of journals")), this);
    if (!m_context)
        return list;
    // Counts entries, not distinct journals; entries without a journal are left out of both the
    // count and the set.
    qsizetype entriesWithJournal = 0;
    QSet<QMJournal*> journalsOfEntries;
    for (QMEntry* entry : entries) {
        if (QMJournal* journal = entry->journal()) {
            journalsOfEntries.insert(journal);
            ++entriesWithJournal;
        }
    }
    for (QMJournal* journal : QMJournal::allVisibleJournals(*m_context)) {
        QAction* item = list->addAction(platform::titleShowing(journal->name()));
        // The pointer travels as void*, so the click handlers must cast it back to QMJournal*, the
        // very type it was stored from.
        item->setData(QVariant::fromValue(static_cast<void*>(journal)));
        // With one entry in journal A, A is Checked. With one entry in A and another in B the
        // count is 2, so both are PartiallyChecked, as neither holds the whole selection. Copying
        // marks nothing.
        if (forMove && journalsOfEntries.contains(journal))
            setItemState(item, entriesWithJournal < 2 ? Qt::Checked : Qt::PartiallyChecked);
        connect(item, &QAction::triggered, this, [this, forMove, item] {
            if (forMove)
                moveToItemClicked(item);
            else
                copyToItemClicked(item);
        });
    }
    return list;
}

void QMXMenuEditEntry::menuNeedsUpdate()
{
    // The items present are the sign that the menu was built; without this check each opening
    // would append a second set.
    if (!actions().isEmpty())
        return;
    const QList<QMEntry*> current = entries();

    m_moveToMenu = journalList(true, current);
    m_moveToMenu->setTitle(QMXKitLocalizedString(
        QStringLiteral("Move to..."), QStringLiteral("Menu item that moves entries to a journal")));
    // The tag is stored on the action that stands for the submenu in this menu, which lets
    // itemWithTag and validateItems treat submenus like plain items.
    addMenu(m_moveToMenu)->setData(int(moveTo));
    m_copyToMenu = journalList(false, current);
    m_copyToMenu->setTitle(QMXKitLocalizedString(
        QStringLiteral("Copy to..."), QStringLiteral("Menu item that copies entries into a journal")));
    addMenu(m_copyToMenu)->setData(int(copyTo));
    // Merge is added only when at least two entries are there at building time, so
    // itemWithTag(merge) can return null in a built menu.
    if (current.size() > 1) {
        QAction* item = addAction(
            QMXKitLocalizedString(QStringLiteral("Merge"), QStringLiteral("Menu item that merges entries")));
        item->setData(int(merge));
        platform::markEditsEntryBody(item);
        connect(item, &QAction::triggered, this, &QMXMenuEditEntry::mergeItemClicked);
    }
    QAction* tagItem = addAction(
        QMXKitLocalizedString(QStringLiteral("Tag"), QStringLiteral("Menu item that edits the tags of entries")));
    tagItem->setData(int(tag));
    connect(tagItem, &QAction::triggered, this, &QMXMenuEditEntry::tagItemClicked);
    QAction* dateItem = addAction(
        QMXKitLocalizedString(QStringLiteral("Date"), QStringLiteral("Menu item that edits the date of an entry")));
    dateItem->setData(int(date));
    connect(dateItem, &QAction::triggered, this, &QMXMenuEditEntry::editDateClicked);
    if (!current.isEmpty()) {
        const QString title = current.size() < 2 ? QMMainLocalizedString(QStringLiteral("Location"))
                                                 : QMMainLocalizedString(QStringLiteral("Multiple Locations"));
        // The place's own menu: maps, copy, remove, and Edit for the editor.
        auto* locationMenu = new QMXLocationMenu(current, this);
        locationMenu->setTitle(title);
        // The location menu's own Edit is routed back to this menu's delegate, which is looked up
        // at the click and so may be set after the menu was built.
        locationMenu->showLocationEditor = [this](QObject*) { showLocationEditor(); };
        addMenu(locationMenu)->setData(int(location));
    }
    QList<bool> pinned;
    QList<bool> starred;
    for (QMEntry* entry : current) {
        pinned.append(entry->isPinnedValue());
        starred.append(entry->starredValue());
    }
    m_pinState = stateForFlags(pinned);
    m_favoriteState = stateForFlags(starred);
    QAction* pinItem
        = addAction(QMXKitLocalizedString(QStringLiteral("Pin"), QStringLiteral("Menu item that pins entries")));
    pinItem->setData(int(pin));
    setItemState(pinItem, m_pinState);
    connect(pinItem, &QAction::triggered, this, [this, pinItem] { pinItemClicked(pinItem); });
    QAction* favoriteItem
        = addAction(QMXKitLocalizedString(QStringLiteral("Favorite"), QStringLiteral("Menu item that stars entries")));
    favoriteItem->setData(int(favorite));
    setItemState(favoriteItem, m_favoriteState);
    connect(favoriteItem, &QAction::triggered, this, [this, favoriteItem] { favoriteItemClicked(favoriteItem); });
}

// Compares only items whose data is an int, so items without a tag are passed over. Returns null
// before the menu is built.
QAction* QMXMenuEditEntry::itemWithTag(int wanted) const
{
    for (QAction* item : actions()) {
        if (item->data().typeId() == QMetaType::Int && item->data().toInt() == wanted)
            return item;
    }
    return nullptr;
}

// Asks for the entries afresh, so the result follows the current selection. With 0 entries tag,
// pin, favourite and date are disabled; with 1 all four are enabled; with 3 only date is disabled,
// as it edits a single entry. Other tagged items stay enabled.
void QMXMenuEditEntry::validateItems()
{
    const qsizetype count = entries().size();
    for (QAction* item : actions()) {
        if (item->data().typeId() != QMetaType::Int)
            continue;
        switch (item->data().toInt()) {
        case tag:
        case pin:
        case favorite:
            item->setEnabled(count >= 1);
            break;
        case date:
            item->setEnabled(count == 1);
            break;
        default:
            item->setEnabled(true);
            break;
        }
    }
}

void QMXMenuEditEntry::save()
{
    if (m_context)
        saveIfPossible(*m_context);
}

// Stops at the first refusal, so one click raises no more than one alert. An empty list passes.
bool QMXMenuEditEntry::entriesMayChange(const QList<QMEntry*>& list, QAction* sender)
{
    for (QMEntry* entry : list) {
        if (QMXAlert::displayAlertForUneditableEntryIfNeeded(entry, windowOf(sender)))
            return false;
    }
    return true;
}

void QMXMenuEditEntry::moveToItemClicked(QAction* sender)
{
    auto* journal = sender ? static_cast<QMJournal*>(sender->data().value<void*>()) : nullptr;
    if (!journal)
        return;
    for (QMEntry* entry : entries()) {
        // The entries before a read-only one stay moved.
        if (QMXAlert::displayAlertForUneditableEntryIfNeeded(entry, windowOf(sender)))
            break;
        // Each entry is checked just before its own move, so an alert can appear after earlier
        // entries have already changed journal.
        entry->moveToJournal(journal);
    }
    // Reached after the break too, so the entries moved before a refusal are saved.
    save();
}

void QMXMenuEditEntry::copyToItemClicked(QAction* sender)
{
    auto* journal = sender ? static_cast<QMJournal*>(sender->data().value<void*>()) : nullptr;
    if (!journal)
        return;
    for (QMEntry* entry : entries())
        entry->copyToJournal(journal);
    save();
}

void QMXMenuEditEntry::tagItemClicked()
{
    // The check runs before the delegate is looked at, so the read-only alert can appear even when
    // no delegate is set.
    if (entriesMayChange(entries(), nullptr) && m_delegate)
        m_delegate->presentTagSelection();
}

void QMXMenuEditEntry::editDateClicked()
{
    if (entriesMayChange(entries(), nullptr) && m_delegate)
        m_delegate->editDateClicked();
}

void QMXMenuEditEntry::showLocationEditor()
{
    if (m_delegate)
        m_delegate->presentLocationSelection();
}

void QMXMenuEditEntry::pinItemClicked(QAction* sender)
{
    // Only a fully checked item unpins; unchecked and mixed both pin. With two of three entries
    // pinned the state is mixed, so a click pins all three.
    const bool pinned = itemState(sender) != Qt::Checked;
    for (QMEntry* entry : entries())
        entry->setIsPinnedValue(pinned);
    save();
}

void QMXMenuEditEntry::favoriteItemClicked(QAction* sender)
{
    const QList<QMEntry*> current = entries();
    // The whole list is checked before any entry is touched, so a refusal leaves every star as it
    // was, unlike moving, which can stop halfway.
    if (!entriesMayChange(current, sender))
        return;
    const bool starred = itemState(sender) != Qt::Checked;
    for (QMEntry* entry : current)
        entry->setStarredValue(starred);
    save();
}

// Refuses unreadable entries, then asks, then merges in the answer's callback. The function
// returns while the question is still open, so nothing after beginSheetModal may count on the
// merge being done.
void QMXMenuEditEntry::mergeItemClicked()
{
    const QList<QMEntry*> current = entries();
    QWidget* window = platform::CommandRouter::mainWindow();
    if (!window)
        return;
    // A text that cannot be read can be neither copied nor appended, and
    // the merge deletes its entry: it is refused before the question.
    for (QMEntry* entry : current) {
        if (const std::optional<QMError> refusal = entry->bodyChangeRefusal()) {
            QMXEntryBodyRefusalAlert::show(window, QMXEntryBodyRefusalAlert::mergeRefusedTitle(), *refusal);
            return;
        }
    }
    auto* alert = new platform::Alert(window);
    alert->setObjectName(QStringLiteral("MergeEntriesAlert"));
    alert->setMessageText(
        QMXKitLocalizedString(QStringLiteral("Merge %d Entry(s)"), QStringLiteral("Title of the merge question"))
            .replace(QStringLiteral("%d"), QString::number(current.size())));
    alert->setInformativeText(QMXKitLocalizedString(QStringLiteral("Think carefully… you can't reverse this decision."),
        QStringLiteral("Message of the merge question")));
    // The button order matters: the callback takes AlertFirstButtonReturn as consent, so Merge has
    // to be added first.
    alert->addButton(QMXKitLocalizedString(QStringLiteral("Merge"), QStringLiteral("Alert action to merge")));
    alert->addButton(platform::Alert::cancelButtonTitle());
    // A QPointer holds the alert, so mergeAlert() becomes null by itself once the callback's
    // deleteLater has taken effect.
    m_mergeAlert = alert;
    // The captured list makes the merge act on the same entries the question counted, even if the
    // selection changes while the sheet is open.
    alert->beginSheetModal(window, [alert, current](platform::ModalResponse response) {
        alert->deleteLater();
        if (response != platform::AlertFirstButtonReturn)
            return;
        QMResult<QMEntry*> merged = QMEntry::mergeEntries(current);
        if (!merged.ok()) {
            QMXLogError("Received unexpected error when attempting to merge entries: %@",
                merged.error().localizedDescription());
            return;
        }
        // A merge can succeed with a null entry; then no window is opened.
        if (QMEntry* entry = merged.value())
            platform::CommandRouter::shared().sendAction(
                QMXResponderActions::handleOpenEntryInNewWindow, nullptr, platform::ActionSender::withValue(entry));
    });
}
