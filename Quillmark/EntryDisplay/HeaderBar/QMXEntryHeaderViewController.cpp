// The entry reading pane's top bar: one line describing the selection, an editable date for one
// entry.
#include "Quillmark/EntryDisplay/HeaderBar/QMXEntryHeaderViewController.h"

#include "Quillmark/EntryDisplay/QMXEntryPrinting.h"
#include "Quillmark/Windows/QMXActionIcons.h"

#include "QMXKit/Controls/QMXTextFields.h"
#include "QMXKit/EntryActions/QMXMenuExportEntry.h"
#include "QMXKit/EntryActions/QMXMenuOpenWithEntry.h"
#include "QMXKit/Popovers/QMXDatePickerPopover.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Import/QMEntryMetadataFormatter.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Places/QMWallClockDate.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMEntryChangeHandler.h"
#include "core/model/Store/QMEntryObserver.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

// Keeps a one-line description of the selected entries up to date and offers closing, sharing,
// printing and date editing for them. setSelection stores the shared selection and subscribes to
// it; a change runs selectionChanged, which rewrites the label, shows or hides the share button
// and renews the entry observer. That observer rewrites the label when a watched entry itself
// changes. Label work is skipped until the view is loaded, and viewDidLoad then catches up. The
// menu and the date picker ask for the selection when they are used.
QMXEntryHeaderViewController::QMXEntryHeaderViewController(QObject* parent)
    : platform::ViewController(parent)
    , m_formatter(
          std::make_unique<QMEntryMetadataFormatter>(QMEntryMetadataComponentTime | QMEntryMetadataComponentDate))
{
    // The default action; printEntries is a replaceable function, so printing can be redirected
    // without touching the menu.
    printEntries = [](const QList<QMEntry*>& entries) { QMXEntryPrinting::printEntries(entries); };
}

// Defined here, where the formatter's full type is known, because destroying a unique_ptr needs
// it.
QMXEntryHeaderViewController::~QMXEntryHeaderViewController() = default;

QWidget* QMXEntryHeaderViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("QMXEntryHeaderView"));
    auto* layout = new QHBoxLayout(view);
    layout->setContentsMargins(8, 4, 8, 4);
    m_closeButton = new QToolButton(view);
    m_closeButton->setIcon(QMXActionIcon(QStringLiteral("window-close")));
    m_closeButton->setAutoRaise(true);
    m_closeButton->setAccessibleName(
        QMMainLocalizedString(QStringLiteral("Close Entry"), QStringLiteral("Button that closes a journal entry")));
    layout->addWidget(m_closeButton);
    m_metadataLabel = new ClickableTextField(view);
    m_metadataLabel->setAccessibleName(QMMainLocalizedString(
        QStringLiteral("Date/Time Editor"), QStringLiteral("Present entry date and time editor")));
    // The stretch of 1 lets the label fill the space between the two buttons.
    layout->addWidget(m_metadataLabel, 1);
    m_shareButtonView = new QWidget(view);
    auto* shareLayout = new QHBoxLayout(m_shareButtonView);
    shareLayout->setContentsMargins(0, 0, 0, 0);
    m_shareButton = new QToolButton(m_shareButtonView);
    m_shareButton->setIcon(QMXActionIcon(QStringLiteral("view-more-horizontal")));
    m_shareButton->setAutoRaise(true);
    m_shareButton->setAccessibleName(
        QMMainLocalizedString(QStringLiteral("Share"), QStringLiteral("Button that shares the selected entries")));
    shareLayout->addWidget(m_shareButton);
    layout->addWidget(m_shareButtonView);
    connect(m_closeButton, &QToolButton::clicked, this, [this] { clickedCloseButton(); });
    connect(m_shareButton, &QToolButton::clicked, this, [this] { clickedShareButton(); });
    return view;
}

void QMXEntryHeaderViewController::viewDidLoad()
{
    updateMetadataLabel();
    // The share button is hidden for exactly one entry and shown for none or several;
    // selectionChanged applies the same rule.
    m_shareButtonView->setHidden(selectedEntries().size() == 1);
}

// The entries come out of a QSet, so their order is arbitrary; code that needs an order has to
// sort them. Without a selection object the list is empty.
QList<QMEntry*> QMXEntryHeaderViewController::selectedEntries() const
{
    if (!m_selection)
        return {};
    const QSet<QMEntry*> selected = m_selection->selected();
    return QList<QMEntry*>(selected.begin(), selected.end());
}

void QMXEntryHeaderViewController::setSelection(std::shared_ptr<QMFilteredEntriesSelection> selection)
{
    m_selection = std::move(selection);
    if (m_selection) {
        // The selection is shared and may outlive this controller, so the callback holds a
        // QPointer and does nothing once the controller is gone.
        QPointer<QMXEntryHeaderViewController> self(this);
        m_selectionObserver = m_selection->observeSelectionChange([self] {
            if (self)
                self->selectionChanged();
        });
    } else {
        m_selectionObserver.reset();
    }
    // Called directly because swapping the selection object is not a change within it, and the
    // label and observer must follow the new one at once. This also covers a null selection.
    selectionChanged();
}

void QMXEntryHeaderViewController::selectionChanged()
{
    updateMetadataLabel();
    if (isViewLoaded())
        m_shareButtonView->setHidden(selectedEntries().size() == 1);
    updateEntryObserver();
}

void QMXEntryHeaderViewController::updateEntryObserver()
{
    // The handler is made once and reused; only the observer below is replaced, so that it watches
    // the entries selected now.
    if (!m_changeHandler) {
        m_changeHandler = std::make_shared<QMEntryChangeHandler>();
        QPointer<QMXEntryHeaderViewController> self(this);
        m_changeHandler->entryWasChanged = [self](QMEntryChangeHandler::Entry*, const QStringList&) {
            if (self)
                self->updateMetadataLabel();
        };
    }
    const QList<QMEntry*> entries = selectedEntries();
    QList<QMEntryObserver::Entry*> watched(entries.begin(), entries.end());
    m_entryObserver = QMEntryObserver::observerForEntries(watched, m_changeHandler);
}

void QMXEntryHeaderViewController::updateMetadataLabel()
{
    if (!isViewLoaded())
        return;
    // Set for any number of entries; presentDatePickerPopover itself ignores the click unless
    // exactly one is selected.
    m_metadataLabel->clickHandler = [this] { presentDatePickerPopover(); };
    const QList<QMEntry*> entries = selectedEntries();
    if (entries.size() == 1) {
        m_metadataLabel->setText(m_formatter->metadataString(*entries.first()).string());
        return;
    }
    const QString count = QMMainLocalizedString(QStringLiteral("%d entries"), QStringLiteral("Number of entries"))
                              .replace(QStringLiteral("%d"), QString::number(entries.size()));
    // Reached for none or several entries. A selection made for a day of the year is described by
    // that day instead of a date range.
    if (const auto onThisDay = m_selection ? m_selection->onThisDayDate() : std::nullopt) {
        const QString day = QLocale().toString(onThisDay->dateInLocalTimeZone().date(), QStringLiteral("MMMM d"));
        // The template's two "%@" in order: the day, then the count.
        QString text
            = QMMainLocalizedString(QStringLiteral("On This Day: %@ (%@)"), QStringLiteral("On this day label"));
        // Qt's arg needs numbered places, so the two marks are renumbered from left to right. Once
        // the first has become %1, the same search finds the second: "On This Day: %1 (%2)" then
        // gives "On This Day: March 4 (3 entries)".
        const qsizetype first = text.indexOf(QStringLiteral("%@"));
        if (first >= 0)
            text.replace(first, 2, QStringLiteral("%1"));
        const qsizetype second = text.indexOf(QStringLiteral("%@"));
        if (second >= 0)
            text.replace(second, 2, QStringLiteral("%2"));
        // The two-argument form fills both places in one pass, so a percent sign within the day
        // text is not taken for a place.
        m_metadataLabel->setText(text.arg(day, count));
        return;
    }
    // Oldest first; an entry without a date never orders the others.
    QList<QMEntry*> sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(), [](QMEntry* a, QMEntry* b) {
        const QDateTime first = a->sortingDate();
        const QDateTime second = b->sortingDate();
        return !first.isValid() || !second.isValid() || first < second;
    });
    QString range;
    // A range needs a date at both ends. With no entries, or an undated one at either end, only
    // the count is shown, such as "0 entries".
    if (!sorted.isEmpty() && sorted.first()->sortingDate().isValid() && sorted.last()->sortingDate().isValid()) {
        // Days are compared in local time, so two moments on one local day count as the same even
        // if their UTC dates differ.
        const QDate from = sorted.first()->sortingDate().toLocalTime().date();
        const QDate to = sorted.last()->sortingDate().toLocalTime().date();
        const QString fromText = QLocale().toString(from, QLocale::LongFormat);
        // Entries of a single day show that date once, followed by the count; otherwise first and
        // last day are joined by a dash.
        range = from == to ? fromText : fromText + QStringLiteral(" – ") + QLocale().toString(to, QLocale::LongFormat);
    }
    m_metadataLabel->setText(range.isEmpty() ? count : range + QStringLiteral(" (") + count + QLatin1Char(')'));
}

void QMXEntryHeaderViewController::presentDatePickerPopover()
{
    const QList<QMEntry*> entries = selectedEntries();
    if (entries.size() != 1 || !isViewLoaded())
        return;
    // An open picker was made for an earlier click and perhaps another entry, so it is closed
    // before a new one is made.
    if (m_datePicker)
        m_datePicker->close();
    m_datePicker = QMXDatePickerPopover::popoverForEntries(entries, this);
    if (m_datePicker)
        m_datePicker->show(m_metadataLabel->rect(), m_metadataLabel, platform::Popover::Edge::Bottom);
}

// Builds a new menu on each call, owned by the view if that is loaded; otherwise the caller must
// delete it. The count in the heading is fixed at this moment, while the submenus ask for the
// entries later.
QMenu* QMXEntryHeaderViewController::buildShareMenu()
{
    auto* menu = new QMenu(isViewLoaded() ? view() : nullptr);
    menu->setObjectName(QStringLiteral("shareMenu"));
    const QList<QMEntry*> entries = selectedEntries();
    QAction* label = menu->addAction(QMMainLocalizedString(
        QStringLiteral("%d Entries"), QStringLiteral("A label indicating how many entries are selected."))
                                         .replace(QStringLiteral("%d"), QString::number(entries.size())));
    // Disabled because it serves as a heading, not a command.
    label->setEnabled(false);
    menu->addSeparator();
    const QPointer<QMXEntryHeaderViewController> self(this);
    // Read when used: the selection of that moment.
    const auto current = [self]() { return self ? self->selectedEntries() : QList<QMEntry*>(); };
    QMenu* exports
        = QMXMenuExportEntry::exportMenuWithEntriesBlock([current](QMXMenuExportEntry*) { return current(); }, menu);
    exports->setTitle(
        QMMainLocalizedString(QStringLiteral("Export"), QStringLiteral("Menu title for exporting a journal entry")));
    menu->addMenu(exports);
    auto* openWith = new QMXMenuOpenWithEntry(menu);
    openWith->setEntriesBlock(current);
    openWith->setTitle(QMMainLocalizedString(
        QStringLiteral("Open In…"), QStringLiteral("Menu title for opening an entry in another app")));
    menu->addMenu(openWith);
    menu->addSeparator();
    QAction* print = menu->addAction(QMMainLocalizedString(
        QStringLiteral("Print"), QStringLiteral("Title of a menu item for printing the selected journal entries.")));
    connect(print, &QAction::triggered, this, [this] { printItemClicked(); });
    return menu;
}

void QMXEntryHeaderViewController::clickedShareButton()
{
    QMenu* menu = buildShareMenu();
    // Without this, the menus of earlier clicks would pile up as children of the view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup returns at once, so the menu must outlive this method. It opens at the button's lower
    // left corner.
    menu->popup(m_shareButton->mapToGlobal(QPoint(0, m_shareButton->height())));
}

// Closing means emptying the selection; the bar then updates through its selection observer like
// after any other change.
void QMXEntryHeaderViewController::clickedCloseButton()
{
    if (m_selection)
        m_selection->selectEntries({});
}

void QMXEntryHeaderViewController::copyToJournal(QMJournal* journal)
{
    if (!journal)
        return;
    for (QMEntry* entry : selectedEntries()) {
        // An entry that yields no copy is skipped and the rest go on. The journal is set on the
        // copy, not on the selected entry.
        if (QMEntry* copy = entry->deepCopy())
            copy->setJournal(journal);
    }
    // One save after the loop covers all copies. The context comes from the filter, so without a
    // filter nothing is saved here.
    if (m_filter && m_filter->context())
        saveIfPossible(*m_filter->context());
}

void QMXEntryHeaderViewController::printItemClicked()
{
    // An empty function is allowed and makes the item do nothing.
    if (printEntries)
        printEntries(selectedEntries());
}
