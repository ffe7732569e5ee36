// The picker's state and rules: configuration, counts, search, sorting,
// choosing with confirmation, tags made from the search field and the keys.
// The widgets are in QMXTagsPopoverView.cpp.

#include "QMXKit/Pickers/QMXTagsPopoverViewController.h"

#include "QMXKit/Alerts/QMXAlert.h"
#include "QMXKit/Extensions/QMXStringCompare.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Pickers/QMXTagsPopover.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/value/TextFolding.h"
#include "platform/ui/Alert.h"
#include "platform/ui/TouchBar.h"

#include <QLineEdit>
#include <QTimer>

#include <algorithm>

// Keeps the picker's state and the rules that change it. m_tags holds what can be chosen, and the
// filter and sort derive m_filteredTags from it; the upper table joins the fully and the partly
// chosen items. A choice by row, key or strip goes through changeItem(), which may ask first, to
// applyChange(), which edits the lists, tells the delegate, drops items left without entries and
// refreshes. These rules also run without a loaded view, hence the null checks on widgets.
QMXTagsPopoverViewController::QMXTagsPopoverViewController(
    platform::ManagedObjectContext* context, QMXTagsPopoverViewControllerDelegate* delegate, QObject* parent)
    : platform::ViewController(parent)
    , m_context(context)
    , m_delegate(delegate)
    , m_allTagsTableTitle(QMXKitLocalizedString(
          QStringLiteral("All Tags"), QStringLiteral("Title of a table listing all tags available to select from.")))
    , m_pickerName(QMXKitLocalizedString(
          QStringLiteral("Tag Picker"), QStringLiteral("Accessible name of the window that picks tags")))
{
    // eventFilter() reaches these actions by name through handleSearchFieldCommand().
    // selectLowerRow() turns down a row past the end, so Down on the last row stays there.
    registerAction(
        QStringLiteral("moveDown:"), [this](const platform::ActionSender&) { selectLowerRow(m_selectedLowerRow + 1); });
    registerAction(QStringLiteral("moveUp:"), [this](const platform::ActionSender&) {
        // Up from the first row, or with none selected, clears the selection and returns to the
        // field.
        if (m_selectedLowerRow <= 0) {
            selectLowerRow(-1);
            if (m_searchField)
                m_searchField->setFocus();
        } else {
            selectLowerRow(m_selectedLowerRow - 1);
        }
    });
    registerAction(QStringLiteral("cancelOperation:"), [this](const platform::ActionSender&) { requestClose(); });
}

QMXTagsPopoverViewController::~QMXTagsPopoverViewController() = default;

void QMXTagsPopoverViewController::setPopover(QMXTagsPopover* popover)
{
    // Held as a guarded pointer, not owned: it reads as null once the popover is destroyed.
    m_popover = popover;
}

QMXTagsPopover* QMXTagsPopoverViewController::popover() const
{
    return m_popover.data();
}

// ---- Configuration ----

namespace {
QMEntry* firstReadOnlyEntry(const std::optional<QList<QMEntry*>>& entries)
{
    if (!entries)
        return nullptr;
    // One read-only entry is enough to lock the picker for the whole group. Without entries, as
    // when picking for a filter, the result is null and changes are allowed.
    for (QMEntry* entry : *entries) {
        if (entry && entry->isReadOnly())
            return entry;
    }
    return nullptr;
}

QList<QMXTagsPopoverItem> tagItems(const QList<QMTag*>& tags)
{
    QList<QMXTagsPopoverItem> items;
    for (QMTag* tag : tags)
        items.append(QMXTagsPopoverTagItem::make(tag));
    return items;
}

std::optional<QList<QMJournal*>> journalList(const std::optional<QSet<QMJournal*>>& journals)
{
    // No set and an empty set both mean no limit to certain journals. Returning none for both
    // spares callers an empty list.
    if (!journals || journals->isEmpty())
        return std::nullopt;
    return QList<QMJournal*>(journals->begin(), journals->end());
}
}

void QMXTagsPopoverViewController::configureForTagsFromEntries(
    const std::optional<QList<QMEntry*>>& entries, const std::optional<QSet<QMJournal*>>& journals)
{
    // Has to be set before setTags(), which counts the entries of each tag within these journals.
    m_selectedJournals = journals;
    m_uneditableEntry = firstReadOnlyEntry(entries);
    if (m_context)
        setTags(tagItems(QMTag::tagsSortedByFrequencyInJournals(journalList(journals), *m_context)));
    QList<QList<QMXTagsPopoverItem>> groups;
    // An entry without tags still adds its empty group. That empties the intersection, so tags on
    // the other entries become partly chosen.
    for (QMEntry* entry : entries.value_or(QList<QMEntry*>())) {
        const auto tags = entry->tags();
        groups.append(tagItems(QList<QMTag*>(tags.begin(), tags.end())));
    }
    configureForGroupsOfTags(groups);
}

void QMXTagsPopoverViewController::configureForPlacesFromEntries(const std::optional<QList<QMEntry*>>& entries)
{
    m_uneditableEntry = firstReadOnlyEntry(entries);
    m_pickerName = QMXKitLocalizedString(
        QStringLiteral("Place Picker"), QStringLiteral("Accessible name of the window that picks a place"));
    // A view that is already loaded has to be renamed here; one loaded later takes the name in
    // loadView().
    if (QWidget* root = viewIfLoaded())
        root->setAccessibleName(m_pickerName);
    setAllTagsTableTitle(QMXKitLocalizedString(
        QStringLiteral("All Places"), QStringLiteral("Title of table listing all places available to choose form.")));
    QList<QMXTagsPopoverItem> items;
    if (m_context) {
        // Left unset when no entries were given. An empty list, by contrast, does produce a
        // predicate.
        std::optional<platform::Predicate> entryPredicate;
        if (entries)
            entryPredicate = QMEntryQueries::predicateForEntriesInSet(*entries);
        const auto places = QMLocation::uniqueLocationsWithEntryPredicate(entryPredicate, *m_context);
        QList<QMLocation*> ordered = places.keys();
        // The hash has no order; list places the same way every time.
        std::sort(ordered.begin(), ordered.end(),
            [](QMLocation* a, QMLocation* b) { return a->displayName() < b->displayName(); });
        for (QMLocation* location : ordered)
            items.append(QMXTagPickerItem::itemWithLocation(location, places.value(location)));
        for (QMNamedRegion* region : QMNamedRegion::allRegionsInContext(*m_context)) {
            // Gathered in a set, so an entry counts once however many of the region's locations
            // lead to it.
            QSet<QMEntry*> inRegion;
            for (QMLocation* location : region->allMatchingLocations()) {
                const auto there = location->entries();
                inRegion.unite(QSet<QMEntry*>(there.begin(), there.end()));
            }
            items.append(QMXTagPickerItem::itemWithNamedRegion(region, inRegion.size()));
        }
    }
    setTags(items);
    QList<QList<QMXTagsPopoverItem>> groups;
    for (QMEntry* entry : entries.value_or(QList<QMEntry*>())) {
        QMLocation* location = entry->location();
        // An entry whose location has no saved place adds no group at all, so unlike an untagged
        // entry it doesn't turn the others' places into partly chosen ones.
        if (location && location->savedPlace())
            groups.append({ std::make_shared<QMXTagsPopoverLocationItem>(location) });
    }
    configureForGroupsOfTags(groups);
}

void QMXTagsPopoverViewController::configureForGroupsOfTags(const QList<QList<QMXTagsPopoverItem>>& groups)
{
    // Taking the first group below needs at least one. No groups means that nothing is chosen.
    if (groups.isEmpty()) {
        setSelectedTags({});
        setPartiallySelectedTags({});
        return;
    }
    // Starts from the first group and strikes out what a later group lacks. The groups {a, b} and
    // {b, c} leave the intersection {b} and the union {a, b, c}, so b is fully chosen and a and c
    // partly.
    QList<QMXTagsPopoverItem> intersection = groups.first();
    QList<QMXTagsPopoverItem> unionOfAll;
    for (const auto& group : groups) {
        intersection.erase(std::remove_if(intersection.begin(), intersection.end(),
                               [&](const QMXTagsPopoverItem& item) { return indexOfPopoverItem(group, item) < 0; }),
            intersection.end());
        for (const auto& item : group) {
            if (indexOfPopoverItem(unionOfAll, item) < 0)
                unionOfAll.append(item);
        }
    }
    QList<QMXTagsPopoverItem> partial;
    for (const auto& item : unionOfAll) {
        if (indexOfPopoverItem(intersection, item) < 0)
            partial.append(item);
    }
    // Each setter takes its items out of the other's list; here the two don't overlap, so nothing
    // is lost. Calling this one first puts the fully chosen items ahead of the partly chosen ones
    // in the upper list.
    setSelectedTags(intersection);
    setPartiallySelectedTags(partial);
}

namespace {
void removeItem(QList<QMXTagsPopoverItem>& items, const QMXTagsPopoverItem& item)
{
    // Removing the first match is enough, because the lists this is used on hold no equal items
    // twice.
    const qsizetype index = indexOfPopoverItem(items, item);
    if (index >= 0)
        items.removeAt(index);
}

void appendUnique(QList<QMXTagsPopoverItem>& items, const QMXTagsPopoverItem& item)
{
    if (indexOfPopoverItem(items, item) < 0)
        items.append(item);
}
}

void QMXTagsPopoverViewController::setSelectedTags(const QList<QMXTagsPopoverItem>& items)
{
    // The upper table also holds the partly chosen items, so the old choice is taken out item by
    // item instead of clearing the table.
    for (const auto& old : m_selectedTags)
        removeItem(m_upperTableTags, old);
    m_selectedTags.clear();
    for (const auto& item : items) {
        appendUnique(m_selectedTags, item);
        appendUnique(m_upperTableTags, item);
        // An item is either fully or partly chosen. One that moves over keeps its place in the
        // upper table.
        removeItem(m_partiallySelectedTags, item);
    }
    // Put off until the event loop runs again, by when a caller that sets both lists in turn is
    // done. The delegate isn't told of choices set this way.
    askLater([this] { refreshInterface(); });
}

void QMXTagsPopoverViewController::setPartiallySelectedTags(const QList<QMXTagsPopoverItem>& items)
{
    // The mirror image of setSelectedTags(): fully chosen items stay in the upper table, and one
    // that becomes partly chosen leaves m_selectedTags.
    for (const auto& old : m_partiallySelectedTags)
        removeItem(m_upperTableTags, old);
    m_partiallySelectedTags.clear();
    for (const auto& item : items) {
        appendUnique(m_partiallySelectedTags, item);
        appendUnique(m_upperTableTags, item);
        removeItem(m_selectedTags, item);
    }
    askLater([this] { refreshInterface(); });
}

void QMXTagsPopoverViewController::setAllTags(const QList<QMXTagsPopoverItem>& items)
{
    setTags(items);
}

void QMXTagsPopoverViewController::setTags(const QList<QMXTagsPopoverItem>& items)
{
    m_tags = items;
    // Counts come before the filter, which sorts and may sort by them.
    updateTagCountDict();
    updateFilterFromSearchField();
}

void QMXTagsPopoverViewController::setHideDeselectButtons(bool hide)
{
    m_hideDeselectButtons = hide;
    reloadUpperList();
}

void QMXTagsPopoverViewController::setShowMatchingModeControl(bool show)
{
    m_showMatchingModeControl = show;
    updateMatchingControl();
}

void QMXTagsPopoverViewController::setMatchingMode(quint64 mode)
{
    // A mode set from code doesn't call matchingModeChanged, which reports the user's own choice.
    m_matchingMode = mode;
    updateMatchingControl();
}

void QMXTagsPopoverViewController::setSort(qint64 sort)
{
    m_sort = sort;
    // Sorts what the search has left without filtering again. The list and the strip are reloaded
    // after it, since both go by position in m_filteredTags.
    sortFilteredTags();
    updateSortButtons();
    reloadLowerList();
    reloadScrubber();
}

void QMXTagsPopoverViewController::setAllTagsTableTitle(const std::optional<QString>& title)
{
    m_allTagsTableTitle = title;
    refreshInterface();
}

// ---- Counts, search and order ----

void QMXTagsPopoverViewController::updateTagCountDict()
{
    m_tagCountDict.clear();
    if (!m_context)
        return;
    const auto journals = journalList(m_selectedJournals);
    for (const auto& item : m_tags) {
        auto* tagItem = dynamic_cast<QMXTagsPopoverTagItem*>(item.get());
        // Places and deleted tags get no count here.
        if (!tagItem || !tagItem->tag() || tagItem->tag()->isDeleted())
            continue;
        // Worked out once for each tag, as the sort and the rows ask for counts over and over. The
        // key is the name, the same one countForTag() looks up.
        m_tagCountDict.insert(tagItem->tag()->name(),
            qint64(QMEntryQueries::countOfEntriesWithTag(tagItem->tag(), journals, *m_context)));
    }
}

qint64 QMXTagsPopoverViewController::countForTag(const QMXTagsPopoverItem& item) const
{
    if (!item)
        return 0;
    // With journals chosen, the count is the one within them and an item without a stored count
    // reads 0. Otherwise the item supplies its own count.
    if (m_selectedJournals && !m_selectedJournals->isEmpty())
        return m_tagCountDict.value(item->popoverTagDisplayName(), 0);
    return item->popoverTagEntryCount();
}

void QMXTagsPopoverViewController::sortFilteredTags()
{
    auto byName = [](const QMXTagsPopoverItem& a, const QMXTagsPopoverItem& b) {
        return QMXLocalizedStandardCompare(a->popoverTagDisplayName(), b->popoverTagDisplayName()) < 0;
    };
    if (m_sort == 1) {
        std::stable_sort(m_filteredTags.begin(), m_filteredTags.end(),
            [&](const QMXTagsPopoverItem& a, const QMXTagsPopoverItem& b) {
                const qint64 countA = countForTag(a);
                const qint64 countB = countForTag(b);
                // Larger counts come first and equal counts go by name: beta 5, alpha 5 and gamma
                // 9 become gamma, alpha, beta. Being stable, the sort leaves items that match in
                // both in the order of m_tags.
                return countA != countB ? countA > countB : byName(a, b);
            });
    } else {
        std::stable_sort(m_filteredTags.begin(), m_filteredTags.end(), byName);
    }
}

void QMXTagsPopoverViewController::updateFilterFromSearchField()
{
    const QString text = searchText().trimmed();
    // Starts again from the full list on each run, so deleting a letter brings back the items it
    // had ruled out.
    m_filteredTags = m_tags;
    sortFilteredTags();
    if (text.isEmpty()) {
        // With no row selected, Return in the empty field closes the picker instead of toggling
        // something.
        m_selectedLowerRow = -1;
        if (m_addButton)
            m_addButton->setVisible(false);
        reloadLowerList();
        reloadScrubber();
        return;
    }
    const auto options = platform::ComparisonOption::CaseInsensitive | platform::ComparisonOption::DiacriticInsensitive;
    // Name and search text are folded the same way and the match may be anywhere in the name, so
    // "cafe" finds "Old Café".
    const QString folded = platform::foldText(text, options);
    m_filteredTags.erase(std::remove_if(m_filteredTags.begin(), m_filteredTags.end(),
                             [&](const QMXTagsPopoverItem& item) {
                                 return !platform::foldText(item->popoverTagDisplayName(), options).contains(folded);
                             }),
        m_filteredTags.end());
    // The first match is selected, ready for Return. Typing in the field clears this again in its
    // own slot.
    m_selectedLowerRow = m_filteredTags.isEmpty() ? -1 : 0;
    reloadLowerList();
    reloadScrubber();
    if (m_addButton)
        m_addButton->setVisible(m_allowsCreatingTags);
}

void QMXTagsPopoverViewController::setSearchText(const QString& text)
{
    if (m_searchField) {
        // The field's edit signal runs the filter.
        m_searchField->setText(text);
        return;
    }
    // Kept until buildSearchHeader() copies it into the field.
    m_searchTextWithoutView = text;
    updateFilterFromSearchField();
}

QString QMXTagsPopoverViewController::searchText() const
{
    return m_searchField ? m_searchField->text() : m_searchTextWithoutView;
}

// ---- Choosing ----

void QMXTagsPopoverViewController::toggleTag(const QMXTagsPopoverItem& item)
{
    if (!item || m_uneditableEntry)
        return;
    // A partly chosen item isn't in m_selectedTags, so toggling it chooses it for all entries
    // instead of removing it.
    changeItem(item, indexOfPopoverItem(m_selectedTags, item) < 0, true);
}

void QMXTagsPopoverViewController::selectTag(const QMXTagsPopoverItem& item)
{
    changeItem(item, true, true);
}

void QMXTagsPopoverViewController::unselectTag(const QMXTagsPopoverItem& item)
{
    changeItem(item, false, true);
}

void QMXTagsPopoverViewController::lowerRowChosen(int row)
{
    if (row >= 0 && row < m_filteredTags.size())
        toggleTag(m_filteredTags.at(row));
}

void QMXTagsPopoverViewController::upperRowUnselectClicked(int row)
{
    // A click can come while a refresh is still waiting, so the row is checked against the items
    // as they are now.
    if (row >= 0 && row < m_upperTableTags.size())
        unselectTag(m_upperTableTags.at(row));
}

void QMXTagsPopoverViewController::upperRowStateClicked(int row)
{
    if (row >= 0 && row < m_upperTableTags.size())
        selectTag(m_upperTableTags.at(row));
}

// The item is passed by value because callers hand in references to elements of lists that the
// change is about to edit; the copy keeps it alive until the delegate has been told.
void QMXTagsPopoverViewController::changeItem(QMXTagsPopoverItem item, bool adding, bool askConfirmation)
{
    if (!item || m_uneditableEntry)
        return;
    if (askConfirmation && confirmationForChange) {
        // No question back means that the change needs no confirmation and goes ahead at once.
        const std::optional<QString> question = confirmationForChange(this, item, adding);
        if (question) {
            auto* alert = new platform::Alert(viewIfLoaded());
            alert->setMessageText(QMXKitLocalizedString(QStringLiteral("Confirm Change"),
                QStringLiteral("Title of confirmation dialog asking user to confirm a change they requested.")));
            alert->setInformativeText(*question);
            alert->addButton(
                QMXKitLocalizedString(QStringLiteral("OK"), QStringLiteral("OK button to confirm a change.")));
            alert->addButton(
                QMXKitLocalizedString(QStringLiteral("Cancel"), QStringLiteral("Cancel button to cancel a change.")));
            // The answer comes after this method has returned, when the controller or the alert
            // may be gone, so both are held by guarded pointers.
            QPointer<QMXTagsPopoverViewController> self(this);
            QWidget* window = viewIfLoaded() ? viewIfLoaded()->window() : nullptr;
            // An unanswered question goes with the picker.
            connect(this, &QObject::destroyed, alert, [alert] { delete alert; });
            QPointer<platform::Alert> shown(alert);
            alert->beginSheetModal(window, [self, shown, item, adding](platform::ModalResponse response) {
                if (shown)
                    shown->deleteLater();
                // OK was added first, so it is the first button; any other answer drops the
                // change. The second call doesn't ask again but does repeat the check for a
                // read-only entry.
                if (self && response == platform::AlertFirstButtonReturn)
                    self->changeItem(item, adding, false);
            });
            // Nothing has changed so far: the lists stay as they were until the question is
            // answered.
            return;
        }
    }
    applyChange(item, adding);
}

void QMXTagsPopoverViewController::applyChange(QMXTagsPopoverItem item, bool adding)
{
    if (allowsMultipleSelection) {
        if (adding) {
            appendUnique(m_selectedTags, item);
            // A partly chosen item that is now chosen for all changes lists but keeps its row in
            // the upper table.
            removeItem(m_partiallySelectedTags, item);
            appendUnique(m_upperTableTags, item);
        } else {
            removeItem(m_selectedTags, item);
            removeItem(m_partiallySelectedTags, item);
            removeItem(m_upperTableTags, item);
        }
    } else {
        // With single selection a new choice replaces the old one: choosing b while a is chosen
        // leaves b, and removing b leaves nothing.
        m_selectedTags.clear();
        m_partiallySelectedTags.clear();
        m_upperTableTags.clear();
        if (adding) {
            m_selectedTags.append(item);
            m_upperTableTags.append(item);
        }
    }
    // Told after the lists are edited, so that the delegate finds the new choice in place.
    informDelegateTagChanged(item);
    if (m_searchField)
        m_searchField->clear();
    else
        m_searchTextWithoutView.clear();
    // Has to follow the delegate call, in which entries may gain or lose the item, or the counts
    // would be out of date.
    dropItemsWithoutEntries();
    refreshInterface();
}

void QMXTagsPopoverViewController::informDelegateTagChanged(QMXTagsPopoverItem item)
{
    // A change made from within one of the callbacks below is told on a later pass of the event
    // loop, so the delegate isn't entered a second time while it is still at work.
    if (m_communicating) {
        QPointer<QMXTagsPopoverViewController> self(this);
        QTimer::singleShot(0, this, [self, item] {
            if (self)
                self->informDelegateTagChanged(item);
        });
        return;
    }
    m_communicating = true;
    // A copy, so a change made during the call doesn't alter the list the delegate is reading.
    const QList<QMXTagsPopoverItem> selected = m_selectedTags;
    if (m_delegate)
        m_delegate->tagsPopoverViewControllerDidChangeSelectedTags(this, selected);
    if (selectedTagsChanged)
        selectedTagsChanged(this);
    if (m_delegate) {
        // Looked up only now, after the calls above, which may themselves have changed the choice.
        if (indexOfPopoverItem(m_selectedTags, item) >= 0)
            m_delegate->tagsPopoverViewControllerDidSelectTag(this, item);
        else
            m_delegate->tagsPopoverViewControllerDidDeselectTag(this, item);
    }
    m_communicating = false;
}

void QMXTagsPopoverViewController::dropItemsWithoutEntries()
{
    // Lets the context work through changes the delegate has just made, so that the counts below
    // take them in.
    if (m_context)
        m_context->processPendingChanges();
    QList<QMXTagsPopoverItem> kept;
    for (const auto& item : m_tags) {
        // This is the item's own count, not the one within the chosen journals, so a tag used just
        // outside them stays. A tag newly made from the search field survives if the delegate has
        // put it on an entry.
        if (item->popoverTagEntryCount() > 0) {
            kept.append(item);
            continue;
        }
        // An item that leaves the list of all items leaves the choice with it, so the upper table
        // shows nothing that can't be found below.
        removeItem(m_selectedTags, item);
        removeItem(m_partiallySelectedTags, item);
        removeItem(m_upperTableTags, item);
    }
    m_tags = kept;
    updateFilterFromSearchField();
}

// ---- Tags made from the search field ----

void QMXTagsPopoverViewController::addTagButtonClicked()
{
    // Asked first, so the button makes no tag for an entry that can't take it.
    if (displayUneditableEntryIfNeeded())
        return;
    createOrPickTagFromSearchField(false);
}

void QMXTagsPopoverViewController::createOrPickTagFromSearchField(bool ignoringCase)
{
    if (!m_allowsCreatingTags || !m_context)
        return;
    const QString name = searchText().trimmed();
    if (name.isEmpty())
        return;
    // Return looks the name up without regard to case, so typing "travel" picks a stored "Travel".
    // The add button looks for the name as typed.
    QMTag* tag = ignoringCase ? QMTag::existingTagWithNameIgnoringCase(name, *m_context)
                              : QMTag::existingTagWithName(name, *m_context);
    if (tag) {
        const auto item = QMXTagsPopoverTagItem::make(tag);
        // A tag already in the upper table is left as it is and the search is cleared; toggling
        // could take it away, the opposite of adding.
        if (indexOfPopoverItem(m_upperTableTags, item) >= 0) {
            setSearchText(QString());
        } else {
            // The tag may exist without being listed, so it joins m_tags before it is toggled.
            if (indexOfPopoverItem(m_tags, item) < 0)
                m_tags.append(item);
            toggleTag(item);
        }
    } else {
        tag = QMTag::createTagWithName(name, *m_context);
        const auto item = QMXTagsPopoverTagItem::make(tag);
        m_tags.append(item);
        toggleTag(item);
    }
    // Needed for the case where toggleTag() applied nothing yet, such as while a question is open:
    // the list then still shows the tag added to m_tags.
    updateFilterFromSearchField();
}

bool QMXTagsPopoverViewController::displayUneditableEntryIfNeeded()
{
    if (!m_uneditableEntry)
        return false;
    QWidget* window = viewIfLoaded() ? viewIfLoaded()->window() : nullptr;
    return QMXAlert::displayAlertForUneditableEntryIfNeeded(m_uneditableEntry, window);
}

// ---- Keys ----

bool QMXTagsPopoverViewController::handleSearchFieldCommand(const QString& selector)
{
    if (selector == QLatin1String("insertNewline:")) {
        // Return toggles the selected row, closes the picker if the field is empty, and otherwise
        // picks or makes a tag. Text of nothing but spaces isn't empty here, but is trimmed away
        // later and does nothing.
        if (!m_filteredTags.isEmpty() && m_selectedLowerRow >= 0)
            toggleTag(m_filteredTags.value(m_selectedLowerRow));
        else if (searchText().isEmpty())
            requestClose();
        else
            createOrPickTagFromSearchField(true);
        return true;
    }
    // False hands the key back to the field for its usual handling.
    if (!respondsToAction(selector))
        return false;
    return performAction(selector, {});
}

void QMXTagsPopoverViewController::selectLowerRow(int row)
{
    // -1 is allowed and means no row. With three items, -1 to 2 are taken and other numbers leave
    // the selection alone.
    if (row < -1 || row >= m_filteredTags.size())
        return;
    m_selectedLowerRow = row;
    // Reloaded before the reader is told, since the event refers to a row of the rebuilt list.
    reloadLowerList();
    tellReaderOfLowerRow();
}

void QMXTagsPopoverViewController::requestClose()
{
    if (m_popover)
        m_popover->performClose();
}

// ---- Layout ----

int QMXTagsPopoverViewController::upperListHeight() const
{
    // Grows by one row height per chosen item up to the maximum, after which the list scrolls.
    // Without chosen items it is 0 and the lower list gets the full height.
    return std::min<int>(kUpperRowHeight * int(m_upperTableTags.size()), kUpperListMaxHeight);
}

int QMXTagsPopoverViewController::lowerListHeight() const
{
    // The popover is the header + 350 + 28 high; the lower list takes what
    // the upper one leaves of the 350.
    return 350 - upperListHeight();
}

// ---- Command strip ----

std::shared_ptr<platform::TouchBar> QMXTagsPopoverViewController::makeTouchBar()
{
    const QString identifier = QStringLiteral("com.quillmark.touch-bar.tag-popover.scrubber");
    auto item = std::make_shared<platform::CustomTouchBarItem>(identifier);
    item->setVisibilityPriority(1000);
    auto* scrubber = new QMXTagScrubber;
    scrubber->itemChosen = [this](int index) { scrubberItemChosen(index); };
    item->setView(scrubber);
    // Stored before the reload, which fills the scrubber that m_scrubber points to.
    m_scrubber = scrubber;
    reloadScrubber();
    auto bar = std::make_shared<platform::TouchBar>();
    bar->setDefaultItemIdentifiers({ identifier, platform::TouchBar::OtherItemsProxy });
    bar->setTemplateItems({ item });
    return bar;
}

void QMXTagsPopoverViewController::reloadScrubber()
{
    if (!m_scrubber)
        return;
    // Same order as m_filteredTags, so the strip's index can be used directly in
    // scrubberItemChosen().
    QList<QMXTagScrubber::Item> items;
    for (const auto& item : m_filteredTags) {
        const QString name = item->popoverTagDisplayName();
        items.append({ name.isEmpty() ? QMXKitLocalizedString(
                           QStringLiteral("Unidentified"), QStringLiteral("Default name for place without name"))
                                      : name,
            indexOfPopoverItem(m_upperTableTags, item) >= 0 });
    }
    m_scrubber->setItems(items);
}

void QMXTagsPopoverViewController::scrubberItemChosen(int index)
{
    if (index < 0 || index >= m_filteredTags.size())
        return;
    const QMXTagsPopoverItem item = m_filteredTags.at(index);
    // From the strip a partly chosen item is removed, not chosen for all.
    if (indexOfPopoverItem(m_upperTableTags, item) >= 0)
        unselectTag(item);
    else
        selectTag(item);
    // Reloaded even if no change was applied, because of a read-only entry or an open question, so
    // that the strip goes back to showing what is really chosen.
    reloadScrubber();
}

void QMXTagsPopoverViewController::askLater(std::function<void()> work)
{
    // The work runs on a later pass of the event loop, or not at all if the controller is
    // destroyed first, which is what lets callers capture `this`.
    QPointer<QMXTagsPopoverViewController> self(this);
    QTimer::singleShot(0, this, [self, work = std::move(work)] {
        if (self)
            work();
    });
}
