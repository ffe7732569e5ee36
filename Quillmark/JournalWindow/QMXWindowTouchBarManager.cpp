// A journal window's command strip: New Entry, Edit or Done, responder items, and the journal and
// pane switchers.
#include "Quillmark/JournalWindow/QMXWindowTouchBarManager.h"

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/QMXTimelineSwitcher.h"
#include "Quillmark/Windows/QMXActionIcons.h"

#include "QMXKit/Extensions/QMXResponderActions.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/Store/QMChangeNotification.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/Contrast.h"
#include "platform/ui/text/Mnemonics.h"
#include "platform/ui/TouchBar.h"

#include <QPalette>
#include <QTextBoundaryFinder>
#include <QToolButton>

namespace {

// Builds the window's bar from the state of the root view controller at that moment: its
// selection, its filter criteria and its journals. Three observers set the root's bar to null when
// something shown has changed, and makeTouchBar then assembles a new one. Choosing a journal runs
// switchToJournal, which writes the criteria; a journals change there is itself one of the
// observed events. The manager keeps only a weak pointer to the last bar, used to close the
// journal popover. The identifiers below tie the items of a bar to its layout, so each must be
// unique within its bar.
const QString newEntryIdentifier = QStringLiteral("com.quillmark.touchbar.new-entry");
const QString editDoneIdentifier = QStringLiteral("com.quillmark.touchbar.edit-done-button");
const QString journalSwitcherIdentifier = QStringLiteral("com.quillmark.touchbar.journal-switcher-popover");
const QString allEntriesIdentifier = QStringLiteral("com.quillmark.touchbar.all-entries");
const QString journalPickerPrefix = QStringLiteral("com.quillmark.journal-picker.");
const QString trashIdentifier = QStringLiteral("com.quillmark.touchbar.trash");
const QString workPaneSwitcherIdentifier = QStringLiteral("com.quillmark.touchbar.timeline-switcher-popover");
const QString workPaneSegmentsIdentifier = QStringLiteral("com.quillmark.touchbar.timeline-switcher");

QString mainText(const char* key)
{
    return QMMainLocalizedString(QString::fromUtf8(key), QStringLiteral("Command strip button"));
}

// Cuts at a grapheme boundary, so an emoji or a letter with combining marks stays whole. An empty
// word has no next boundary and gives an empty string.
QString firstCharacter(const QString& word)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    const qsizetype end = finder.toNextBoundary();
    return word.left(end > 0 ? end : 1);
}

// The journal's colour on its button, so the buttons read like the sidebar.
// The button's text in `colour`, made lighter or darker until it reads on
// the button (a pale journal colour on a light theme, red on a dark one).
void tint(QWidget* view, const QColor& colour)
{
    // makeTouchBar passes an invalid colour when the switcher stands for all or several journals,
    // and the button then keeps its normal text colour.
    if (!view || !colour.isValid())
        return;
    QPalette palette = view->palette();
    palette.setColor(QPalette::ButtonText, platform::readableOn(colour, { palette.color(QPalette::Button) }));
    view->setPalette(palette);
}

} // namespace

QMXWindowTouchBarManager::QMXWindowTouchBarManager(
    platform::ManagedObjectContext* context, JournalWindowRootViewController* rootController)
    : m_context(context)
    , m_root(rootController)
{
    auto& center = platform::NotificationCenter::defaultCenter();
    // The observer callbacks capture this guarded pointer rather than the manager, so they do
    // nothing once the root controller has been destroyed.
    QPointer<JournalWindowRootViewController> root = m_root;
    m_journalObserver = center.addObserver(platform::ManagedObjectContextObjectsDidChangeNotification, m_context, {},
        [root](const platform::Notification& notification) {
            // Entries alone change nothing the bar shows.
            if (root
                && (!managedObjectsOfType<QMJournal>(notification).isEmpty()
                    || !managedObjectsOfType<QMPhoto>(notification).isEmpty()))
                root->setTouchBar(nullptr);
        });
    m_reloadObserver
        = center.addObserver(QMXReloadTouchBarNotification, nullptr, {}, [root](const platform::Notification&) {
              if (root)
                  root->setTouchBar(nullptr);
          });
    // The criteria belong to the filter controller, so this observer is registered only if the
    // root has one by the time the manager is constructed.
    if (m_root && m_root->filterController()) {
        const QMFilteredEntriesCriteria* criteria = m_root->filterController()->criteria().get();
        m_criteriaObserver = center.addObserver(QMFilteredEntriesCriteriaChangedNotification, criteria, {},
            [root](const platform::Notification& notification) {
                // The notification names the property that changed; only the set of journals
                // affects the bar, so changes to other criteria keep the current one.
                if (root
                    && notification.userInfo.value(QMFilteredEntriesCriteriaChangedNameInfoKey).toString()
                        == QMFilteredEntriesCriteriaProperties.journals)
                    root->setTouchBar(nullptr);
            });
    }
}

QMXWindowTouchBarManager::~QMXWindowTouchBarManager() = default;

// Joins the first grapheme of every word, then keeps two: "Morning Pages Daily" gives "MPD" and
// then "MP", while "Diary" gives "D". Repeated spaces add nothing, since empty parts are skipped.
QString QMXWindowTouchBarManager::journalInitials(const QString& name)
{
    QString initials;
    for (const QString& word : name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        initials += firstCharacter(word);
    // Two characters at most, counted as the user sees them.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, initials);
    qsizetype end = 0;
    // Each pass moves one grapheme on, so end is an offset in UTF-16 units and may exceed 2. The
    // loop stops early for a single initial and does not run for an empty string.
    for (int count = 0; count < 2 && end >= 0 && end < initials.size(); ++count)
        end = finder.toNextBoundary();
    initials = initials.left(end < 0 ? initials.size() : end);
    return initials.isEmpty() ? QStringLiteral("J") : initials;
}

void QMXWindowTouchBarManager::dropBar()
{
    if (m_root)
        m_root->setTouchBar(nullptr);
}

// Setting nullopt removes the restriction to certain journals, which is different from setting a
// list that holds one journal.
void QMXWindowTouchBarManager::switchToJournal(QMJournal* journal)
{
    if (m_root && m_root->filterController()) {
        const auto& criteria = m_root->filterController()->criteria();
        if (journal)
            criteria->setJournals(QSet<QMJournal*> { journal });
        else
            criteria->setJournals(std::nullopt);
    }
    // The bar may already have been released, and then there is no popover left to close.
    if (const std::shared_ptr<platform::TouchBar> bar = m_touchBar.lock()) {
        if (auto* popover
            = dynamic_cast<platform::PopoverTouchBarItem*>(bar->itemForIdentifier(journalSwitcherIdentifier)))
            popover->dismissPopover();
    }
}

// Lists All Entries first, then the named journals in the order the context returns them, then
// Trash. Each button shares the callback made by journalButton and differs in identifier, title
// and journal.
std::shared_ptr<platform::TouchBar> QMXWindowTouchBarManager::makeJournalPopoverBar()
{
    std::vector<std::shared_ptr<platform::TouchBarItem>> items;
    const auto journalButton = [this](const QString& identifier, const QString& title, QMJournal* journal) {
        QPointer<JournalWindowRootViewController> root = m_root;
        // The button keeps the object ID, not the pointer, because the bar can outlive the
        // journal. An invalid ID marks All Entries. If no registered journal matches a valid ID,
        // chosen also stays null and the window shows all entries.
        const platform::ManagedObjectID id = journal ? journal->objectID() : platform::ManagedObjectID();
        return platform::CustomTouchBarItem::callbackButton(identifier, title, {}, [this, root, id] {
            if (!root)
                return;
            // The journal may have gone since the bar was made.
            QMJournal* chosen = nullptr;
            if (id.isValid())
                chosen = dynamic_cast<QMJournal*>(m_context->objectRegisteredForID(id));
            switchToJournal(chosen);
        });
    };
    items.push_back(journalButton(allEntriesIdentifier, mainText("All Entries"), nullptr));
    const QList<QMJournal*> journals = QMJournal::allJournalsInContext(*m_context);
    for (qsizetype index = 0; index < journals.size(); ++index) {
        QMJournal* journal = journals[index];
        // The trash journal is left out here because it gets its own button after the loop.
        if (journal->isTrashJournalValue() || journal->name().isEmpty())
            continue;
        // The suffix is the position in the full list, so skipped journals leave gaps but
        // identifiers stay unique: with the trash second of three, the others get 0 and 2.
        auto item = journalButton(
            journalPickerPrefix + QString::number(index), platform::titleShowing(journal->name()), journal);
        tint(item->view(), journal->color());
        items.push_back(item);
    }
    QMJournal* trash = QMJournal::trashJournalInContext(*m_context);
    auto trashItem = journalButton(trashIdentifier, mainText("Trash"), trash);
    tint(trashItem->view(), Qt::red);
    items.push_back(trashItem);

    auto bar = std::make_shared<platform::TouchBar>();
    QStringList identifiers;
    // The identifiers must be collected before the items are moved into the bar below.
    for (const auto& item : items)
        identifiers.append(item->identifier());
    bar->setTemplateItems(std::move(items));
    bar->setDefaultItemIdentifiers(identifiers);
    return bar;
}

// Creates the two popovers first, then New Entry and, for a single selected entry, Edit or Done,
// and finally sets the order on the strip. All labels are fixed at this point, so a later change
// shows only in the next bar.
std::shared_ptr<platform::TouchBar> QMXWindowTouchBarManager::makeTouchBar()
{
    if (!m_root || !m_root->journalContents())
        return nullptr;
    JournalWindowRootViewController* root = m_root.data();

    auto workPanes = std::make_shared<platform::PopoverTouchBarItem>(workPaneSwitcherIdentifier);
    auto segments = std::make_shared<platform::CustomTouchBarItem>(workPaneSegmentsIdentifier);
    // The switcher needs the popover to close it after a click and to set its collapsed icon. It
    // stores it as a weak pointer, so that the view inside the popover does not keep the popover
    // alive.
    segments->setView(new QMXTimelineSwitcher(root->journalContents(), workPanes));
    segments->setVisibilityPriority(-1000);
    auto workPaneBar = std::make_shared<platform::TouchBar>();
    workPaneBar->setTemplateItems({ segments });
    workPaneBar->setDefaultItemIdentifiers({ platform::TouchBar::FlexibleSpace, workPaneSegmentsIdentifier });
    workPanes->setPopoverTouchBar(workPaneBar);
    workPanes->view()->setAccessibleName(mainText("Panes"));

    auto switcher = std::make_shared<platform::PopoverTouchBarItem>(journalSwitcherIdentifier);
    const auto journals = root->filterController() ? root->filterController()->criteria()->journals() : std::nullopt;
    QColor labelColour;
    // No journal restriction and an empty set are both labelled as all journals; one journal shows
    // its initials in its colour, and three show "3".
    if (!journals || journals->isEmpty()) {
        switcher->setCollapsedLabel(mainText("All"));
    } else if (journals->size() == 1) {
        QMJournal* journal = *journals->begin();
        switcher->setCollapsedLabel(platform::titleShowing(journalInitials(journal->name())));
        labelColour = journal->color();
    } else {
        switcher->setCollapsedLabel(QString::number(journals->size()));
    }
    switcher->setCollapsedIcon(QMXActionIcon(QStringLiteral("view-sidebar-left")));
    tint(switcher->view(), labelColour);
    switcher->view()->setAccessibleName(mainText("Journals"));
    switcher->setPopoverTouchBar(makeJournalPopoverBar());

    auto newEntry = platform::CustomTouchBarItem::commandButton(newEntryIdentifier, mainText("New Entry"),
        QMXActionIcon(QStringLiteral("list-add")), QMXResponderActions::handleNewEntry, root);
    newEntry->view()->setAccessibleName(mainText("New Entry"));
    std::vector<std::shared_ptr<platform::TouchBarItem>> items { newEntry };
    QStringList identifiers { newEntryIdentifier };
    if (root->selectedEntries().size() == 1) {
        QMXEntryDisplayViewController* display = root->entryDisplayController();
        // Without an entry display the entry counts as not being edited, so the button reads Edit.
        const bool editing = display && display->displayMode() == QMXEntryDisplayModeEditing;
        // Sent up the chain, as the Edit menu's item is, but with the
        // strip's short title (the menu's validation would rename it).
        auto editDone = platform::CustomTouchBarItem::callbackButton(editDoneIdentifier,
            editing ? mainText("Done") : mainText("Edit"), {},
            [] { platform::CommandRouter::shared().sendAction(QMXResponderActions::toggleEditingEntry); });
        items.push_back(editDone);
        identifiers.append(editDoneIdentifier);
    }
    items.push_back(switcher);
    items.push_back(workPanes);
    // The proxy marks where the items of the responders inside the window go, and the flexible
    // space pushes the two switchers to the far end. Neither has a template item, so they appear
    // only in this list.
    identifiers << platform::TouchBar::OtherItemsProxy << platform::TouchBar::FlexibleSpace << journalSwitcherIdentifier
                << workPaneSwitcherIdentifier;

    auto bar = std::make_shared<platform::TouchBar>();
    bar->setTemplateItems(std::move(items));
    bar->setDefaultItemIdentifiers(identifiers);
    // Remembered for switchToJournal, but weakly, so dropping the bar from the root controller can
    // free it.
    m_touchBar = bar;
    return bar;
}
