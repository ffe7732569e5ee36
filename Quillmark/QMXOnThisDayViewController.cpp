/*
 * Runs the on-this-day view: keeps the shown day and its entries in m_model and has a
 * QMXOnThisDaySectionsView draw them. The day arrives through setCurrentDate, which calls
 * loadEntries to fetch, colour and section the entries and then refresh the widget. Buttons and
 * date links do not change that day themselves; they write the wanted day to the shared selection.
 * Between viewWillAppear and viewWillDisappear an entry observer also triggers loadEntries when a
 * relevant field changes.
 */
#include "Quillmark/QMXOnThisDayViewController.h"

#include "Quillmark/QMXOnThisDaySectionsView.h"

#include "QMXKit/Extensions/QMXResponderActions.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "QMCore/Criteria/QMFilteredEntriesCriteria.h"
#include "QMCore/Dates/QMCalendar.h"
#include "QMCore/Dates/QMDateFormatter.h"
#include "QMCore/Entries/QMConcealedJournalsManager.h"
#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Lists/QMFilteredEntriesResultsController.h"
#include "QMCore/Lists/QMFilteredEntriesSelection.h"
#include "QMCore/Localization/QMLocalizedString.h"
#include "QMCore/Places/QMWallClockDate.h"
#include "QMCore/Preview/QMEntryPreviewCache.h"
#include "QMCore/Store/QMEntryObserver.h"

#include "platform/ui/ResponderChain.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A change to one of these can move an entry to another day, year or journal, so it calls for a
// new fetch. Changes to other fields leave the sections as they are.
const QStringList kReloadingFields { QStringLiteral("creationDate"), QStringLiteral("timeZone"),
                                     QStringLiteral("gregorianDay"), QStringLiteral("gregorianMonth"),
                                     QStringLiteral("gregorianYear"), QStringLiteral("journal") };

// The long date style without time, in the user's locale.
QString longDateText(const QDateTime& date)
{
    // The time zone must be applied before the date is taken, as one instant can fall on two days:
    // 23:30 UTC on 4 May is already 5 May at UTC+2.
    return QLocale().toString(date.toTimeZone(QMCalendar::current().timeZone()).date(), QLocale::LongFormat);
}

QToolButton* barButton(const QString& text, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

QMXOnThisDayViewController::QMXOnThisDayViewController(platform::ManagedObjectContext* context,
                                                       std::shared_ptr<QMFilteredEntriesResultsController> filter,
                                                       std::shared_ptr<QMFilteredEntriesSelection> selection,
                                                       QObject* parent)
    : platform::ViewController(parent)
    , m_context(context)
    , m_filter(std::move(filter))
    , m_selection(std::move(selection))
    , m_previewCache(std::make_unique<QMEntryPreviewCache>())
{
    // Registered by name so that action senders reach the same methods as the bar's buttons, which
    // loadView connects directly.
    registerAction(QStringLiteral("previousButtonClicked:"), [this](const platform::ActionSender&) { previousButtonClicked(); });
    registerAction(QStringLiteral("nextButtonClicked:"), [this](const platform::ActionSender&) { nextButtonClicked(); });
    registerAction(QStringLiteral("dismissButtonClicked:"), [this](const platform::ActionSender&) { dismissButtonClicked(); });
}

// Defined where the classes held by unique_ptr members are complete, as their deletion requires.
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
    dateFont.setPointSizeF(15);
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

    m_scrollArea = new QScrollArea(view);
    // The scroll area fits the content to the viewport's width, and the minimum height set by the
    // layout makes it scroll vertically.
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sectionsView = new QMXOnThisDaySectionsView;
    // The sections view keeps bare pointers to the model and the preview cache, so both must live
    // as long as it can still lay out or paint.
    m_sectionsView->setModel(&m_model);
    m_sectionsView->setPreviewCache(m_previewCache.get());
    m_sectionsView->onItemClicked = [this](qsizetype section, qsizetype item) { didSelectItem(section, item); };
    m_scrollArea->setWidget(m_sectionsView);
    layout->addWidget(m_scrollArea, 1);
    return view;
}

void QMXOnThisDayViewController::viewDidLoad()
{
    // An empty 8-point strip at the top, under the window's toolbar.
    m_dismissHeaderView->setFixedHeight(8);
    // The label goes too, although its text is still set below.
    for (QWidget* child : m_dismissHeaderView->findChildren<QWidget*>())
        child->hide();
    m_dismissHeaderLabel->setText(QMMainLocalizedString(QStringLiteral("On This Day"),
                                                        QStringLiteral("Title of a view displaying entries created on this day.")));
    // Done before loading because loadEntries returns early without a date or context; the widget
    // then still has its link texts and a layout.
    refreshVisibleEntries();
    loadEntries();
}

void QMXOnThisDayViewController::viewWillAppear()
{
    platform::ViewController::viewWillAppear();
    if (!m_context)
        return;
    m_changeHandler = std::make_shared<QMEntryChangeHandler>();
    // The handler is shared and could outlive this controller; the QPointer turns null when the
    // controller is destroyed, and the callbacks then do nothing.
    const QPointer<QMXOnThisDayViewController> self = this;
    m_changeHandler->entryWasChanged = [self](QMEntryChangeHandler::Entry*, const QStringList& fields) {
        if (!self)
            return;
        for (const QString& field : fields) {
            if (kReloadingFields.contains(field)) {
                self->loadEntries();
                // One matching field is enough: a change that touches several of them loads only
                // once.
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
    // The observer goes before the handler it was given, so changes are no longer followed from
    // here until the next viewWillAppear.
    m_entryObserver.reset();
    m_changeHandler.reset();
}

QString QMXOnThisDayViewController::dateLabelText() const
{
    if (!m_model.currentDate)
        return {};
    return QMDateFormatter(QStringLiteral("MMMM d"), QLocale().name()).stringFromDate(*m_model.currentDate);
}

void QMXOnThisDayViewController::setCurrentDate(const std::optional<QDateTime>& date)
{
    // An empty date is ignored rather than clearing the day, and setting the same moment again
    // costs no fetch.
    if (!date || date == m_model.currentDate)
        return;
    m_model.currentDate = date;
    loadEntries();
    // The date can be set before loadView has made the label.
    if (m_dateLabel)
        m_dateLabel->setText(dateLabelText());
}

void QMXOnThisDayViewController::loadEntries()
{
    if (!m_model.currentDate || !m_context)
        return;
    // The order matters: the sections must be rebuilt from the fresh fetch before the refresh,
    // because the widget lays itself out from them.
    m_model.fetchEntries(*m_context);
    m_model.updateYearColors();
    // A clock function in `now` takes the place of the real time when one is set.
    m_model.buildSections(now ? now() : QDateTime::currentDateTime());
    refreshVisibleEntries();
}

void QMXOnThisDayViewController::refreshVisibleEntries()
{
    if (!m_sectionsView)
        return;
    // Without a shown day the link texts fall back to the current date.
    const QDateTime day = m_model.currentDate.value_or(QDateTime::currentDateTime());
    const QDateTime yearBefore = QMCalendar::current().dateByAdding(QMCalendarUnit::year, -1, day).value_or(
        QDateTime::currentDateTime());
    m_sectionsView->setLinkTexts(longDateText(day), longDateText(yearBefore));
    m_sectionsView->setSelectedJournalsCount(selectedJournalsCount());
    // Cleared before reload, which measures each card through this cache, so that heights and text
    // do not come from earlier previews.
    m_previewCache->clear();
    m_sectionsView->reload();
}

// Returns 0 both without a filter and for criteria that name no journals; the cards then show each
// entry's journal.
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
    // Steps by calendar day, not by 24 hours, so a daylight-saving change cannot skip or repeat a
    // day. The result goes only to the selection; m_model keeps its day until setCurrentDate is
    // called.
    if (const std::optional<QDateTime> moved = QMCalendar::current().dateByAdding(QMCalendarUnit::day, days, *m_model.currentDate))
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
    // Clears the day in the selection only. As setCurrentDate ignores an empty date, the model
    // here keeps the last one.
    if (m_selection)
        m_selection->setOnThisDayDate(std::nullopt);
}

// An entry that may be shown is opened by an action sent up the responder chain from the view. For
// a concealed one the click is spent on revealing it for a time, and nothing opens.
void QMXOnThisDayViewController::openOrReveal(QMEntry* entry)
{
    QMConcealedJournalsManager& concealed = QMConcealedJournalsManager::shared();
    if (concealed.shouldRevealEntry(entry)) {
        if (isViewLoaded())
            platform::ResponderChain::tryToPerform(view(), QMXResponderActions::handleOpenEntryInNewWindow,
                                   platform::ActionSender::withValue<QMEntry*>(entry));
    } else {
        concealed.temporarilyRevealEntry(entry);
        // A repaint is enough; the card keeps its frame.
        if (m_sectionsView)
            m_sectionsView->update();
    }
}

void QMXOnThisDayViewController::didSelectItem(qsizetype sectionIndex, qsizetype item)
{
    // The indexes come from frames laid out earlier, so both are checked against the current model
    // before use.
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
            // The same step back of one year that refreshVisibleEntries uses for the link's text,
            // so the link leads to the day it names.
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

void QMXOnThisDayViewController::sectionHeaderToggleEntries()
{
    // Flips the stored preference that sectionHeaderShowsEntries reads back; no state in this
    // controller changes and no reload follows from here.
    QMXPrefs::s().setShowEntriesInDayView(!QMXPrefs::s().showEntriesInDayView());
}

bool QMXOnThisDayViewController::sectionHeaderShowsEntries() const
{
    return QMXPrefs::s().showEntriesInDayView();
}
