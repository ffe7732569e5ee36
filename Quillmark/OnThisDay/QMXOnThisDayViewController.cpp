// The on-this-day detail mode: one day's entries across years, a section per year under its header.
#include "Quillmark/OnThisDay/QMXOnThisDayViewController.h"

#include "Quillmark/MultipleEntries/QMXMultiEntryColors.h"
#include "Quillmark/MultipleEntries/QMXMultiEntryHeaderViews.h"
#include "Quillmark/MultipleEntries/QMXMultiEntryHeightGenerator.h"
#include "Quillmark/MultipleEntries/QMXMultipleEntryViewItem.h"

#include "QMXKit/Extensions/QMXResponderActions.h"
#include "QMXKit/Layout/QMXTextScale.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/foundation/Dates/QMCalendar.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"
#include "core/entities/Entries/Concealment/QMConcealedJournalsManager.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Places/QMWallClockDate.h"
#include "core/entities/Preview/QMEditorTextCache.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMEntryObserver.h"

#include "platform/ui/ResponderChain.h"
#include "platform/ui/AppearanceFollower.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shows the entries of one day across the years as a card list with a header per year and the top
// items strip above it. setCurrentDate stores the day and loadEntries rebuilds the model from it,
// after which refreshVisibleEntries lays out the strip, maps the list's sections to the model's
// and reloads the cards. The list then asks back through the data source and delegate methods,
// which go through modelSectionOf. Buttons and date links do not change the model: they write the
// new date to the selection. Before the view exists loads fill only the model, and viewDidLoad
// catches up.
const QString kOnThisDayHeaderIdentifier = QStringLiteral("SectionHeader");
constexpr double kOnThisDayHeaderHeight = 36;

// A change to any of these can move an entry to another day, year or journal; changes to other
// fields leave the loaded list alone.
const QStringList kReloadingFields { QStringLiteral("creationDate"), QStringLiteral("timeZone"),
    QStringLiteral("gregorianDay"), QStringLiteral("gregorianMonth"), QStringLiteral("gregorianYear"),
    QStringLiteral("journal") };

// The long date style without time, in the user's locale.
QString longDateText(const QDateTime& date)
{
    // The date is taken after the change of zone: 24 June 23:30 UTC reads as 25 June where the
    // calendar's zone is two hours ahead.
    return QLocale().toString(date.toTimeZone(QMCalendar::current().timeZone()).date(), QLocale::LongFormat);
}

QToolButton* barButton(const QString& text, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    QFont font = button->font();
    font.setPointSizeF(16 * QMXFontScale());
    button->setFont(font);
    button->setMinimumSize(28, 28);
    return button;
}

} // namespace

// A null context leaves out the text cache, and with it the height generator; nothing is loaded or
// observed then, and the model keeps its default sections.
QMXOnThisDayViewController::QMXOnThisDayViewController(platform::ManagedObjectContext* context,
    std::shared_ptr<QMFilteredEntriesResultsController> filter, std::shared_ptr<QMFilteredEntriesSelection> selection,
    QObject* parent)
    : platform::ViewController(parent)
    , m_context(context)
    , m_filter(std::move(filter))
    , m_selection(std::move(selection))
    , m_textCache(context ? std::make_shared<QMEditorTextCache>(context) : nullptr)
{
    registerAction(
        QStringLiteral("previousButtonClicked:"), [this](const platform::ActionSender&) { previousButtonClicked(); });
    registerAction(
        QStringLiteral("nextButtonClicked:"), [this](const platform::ActionSender&) { nextButtonClicked(); });
    registerAction(
        QStringLiteral("dismissButtonClicked:"), [this](const platform::ActionSender&) { dismissButtonClicked(); });
}

QMXOnThisDayViewController::~QMXOnThisDayViewController() = default;

QWidget* QMXOnThisDayViewController::loadView()
{
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_dismissHeaderView = new QWidget(view);
    auto* strip = new QHBoxLayout(m_dismissHeaderView);
    strip->setContentsMargins(0, 0, 0, 0);
    m_dismissHeaderLabel = new QLabel(m_dismissHeaderView);
    strip->addWidget(m_dismissHeaderLabel);
    layout->addWidget(m_dismissHeaderView);

    // The day and its moves: previous, next, and leaving the mode.
    auto* bar = new QWidget(view);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 2, 12, 6);
    QToolButton* previous = barButton(QStringLiteral("‹"), QMMainLocalizedString(QStringLiteral("Previous Day")), bar);
    QToolButton* next = barButton(QStringLiteral("›"), QMMainLocalizedString(QStringLiteral("Next Day")), bar);
    QToolButton* dismiss = barButton(QStringLiteral("✕"), QMMainLocalizedString(QStringLiteral("Close")), bar);
    m_dateLabel = new QLabel(bar);
    QFont dateFont = m_dateLabel->font();
    dateFont.setPointSizeF(15 * QMXFontScale());
    dateFont.setBold(true);
    m_dateLabel->setFont(dateFont);
    barLayout->addWidget(previous);
    barLayout->addWidget(m_dateLabel);
    barLayout->addWidget(next);
    barLayout->addStretch(1);
    barLayout->addWidget(dismiss);
    layout->addWidget(bar);
    QObject::connect(previous, &QToolButton::clicked, this, [this] { previousButtonClicked(); });
    QObject::connect(next, &QToolButton::clicked, this, [this] { nextButtonClicked(); });
    QObject::connect(dismiss, &QToolButton::clicked, this, [this] { dismissButtonClicked(); });

    m_collectionView = new QMXCollectionView(view);
    m_collectionView->setObjectName(QStringLiteral("collectionView"));
    m_collectionView->setFrameShape(QFrame::NoFrame);
    QWidget* viewport = m_collectionView->viewport();
    platform::followPalette(m_collectionView, [viewport] {
        QPalette palette = viewport->palette();
        const QColor background = QMXMultiEntryColorNamed(QStringLiteral("MultiEntryBackgroundColor"));
        palette.setColor(QPalette::Window, background);
        palette.setColor(QPalette::Base, background);
        viewport->setPalette(palette);
    });
    m_collectionView->viewport()->setAutoFillBackground(true);
    // The strip is a child of the viewport and reaches the list as its overall header in
    // viewForSupplementaryElement. It keeps a plain pointer to m_model, so it must not be used
    // after this controller is gone.
    m_topItemsView = new QMXOnThisDayTopItemsView(m_collectionView->viewport());
    m_topItemsView->setModel(&m_model);
    // Strip items already carry the model's section index and stand alone in their section, so the
    // item is 0.
    m_topItemsView->onItemClicked = [this](qsizetype section) { didSelectItem(section, 0); };
    m_topItemsView->hide();
    layout->addWidget(m_collectionView, 1);
    return view;
}

void QMXOnThisDayViewController::viewDidLoad()
{
    // An empty strip at the top, under the window's toolbar.
    m_dismissHeaderView->setFixedHeight(QMXScaled(8));
    for (QWidget* child : m_dismissHeaderView->findChildren<QWidget*>())
        child->hide();
    m_dismissHeaderLabel->setText(QMMainLocalizedString(
        QStringLiteral("On This Day"), QStringLiteral("Title of a view displaying entries created on this day.")));
    auto owned = std::make_unique<QMFlowingColumnsLayout>();
    // The collection view takes ownership of the layout in setCollectionViewLayout; m_layout is a
    // borrowed pointer for header heights and invalidation.
    m_layout = owned.get();
    m_layout->setUseHeaders(true);
    m_layout->setHeaderRowHeight(kOnThisDayHeaderHeight);
    m_collectionView->setCollectionViewLayout(std::move(owned));
    m_collectionView->setDataSource(this);
    m_collectionView->setDelegate(this);
    m_collectionView->registerItem(
        QMXMultipleEntryViewItem::itemIdentifier(), [] { return new QMXMultipleEntryViewItem; });
    m_collectionView->registerSupplementaryView(
        QMFlowingColumnsLayout::sectionHeader(), kOnThisDayHeaderIdentifier, [] { return new QMXOnThisDayHeaderView; });
    if (m_textCache)
        m_heights = std::make_unique<QMXMultiEntryHeightGenerator>(
            m_collectionView, m_textCache, QMXMultipleEntryViewItem::itemIdentifier());
    // loadEntries returns early without a day or a context, so the first call is what shows the
    // default sections; with both it refreshes a second time.
    refreshVisibleEntries();
    loadEntries();
}

void QMXOnThisDayViewController::viewWillAppear()
{
    platform::ViewController::viewWillAppear();
    if (!m_context)
        return;
    m_changeHandler = std::make_shared<QMEntryChangeHandler>();
    const QPointer<QMXOnThisDayViewController> self = this;
    m_changeHandler->entryWasChanged = [self](QMEntryChangeHandler::Entry*, const QStringList& fields) {
        if (!self)
            return;
        for (const QString& field : fields) {
            if (kReloadingFields.contains(field)) {
                self->loadEntries();
                return;
            }
        }
    };
    m_changeHandler->entryWasDeleted = [self](QMEntryChangeHandler::Entry* entry) {
        // Cards stay until the next load; only the list forgets the entry.
        if (self)
            self->m_model.entries.removeOne(static_cast<QMEntry*>(entry));
    };
    m_entryObserver = std::make_unique<QMEntryObserver>(m_context, m_changeHandler);
}

void QMXOnThisDayViewController::viewWillDisappear()
{
    platform::ViewController::viewWillDisappear();
    // This undoes viewWillAppear in reverse: the observer goes first, then the handler it was
    // given. The next appearance makes a new pair.
    m_entryObserver.reset();
    m_changeHandler.reset();
}

QString QMXOnThisDayViewController::dateLabelText() const
{
    if (!m_model.currentDate)
        return {};
    // The month and day in the locale's own order ("June 24", "24. Juni").
    QMLocalizedDateFormatter formatter;
    formatter.setLocalizedDateFormatFromTemplate(QStringLiteral("MMMM d"));
    // The zone buildSections reads the month and day in, so the label names the same day as the
    // sections.
    formatter.setTimeZone(QMCalendar::current().timeZone());
    return formatter.stringFromDate(*m_model.currentDate);
}

void QMXOnThisDayViewController::setCurrentDate(const std::optional<QDateTime>& date)
{
    // An empty date keeps the day and cards on show, and the same instant again causes no reload.
    if (!date || date == m_model.currentDate)
        return;
    m_model.currentDate = date;
    loadEntries();
    if (m_dateLabel)
        m_dateLabel->setText(dateLabelText());
}

void QMXOnThisDayViewController::loadEntries()
{
    if (!m_model.currentDate || !m_context)
        return;
    // Colours and sections are made from the fetched entries, and the refresh reads both: the
    // strip's pins ask for year colours while it is laid out.
    m_model.fetchEntries(*m_context);
    m_model.updateYearColors();
    m_model.buildSections(now ? now() : QMClock::currentDateLocal());
    refreshVisibleEntries();
}

void QMXOnThisDayViewController::refreshVisibleEntries()
{
    // Loads may come before the view does; the model is then ready and viewDidLoad runs this
    // again.
    if (!m_topItemsView || !m_layout)
        return;
    // Without a day the links are worked out from today, though the strip shows no text until a
    // day is set.
    const QDateTime day = m_model.currentDate.value_or(QMClock::currentDateLocal());
    const QDateTime yearBefore
        = QMCalendar::current().dateByAdding(QMCalendarUnit::year, -1, day).value_or(QMClock::currentDateLocal());
    m_topItemsView->setLinkTexts(longDateText(day), longDateText(yearBefore));
    // The width is set before reload because the frames are laid out at the current width, and
    // reload comes before contentHeight is read below.
    m_topItemsView->resize(m_collectionView->viewport()->width(), m_topItemsView->height());
    m_topItemsView->reload();
    // The list holds year sections only: for map, 2024 and 2021 this becomes [1, 2], so list
    // section 0 is model section 1. A day without entries leaves it empty.
    m_entrySections.clear();
    for (qsizetype index = 0; index < m_model.sections.size(); ++index) {
        if (m_model.sections[index].kind == QMIOnThisDaySection::Kind::Entries)
            m_entrySections.append(index);
    }
    // Edited entries are read afresh.
    if (m_textCache)
        m_textCache->clearCache();
    m_layout->setGlobalHeaderHeight(m_topItemsView->contentHeight());
    m_collectionView->scrollToY(0);
    reloadCards();
}

// Redraws from the sections already built; openOrReveal uses it to show a revealed entry without a
// new fetch.
void QMXOnThisDayViewController::reloadCards()
{
    if (!m_collectionView || !m_layout)
        return;
    m_layout->invalidateLayout();
    m_collectionView->reloadData();
}

// No filter, no criteria and criteria without a journal list all count as 0.
int QMXOnThisDayViewController::selectedJournalsCount() const
{
    if (!m_filter || !m_filter->criteria())
        return 0;
    const auto journals = m_filter->criteria()->journals();
    return journals ? int(journals->size()) : 0;
}

void QMXOnThisDayViewController::moveOnThisDayDate(int days)
{
    if (!m_selection || !m_model.currentDate)
        return;
    // The calendar steps over month and year ends: one day after 31 December 2024 is 1 January
    // 2025. Section titles count from today's year, so a stored date in another year does not
    // shift them.
    if (const std::optional<QDateTime> moved
        = QMCalendar::current().dateByAdding(QMCalendarUnit::day, days, *m_model.currentDate))
        m_selection->setOnThisDayDate(QMWallClockDate(*moved, QTimeZone::systemTimeZone()));
}

void QMXOnThisDayViewController::previousButtonClicked()
{
    moveOnThisDayDate(-1);
}

void QMXOnThisDayViewController::nextButtonClicked()
{
    moveOnThisDayDate(1);
}

void QMXOnThisDayViewController::dismissButtonClicked()
{
    // An empty date stands for leaving the day; setCurrentDate ignores one, so this controller
    // keeps its last day.
    if (m_selection)
        m_selection->setOnThisDayDate(std::nullopt);
}

// shouldRevealEntry decides what the click does: on true the entry goes up the responder chain
// from this view as an open action, on false it is only revealed for now and the cards are
// redrawn, without opening it.
void QMXOnThisDayViewController::openOrReveal(QMEntry* entry)
{
    QMConcealedJournalsManager& concealed = QMConcealedJournalsManager::shared();
    if (concealed.shouldRevealEntry(entry)) {
        if (isViewLoaded())
            platform::ResponderChain::tryToPerform(view(), QMXResponderActions::handleOpenEntryInNewWindow,
                platform::ActionSender::withValue<QMEntry*>(entry));
    } else {
        concealed.temporarilyRevealEntry(entry);
        reloadCards();
    }
}

void QMXOnThisDayViewController::didSelectItem(qsizetype sectionIndex, qsizetype item)
{
    // The index is the model's, not the list's; -1 from modelSectionOf ends here, as sectionAt
    // gives nothing for it.
    const std::optional<QMIOnThisDaySection> section = m_model.sectionAt(sectionIndex);
    if (!section)
        return;
    switch (section->kind) {
    case QMIOnThisDaySection::Kind::ThisYearDayView:
        if (m_selection && m_model.currentDate)
            m_selection->setDayViewDate(QMWallClockDate(*m_model.currentDate, QTimeZone::systemTimeZone()));
        break;
    case QMIOnThisDaySection::Kind::PrevYearDayView:
        if (m_selection && m_model.currentDate) {
            // The step matches the link's text: 24 June 2024 leads to 24 June 2023. If the
            // calendar finds no date, the click does nothing.
            if (const auto earlier = QMCalendar::current().dateByAdding(QMCalendarUnit::year, -1, *m_model.currentDate))
                m_selection->setDayViewDate(QMWallClockDate(*earlier, QTimeZone::systemTimeZone()));
        }
        break;
    case QMIOnThisDaySection::Kind::Map:
    case QMIOnThisDaySection::Kind::EmptyMessage:
        break;
    case QMIOnThisDaySection::Kind::Entries:
        if (section->section && item >= 0 && item < section->section->entries().size())
            openOrReveal(section->section->entries()[item]);
        break;
    }
}

// The header state is the preference itself, read back by sectionHeaderShowsEntries; the
// controller keeps no copy.
void QMXOnThisDayViewController::sectionHeaderToggleEntries()
{
    QMXPrefs::s().setShowEntriesInDayView(!QMXPrefs::s().showEntriesInDayView());
}

bool QMXOnThisDayViewController::sectionHeaderShowsEntries() const
{
    return QMXPrefs::s().showEntriesInDayView();
}

// ---- The card list ----

qsizetype QMXOnThisDayViewController::modelSectionOf(qint64 collectionSection) const
{
    // With m_entrySections [1, 2], list section 1 is model section 2 and list section 2 gives -1,
    // which sectionAt turns into no section.
    return collectionSection >= 0 && collectionSection < m_entrySections.size() ? m_entrySections.at(collectionSection)
                                                                                : -1;
}

// Null for an unknown section, for one that is not a year, and for a position outside its entries;
// callers pass the null on or give height 0.
QMEntry* QMXOnThisDayViewController::entryAt(const QMIndexPath& indexPath) const
{
    const std::optional<QMIOnThisDaySection> section = m_model.sectionAt(modelSectionOf(indexPath.sectionIndex()));
    if (!section || !section->section)
        return nullptr;
    const qint64 item = indexPath.itemIndex();
    const QList<QMEntry*>& entries = section->section->entries();
    return item >= 0 && item < entries.size() ? entries.at(item) : nullptr;
}

std::optional<qint64> QMXOnThisDayViewController::numberOfSections(QMXCollectionView*)
{
    return m_entrySections.size();
}

qint64 QMXOnThisDayViewController::numberOfItemsInSection(QMXCollectionView*, qint64 collectionSection)
{
    const std::optional<QMIOnThisDaySection> section = m_model.sectionAt(modelSectionOf(collectionSection));
    return section && section->section ? section->section->entries().size() : 0;
}

QMXCollectionViewItem* QMXOnThisDayViewController::itemForRepresentedObjectAtIndexPath(
    QMXCollectionView* collectionView, const QMIndexPath& indexPath)
{
    return QMXMultipleEntryViewItem::dequeueCard(
        collectionView, indexPath, entryAt(indexPath), selectedJournalsCount(), m_textCache);
}

QWidget* QMXOnThisDayViewController::viewForSupplementaryElement(
    QMXCollectionView* collectionView, const QString& kind, const QMIndexPath& indexPath)
{
    // One strip serves every request of this kind; it is not made through the registered view
    // factory like the year headers.
    if (kind == QMFlowingColumnsLayout::collectionViewHeader())
        return m_topItemsView;
    QWidget* made = collectionView->makeSupplementaryView(kind, kOnThisDayHeaderIdentifier, indexPath);
    auto* header = dynamic_cast<QMXOnThisDayHeaderView*>(made);
    if (!header)
        return made;
    const std::optional<QMIOnThisDaySection> section = m_model.sectionAt(modelSectionOf(indexPath.sectionIndex()));
    // A header without its section is emptied, so that no year set on it before stays visible.
    if (!section || !section->section) {
        header->label()->clear();
        header->yearLabel()->clear();
        header->circleView()->clear();
        return header;
    }
    const int year = QMXOnThisDayModel::yearOf(section->section->date());
    // The map's pins take their colour from the same lookup, so a year's dot and pins match.
    const QColor color = m_model.colorForYear(year);
    header->setYear(year);
    header->setColor(color);
    header->label()->setText(section->section->title());
    header->yearLabel()->setText(QString::number(year));
    if (const std::optional<QPixmap> dot = QMXOnThisDayHeaderView::journalColorDot(color, header->devicePixelRatioF()))
        header->circleView()->setPixmap(*dot);
    return header;
}

void QMXOnThisDayViewController::collectionViewDidSelectItems(
    QMXCollectionView* collectionView, const QSet<QMIndexPath>& indexPaths)
{
    // Cards never stay selected.
    collectionView->deselectItems(indexPaths);
    if (indexPaths.isEmpty())
        return;
    // A set has no order: if several cards come in at once, just one of them is acted on,
    // whichever is first.
    const QMIndexPath clicked = *indexPaths.begin();
    didSelectItem(modelSectionOf(clicked.sectionIndex()), clicked.itemIndex());
}

double QMXOnThisDayViewController::collectionViewItemHeight(
    QMCollectionViewLayoutHost*, const QMIndexPath& indexPath, double columnWidth)
{
    QMEntry* entry = entryAt(indexPath);
    // Height 0 goes to a path without an entry, and to each card when a null context left no
    // generator.
    if (!entry || !m_heights)
        return 0;
    return m_heights->heightForEntry(entry, std::max(0.0, columnWidth));
}
