// The page shown with nothing selected: a header naming the filter's scope, then the journal's
// summary cards.
#include "Quillmark/JournalWindow/QMXJournalSummaryViewController.h"

#include "Quillmark/EntryEvents/QMXEntryEventMonitor.h"
#include "Quillmark/JournalWindow/QMXContextualJournalMenu.h"
#include "Quillmark/Templates/QMXRecentPromptsViewController.h"
#include "Quillmark/Timeline/QMXTimelineColors.h"
#include "Quillmark/Windows/QMXManagedJournalWindow.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include "QMXKit/Controls/QMXButtons.h"
#include "QMXKit/Layout/QMXFlowLayout.h"
#include "QMXKit/Layout/QMXTextScale.h"
#include "QMXKit/Layout/QMXHairline.h"
#include "QMXKit/Extensions/QMXSmallAdditions.h"
#include "QMXKit/Popovers/QMXPopover.h"
#include "QMXKit/Popovers/QMXPopoverAppearance.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/services/Lists/QMJournalStats.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Preferences/QMPrefProperty.h"
#include "core/foundation/Scheduling/QMBlockThrottle.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMChangeNotification.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/entities/Templates/QMPrompt.h"
#include "core/entities/Templates/QMPromptSchedule.h"
#include "core/entities/Templates/QMSuggestedTemplateAndPromptManager.h"
#include "core/entities/Journals/QMJournalDisplayName.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/ui/Contrast.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The light grey behind the menu button's dots: used on a light page, and for several journals on
// a dark page too. The dots on it are charcoal.
QColor journalSummaryButtonColor()
{
    return QColor(0xE8, 0xEB, 0xED);
}

} // namespace

// The result is in ordinary case; loadView and updateStatsLabels turn it into capitals for the
// page. The count chooses the wording and is not part of the text.
QString QMXJournalSummaryRowCaption(QMXJournalSummaryRow row, quint64 count)
{
    // One of a kind reads in the singular ("1 ENTRY"); zero and many in the plural.
    const bool one = count == 1;
    // There is no default, so a row value without a case of its own falls through to the empty
    // string at the end.
    switch (row) {
    case QMXJournalSummaryRow::entries:
        return one
            ? QMMainLocalizedString(QStringLiteral("Entry"), QStringLiteral("Journal summary row: one entry"))
            : QMMainLocalizedString(QStringLiteral("Entries"), QStringLiteral("Journal summary row: entry count"));
    case QMXJournalSummaryRow::days:
        return one
            ? QMMainLocalizedString(QStringLiteral("Day"), QStringLiteral("Journal summary row: one day with entries"))
            : QMMainLocalizedString(QStringLiteral("Days"), QStringLiteral("Journal summary row: days with entries"));
    case QMXJournalSummaryRow::places:
        return one
            ? QMMainLocalizedString(QStringLiteral("Place"), QStringLiteral("Journal summary row: one place"))
            : QMMainLocalizedString(QStringLiteral("Places"), QStringLiteral("Journal summary row: place count"));
    case QMXJournalSummaryRow::tags:
        return one ? QMMainLocalizedString(QStringLiteral("Tag"), QStringLiteral("Journal summary row: one tag"))
                   : QMMainLocalizedString(QStringLiteral("Tags"), QStringLiteral("Journal summary row: tag count"));
    case QMXJournalSummaryRow::photos:
        return one
            ? QMMainLocalizedString(QStringLiteral("Photo"), QStringLiteral("Journal summary row: one photo"))
            : QMMainLocalizedString(QStringLiteral("Photos"), QStringLiteral("Journal summary row: photo count"));
    case QMXJournalSummaryRow::drawings:
        return one
            ? QMMainLocalizedString(QStringLiteral("Drawing"), QStringLiteral("Journal summary row: one drawing"))
            : QMMainLocalizedString(QStringLiteral("Drawings"), QStringLiteral("Journal summary row: drawing count"));
    case QMXJournalSummaryRow::videos:
        return one
            ? QMMainLocalizedString(QStringLiteral("Video"), QStringLiteral("Journal summary row: one video"))
            : QMMainLocalizedString(QStringLiteral("Videos"), QStringLiteral("Journal summary row: video count"));
    // Audio and its duration read the same for one and for many, so the count is ignored from here
    // on.
    case QMXJournalSummaryRow::audio:
        return QMMainLocalizedString(QStringLiteral("Audio"), QStringLiteral("Journal summary row: audio count"));
    case QMXJournalSummaryRow::audioDuration:
        return QMMainLocalizedString(
            QStringLiteral("Audio Duration"), QStringLiteral("Journal summary row: audio hours"));
    }
    return {};
}

namespace {

// Raises the first letter of each word and leaves the others as they are. Only a space opens a new
// word: in "1.5 hours" the digits and the point close the word start, the space opens it again and
// the h becomes H, giving "1.5 Hours". In "2nd" the n stays small because a digit came before it.
QString summaryCapitalisedWords(const QString& text)
{
    QString out = text;
    bool wordStart = true;
    for (QChar& c : out) {
        if (c.isLetter()) {
            if (wordStart)
                c = c.toUpper();
            wordStart = false;
        } else {
            wordStart = c.isSpace();
        }
    }
    return out;
}

QLabel* summaryMakeLabel(QWidget* parent, int pointSize, bool bold = false)
{
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPointSizeF(pointSize * QMXFontScale());
    font.setBold(bold);
    label->setFont(font);
    return label;
}

// The palette is copied, changed in one role and set again, so the label's other colours stay. A
// colour set this way no longer follows the parent's palette, which is why a switch between light
// and dark has to set the colours anew.
void summarySetTextColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QColor summaryWithAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

// Several journals are tested before the trash, so a selection of two that includes the trash
// counts as several. No set and an empty set both mean all entries.
QMXJournalSummaryHeaderKind QMXJournalSummaryHeaderKindFor(const std::optional<QSet<QMJournal*>>& journals)
{
    if (!journals)
        return QMXJournalSummaryHeaderKind::allEntries;
    if (journals->size() >= 2)
        return QMXJournalSummaryHeaderKind::severalJournals;
    // The pointer is tested before it is used. A set holding one null pointer falls through to
    // oneJournal, where updateJournalStatsLabels finds no name for it and keeps the previous
    // texts.
    if (!journals->isEmpty() && *journals->cbegin() && (*journals->cbegin())->isTrashJournalValue())
        return QMXJournalSummaryHeaderKind::trash;
    if (journals->isEmpty())
        return QMXJournalSummaryHeaderKind::allEntries;
    return QMXJournalSummaryHeaderKind::oneJournal;
}

// The number is grouped in the locale's manner: 1234 becomes "1,234" in US English.
QString QMXJournalSummaryCountText(quint64 value)
{
    const QString text = QLocale().toString(value);
    return text.isEmpty() ? QStringLiteral("0") : text;
}

// Seconds become hours in the locale's number format: 5400 gives 1.5, is written "1.50", loses its
// last zero and ends as "1.5 Hours". 3600 goes from "1.00" through "1." to "1" and takes the
// singular, "1 Hour".
QString QMXJournalSummaryDurationText(quint64 seconds)
{
    const double hours = double(seconds) / 3600.0;
    // At most two fraction digits, none when they are zero.
    QString number = QLocale().toString(hours, 'f', 2);
    const QChar point = QLocale().decimalPoint().at(0);
    // Zeros come off only when there is a decimal point to stop at, so those of a whole number
    // survive: 36000 seconds are written "10.00", cut to "10." and then to "10".
    if (number.contains(point)) {
        while (number.endsWith(QLatin1Char('0')))
            number.chop(1);
        if (number.endsWith(point))
            number.chop(1);
    }
    const QString unit = hours == 1.0
        ? QMMainLocalizedString(QStringLiteral("%1 hour"), QStringLiteral("Audio duration of exactly one hour"))
        : QMMainLocalizedString(QStringLiteral("%1 hours"), QStringLiteral("Audio duration in hours"));
    return summaryCapitalisedWords(unit.arg(number));
}

// The buttons reach the page through these names. The strings given to setAction in loadView and
// updatePromptArea must match them to the letter, the colon in "showJournalContextualMenu:"
// included.
QMXJournalSummaryViewController::QMXJournalSummaryViewController(QObject* parent)
    : QMXViewController(parent)
{
    registerAction(QStringLiteral("showJournalContextualMenu:"), [this](const platform::ActionSender& sender) {
        showJournalContextualMenu(qobject_cast<QWidget*>(sender.object()));
    });
    registerAction(QStringLiteral("didClickPrompt"), [this](const platform::ActionSender&) { didClickPrompt(); });
    registerAction(
        QStringLiteral("newEntryFromPrompt"), [this](const platform::ActionSender&) { newEntryFromPrompt(); });
    registerAction(QStringLiteral("viewPromptEntries"), [this](const platform::ActionSender&) { viewPromptEntries(); });
    registerAction(QStringLiteral("showRecentPromptsPopover"),
        [this](const platform::ActionSender&) { showRecentPromptsPopover(); });
    registerAction(QStringLiteral("updateJournals"), [this](const platform::ActionSender&) { updateJournals(); });
    registerAction(QStringLiteral("updateJournalStatsLabels"),
        [this](const platform::ActionSender&) { updateJournalStatsLabels(); });
}

QMXJournalSummaryViewController::~QMXJournalSummaryViewController()
{
    *m_alive = false;
    // The manager knows the observer by a number, and a negative one means none is registered. Its
    // callback uses this page, so the registration has to end with it.
    if (m_dailyPromptObserver >= 0)
        QMSuggestedTemplateAndPromptManager::manager().removeDailyPromptObserver(m_dailyPromptObserver);
    // Work the throttle has put off would otherwise still come due after the page is gone.
    if (m_statsUpdateThrottle)
        m_statsUpdateThrottle->cancelScheduledWork();
}

// Builds the fixed frame of the page: header, description, figures and prompt in one scrolling
// column. Texts and colours that depend on the journals come later from updateJournalStatsLabels
// and updateStatsLabels, those of the prompt from updatePromptArea.
QWidget* QMXJournalSummaryViewController::loadView()
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The page itself is no stop for Tab: a reader would land on a frame
    // with no name. The keys go to its buttons.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget;
    // The page is as light or dark as the desktop's text fields.
    content->setAutoFillBackground(true);
    m_content = content;
    // The scroll area is the view this method returns, so its palette changes arrive in
    // eventFilter with watched equal to viewIfLoaded().
    scroll->installEventFilter(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(40, 36, 40, 36);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    m_name = summaryMakeLabel(content, 22, true);
    m_name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    header->addWidget(m_name);
    m_menuButton = new QMXFlatButton(content);
    m_menuButton->setTitle(QStringLiteral("\u2026"));
    m_menuButton->setCornerRadius(11);
    // The title keeps the corner radius plus its inset clear on each side.
    m_menuButton->setFixedSize(QMXScaled(44), QMXScaled(22));
    m_menuButton->setAccessibleName(QMMainLocalizedString(QStringLiteral("Journal Menu")));
    m_menuButton->setFocusPolicy(Qt::TabFocus);
    header->addWidget(m_menuButton, 0, Qt::AlignVCenter);
    header->addStretch(1);
    column->addLayout(header);
    m_menuButton->setAction(QStringLiteral("showJournalContextualMenu:"));
    m_menuButton->setTarget(this);

    m_description = summaryMakeLabel(content, 12);
    m_description->setWordWrap(true);
    summarySetTextColor(m_description, QColor(0x6B, 0x74, 0x79));
    column->addWidget(m_description);

    m_stats = new QWidget(content);
    // The figures wrap in a narrow pane rather than widen it.
    auto* statsLayout = new QMXFlowLayout(m_stats, 28, 12);
    statsLayout->setContentsMargins(0, 8, 0, 8);
    // The rows are made in the order of QMXJournalSummaryRow, and the enum value is the index into
    // m_rows, m_values and m_captions. updateStatsLabels relies on this when it looks up a row, so
    // a new row needs its place in the enum and in the row count.
    for (int i = 0; i < QMXJournalSummaryRowCount; ++i) {
        auto* row = new QWidget(m_stats);
        row->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(2);
        auto* value = summaryMakeLabel(row, 18, true);
        auto* caption = summaryMakeLabel(row, 10);
        // A count of 0 gives the plural as a first caption; updateStatsLabels rewrites the counted
        // rows once their figures are known.
        caption->setText(QMXJournalSummaryRowCaption(QMXJournalSummaryRow(i), 0).toUpper());
        // Polishing applies the style's font first; measured earlier, the width could belong to
        // another font and the caption be cut off.
        caption->ensurePolished();
        caption->setMinimumWidth(caption->fontMetrics().horizontalAdvance(caption->text()) + 2);
        m_captions[size_t(i)] = caption;
        rowLayout->addWidget(value);
        rowLayout->addWidget(caption);
        statsLayout->addWidget(row);
        m_rows[size_t(i)] = row;
        m_values[size_t(i)] = value;
    }
    column->addWidget(m_stats);

    m_promptArea = new QWidget(content);
    auto* prompt = new QVBoxLayout(m_promptArea);
    prompt->setContentsMargins(0, 12, 0, 0);
    prompt->setSpacing(8);
    m_promptSeparator = new QFrame(m_promptArea);
    // The line is a plain filled widget one hairline high. Its colour is the Window role that
    // updatePromptArea sets.
    m_promptSeparator->setFixedHeight(kHairline);
    m_promptSeparator->setAutoFillBackground(true);
    prompt->addWidget(m_promptSeparator);
    m_promptHeading = summaryMakeLabel(m_promptArea, 10, true);
    m_promptHeading->setText(
        QMMainLocalizedString(QStringLiteral("DAILY PROMPT"), QStringLiteral("Journal summary heading")));
    prompt->addWidget(m_promptHeading);
    m_promptLabel = summaryMakeLabel(m_promptArea, 15);
    m_promptLabel->setWordWrap(true);
    prompt->addWidget(m_promptLabel);
    column->addWidget(m_promptArea);

    m_promptButton = new QMXFlatButton(content);
    m_promptButton->setCornerRadius(6);
    m_promptButton->setBackgroundColor(Qt::transparent);
    // The button's own title is the answer label.
    m_answer = m_promptButton->titleField();
    m_answer->setAccessibleName(QMMainLocalizedString(
        QStringLiteral("Answer the Daily Prompt"), QStringLiteral("Accessible name of the daily prompt button")));
    column->addWidget(m_promptButton, 0, Qt::AlignLeft);

    // Shown once there is a prompt to show.
    m_promptArea->hide();
    m_promptButton->hide();
    column->addStretch(1);
    scroll->setWidget(content);
    // This comes last because it also colours the captions, which the loop above has to have made.
    applyPageBackground(scroll->palette());
    return scroll;
}

// The scroll area keeps the desktop's palette, and the content gets a palette of its own with the
// Base colour as its Window. Other methods read that role from m_content as the background their
// text has to stand out from.
void QMXJournalSummaryViewController::applyPageBackground(const QPalette& desktop)
{
    QPalette page = m_content->palette();
    page.setColor(QPalette::Window, desktop.color(QPalette::Base));
    page.setColor(QPalette::WindowText, desktop.color(QPalette::Text));
    m_content->setPalette(page);
    // The small captions under the counts: a quiet grey, deepened (or
    // lightened on a dark page) until it reads on the page.
    const QColor caption = platform::readableOn(QColor(0x80, 0x89, 0x8F), { desktop.color(QPalette::Base) });
    for (QLabel* label : m_captions) {
        if (label)
            summarySetTextColor(label, caption);
    }
}

// The background is set first, since the two updates after it work out readable colours against
// it. Only the palettes of the content and its labels are changed, not the scroll area's, so the
// event does not set itself off again.
bool QMXJournalSummaryViewController::eventFilter(QObject* watched, QEvent* event)
{
    // A switch between light and dark: the page and its colours follow.
    if (event->type() == QEvent::PaletteChange && watched == viewIfLoaded()) {
        applyPageBackground(static_cast<QWidget*>(watched)->palette());
        updateJournalStatsLabels();
        updatePromptArea();
    }
    // The event is passed on in every case, so the scroll area still handles its own palette
    // change.
    return QMXViewController::eventFilter(watched, event);
}

// Called both when the page loads and when it appears, because the filter may be missing the first
// time. The token's validity keeps a second call from registering twice.
void QMXJournalSummaryViewController::observeCriteriaChanges()
{
    if (m_updateJournalsObserver.isValid() || !filter() || !filter()->criteria())
        return;
    std::weak_ptr<bool> alive = m_alive;
    m_updateJournalsObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QMFilteredEntriesCriteriaChangedNotification, filter()->criteria().get(),
        platform::DispatchQueue::main().executor(), [this, alive](const platform::Notification&) {
            // The callback is queued and may run late; the weak pointer tells whether the page's
            // own shared pointer still exists before this is used.
            if (alive.lock())
                updateJournals();
        });
}

// Observes first, then reads the journals and asks for their figures. m_selectedJournals has to be
// set before refreshJournalStats, which counts the journals it finds there.
void QMXJournalSummaryViewController::viewDidLoad()
{
    QMXViewController::viewDidLoad();
    observeCriteriaChanges();
    std::weak_ptr<bool> alive = m_alive;
    if (QMXPrefs::s().shouldShowDailyPrompt()) {
        QMSuggestedTemplateAndPromptManager::manager().fetchDailyPromptIfNeeded(
            [this, alive](QMResult<QMPrompt*> found) {
                // The answer can come after the page has gone, so nothing of the page is touched
                // before this test.
                if (!alive.lock())
                    return;
                // A failed fetch leaves no prompt, and updatePromptArea then hides the prompt and
                // its button.
                m_prompt = found ? *found : nullptr;
                updatePromptArea();
            });
    }
    // The figures stay out of sight until updateStatsLabels has numbers for them, so no empty rows
    // show at the start.
    m_stats->hide();
    updateJournalStatsLabels();
    m_menuButton->setHoverBackgroundColor(QMXTimelineColorNamed(QStringLiteral("TimelineHoverColor")));
    m_selectedJournals = filter() && filter()->criteria() ? filter()->criteria()->journals() : std::nullopt;
    refreshJournalStats();
    // Changes in the statistics can come in quick succession; the throttle gathers them into fewer
    // passes over the labels. It is made after the first refresh, which is why the observer in
    // refreshJournalStats tests it for null.
    m_statsUpdateThrottle = QMBlockThrottle::create(platform::DispatchQueue::main(), 0.3, [this, alive] {
        if (alive.lock())
            updateJournalStatsLabels();
    });
}

// Renews what can go stale while the page is not shown: the prompt, its accessible name and the
// observers.
void QMXJournalSummaryViewController::viewWillAppear()
{
    observeCriteriaChanges();
    QMXViewController::viewWillAppear();
    updatePromptArea();
    m_answer->setAccessibleName(QMMainLocalizedString(
        QStringLiteral("Answer the Daily Prompt"), QStringLiteral("Accessible name of the daily prompt button")));
    const QMXFilter list = filter();
    // Without a filter or its context the method ends here, and the journal, prompt and preference
    // observers below are not set up.
    if (!list || !list->context())
        return;
    std::weak_ptr<bool> alive = m_alive;
    m_journalObserver = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ManagedObjectContextObjectsDidChangeNotification, list->context(), {},
        [this, alive](const platform::Notification& notification) {
            // The context reports changes to all kinds of objects; the labels are redone when at
            // least one journal is among them, for instance after it was renamed or given another
            // colour.
            if (alive.lock() && !managedObjectsOfType<QMJournal>(notification).isEmpty())
                updateJournalStatsLabels();
        });
    QMSuggestedTemplateAndPromptManager& manager = QMSuggestedTemplateAndPromptManager::manager();
    // The old number has to be given back before the new one replaces it. Otherwise each
    // appearance would leave one more observer with the manager and no way to remove it.
    if (m_dailyPromptObserver >= 0)
        manager.removeDailyPromptObserver(m_dailyPromptObserver);
    // Either may fire on any thread: hop to the main queue first.
    m_dailyPromptObserver = manager.addDailyPromptObserver([this, alive](QMPrompt*) {
        platform::DispatchQueue::main().async([this, alive] {
            // The test is made inside the hop, on the main queue, because the page may go away
            // while the block is waiting.
            if (alive.lock())
                takeManagerPrompt();
        });
    });
    m_prefObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QMPrefsPropertyDidChangeNotification, nullptr, {}, [this, alive](const platform::Notification& notification) {
            // The notification is shared by the preferences and names the property that changed;
            // changes to the others end here.
            if (notification.userInfo.value(QMPrefsChangedPropertyKey).toString()
                != QLatin1String("shouldShowDailyPrompt"))
                return;
            platform::DispatchQueue::main().async([this, alive] {
                if (alive.lock())
                    takeManagerPrompt();
            });
        });
}

// Reads the manager's prompt at the time it runs instead of one carried along by the callback, so
// when several hops are waiting each shows the newest.
void QMXJournalSummaryViewController::takeManagerPrompt()
{
    m_prompt = QMSuggestedTemplateAndPromptManager::manager().dailyPrompt();
    updatePromptArea();
}

// Null is allowed and hides the prompt. Before the page is loaded the prompt is only kept, and
// viewWillAppear draws it.
void QMXJournalSummaryViewController::setPrompt(QMPrompt* prompt)
{
    m_prompt = prompt;
    updatePromptArea();
}

void QMXJournalSummaryViewController::updateJournals()
{
    const QMXFilter list = filter();
    const std::optional<QSet<QMJournal*>> journals
        = list && list->criteria() ? list->criteria()->journals() : std::nullopt;
    // Any criterion may have changed, a tag or a keyword for example. With the same journals the
    // figures still hold, so the statistics are not built again.
    if (journals == m_selectedJournals)
        return;
    m_selectedJournals = journals;
    refreshJournalStats();
}

// Without chosen journals the visible ones are counted, while m_selectedJournals stays as it is,
// so the header still reads "All Entries". The token is replaced along with the statistics, so the
// page listens to the object it shows.
void QMXJournalSummaryViewController::refreshJournalStats()
{
    QSet<QMJournal*> counted;
    if (m_selectedJournals && !m_selectedJournals->isEmpty()) {
        counted = *m_selectedJournals;
    } else if (const QMXFilter list = filter(); list && list->context()) {
        for (QMJournal* journal : QMJournal::allVisibleJournals(*list->context()))
            counted.insert(journal);
    }
    // With no journal to count there is no statistics object, and updateJournalStatsLabels stops
    // after the header.
    m_journalStats = counted.isEmpty() ? nullptr : QMJournalStats::statsWithJournals(counted);
    updateJournalStatsLabels();
    std::weak_ptr<bool> alive = m_alive;
    m_statsObserver = platform::NotificationCenter::defaultCenter().addObserver(QMJournalStatsDidChangeNotification,
        m_journalStats.get(), platform::DispatchQueue::main().executor(), [this, alive](const platform::Notification&) {
            if (alive.lock() && m_statsUpdateThrottle)
                m_statsUpdateThrottle->scheduleWork();
        });
}

// Works in two steps. The header is written at once from m_selectedJournals; the figures are asked
// for and arrive in updateStatsLabels when they have been calculated. It may be called at any
// time, as it does nothing before the view is loaded.
void QMXJournalSummaryViewController::updateJournalStatsLabels()
{
    if (!isViewLoaded())
        return;
    const bool dark = QMXUsesDarkAppearance(view());
    const QColor systemText = view()->palette().color(QPalette::WindowText);
    m_headerKind = QMXJournalSummaryHeaderKindFor(m_selectedJournals);
    switch (m_headerKind) {
    case QMXJournalSummaryHeaderKind::allEntries:
        m_name->setText(
            QMMainLocalizedString(QStringLiteral("All Entries"), QStringLiteral("Text for All Entries Journal Stats")));
        summarySetTextColor(m_name, dark ? QColor(Qt::white) : qmi_charcoal());
        m_menuButton->setBackgroundColor(dark ? qmi_charcoal() : journalSummaryButtonColor());
        m_menuButton->setTextColor(dark ? QColor(Qt::white) : qmi_charcoal());
        m_menuButton->show();
        m_description->hide();
        break;
    case QMXJournalSummaryHeaderKind::severalJournals:
        // The number replaces "%d" in the translated text, so three journals read "3 Journals" and
        // a translation may put the number elsewhere.
        m_name->setText(QMMainLocalizedString(
            QStringLiteral("%d Journals"), QStringLiteral("Template for number of selected journals"))
                            .replace(QStringLiteral("%d"), QLocale().toString(m_selectedJournals->size())));
        summarySetTextColor(m_name, systemText);
        m_menuButton->setBackgroundColor(journalSummaryButtonColor());
        m_menuButton->setTextColor(qmi_charcoal());
        m_menuButton->show();
        m_description->hide();
        break;
    case QMXJournalSummaryHeaderKind::trash:
        m_name->setText(QMMainLocalizedString(QStringLiteral("Trash"), QStringLiteral("Journal Name for Trash")));
        summarySetTextColor(m_name, systemText);
        // The trash offers no journal menu, so the other cases have to show the button again.
        m_menuButton->hide();
        m_description->hide();
        break;
    case QMXJournalSummaryHeaderKind::oneJournal: {
        QMJournal* journal = *m_selectedJournals->cbegin();
        const QString name = journal ? QMJournalDisplayName(journal) : QString();
        // A null journal also gives a null name, so this return guards the uses of journal below.
        // An empty name that is not null goes on and is shown.
        if (name.isNull())
            return; // keeps the previous texts; nothing requested this pass
        m_name->setText(name);
        // The journal's own colour as the page's title, made to read on the page.
        summarySetTextColor(m_name,
            dark ? QColor(Qt::white)
                 : platform::readableOn(journal->color(), { m_name->palette().color(QPalette::Window) }));
        // Under the white dots a journal's light colour is darkened, keeping its hue.
        m_menuButton->setBackgroundColor(
            dark ? platform::fillUnder(journal->color(), Qt::white) : journalSummaryButtonColor());
        m_menuButton->setTextColor(dark ? QColor(Qt::white) : qmi_charcoal());
        m_menuButton->show();
        // The description is hidden first and shown again only if the journal has one, so the text
        // of the journal shown before does not linger.
        m_description->hide();
        const QString description = journal->journalDescription();
        if (!description.isEmpty()) {
            m_description->setText(description);
            m_description->show();
        }
        break;
    }
    }
    if (!m_journalStats)
        return;
    std::weak_ptr<bool> alive = m_alive;
    // The callback holds the statistics weakly. If refreshJournalStats has put a new object in
    // place and the old one is gone, late figures for the former journals are dropped instead of
    // shown under the new header.
    std::weak_ptr<QMJournalStats> weakStats = m_journalStats;
    m_journalStats->requestStatsWhenCalculated([this, alive, weakStats] {
        std::shared_ptr<QMJournalStats> stats = weakStats.lock();
        if (alive.lock() && stats)
            updateStatsLabels(stats->values());
    });
    updatePromptArea();
}

// The array is indexed by QMJournalStat, not by row. The table joins the two and says for each row
// which figure is printed and which one decides whether it shows.
void QMXJournalSummaryViewController::updateStatsLabels(const std::array<quint64, 14>& values)
{
    using R = QMXJournalSummaryRow;
    const auto stat = [&](QMJournalStat s) { return values[size_t(s)]; };
    m_stats->show();
    // For the photos the two figures can differ: with photoCount 2 and photoCountExcludingDrawings
    // 0, as when both are drawings, the row shows and reads "0 PHOTOS".
    const struct {
        R row;
        quint64 shown;
        quint64 visibility; // the row is hidden while this is zero
    } rows[] = {
        { R::entries, stat(QMJournalStat::entryCount), stat(QMJournalStat::entryCount) },
        { R::days, stat(QMJournalStat::daysWithEntriesCount), stat(QMJournalStat::daysWithEntriesCount) },
        { R::places, stat(QMJournalStat::placeCount), stat(QMJournalStat::placeCount) },
        { R::tags, stat(QMJournalStat::tagCount), stat(QMJournalStat::tagCount) },
        // The photo row counts drawings in deciding whether it shows.
        { R::photos, stat(QMJournalStat::photoCountExcludingDrawings), stat(QMJournalStat::photoCount) },
        { R::drawings, stat(QMJournalStat::drawingCount), stat(QMJournalStat::drawingCount) },
        { R::videos, stat(QMJournalStat::videoCount), stat(QMJournalStat::videoCount) },
        { R::audio, stat(QMJournalStat::audioCount), stat(QMJournalStat::audioCount) },
    };
    // Sets the text, then holds the label at least as wide as it plus 2 pixels: a text of 40
    // pixels gives a minimum of 42.
    const auto fill = [](QLabel* label, const QString& text) {
        label->setText(text);
        label->ensurePolished();
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(text) + 2);
    };
    for (const auto& r : rows) {
        m_rows[size_t(r.row)]->setVisible(r.visibility != 0);
        fill(m_values[size_t(r.row)], QMXJournalSummaryCountText(r.shown));
        fill(m_captions[size_t(r.row)], QMXJournalSummaryRowCaption(r.row, r.shown).toUpper());
    }
    // The duration stands outside the table because its seconds are printed as hours, not as a
    // count. Its caption does not depend on the number, so the one from loadView stays.
    const quint64 seconds = stat(QMJournalStat::audioDuration);
    m_rows[size_t(R::audioDuration)]->setVisible(seconds != 0);
    fill(m_values[size_t(R::audioDuration)], QMXJournalSummaryDurationText(seconds));
    // A row is as wide as its widest text, whatever the style computed
    // before the values came.
    for (QWidget* row : m_rows) {
        // Both labels of a row had their minimum width set from their texts, so the larger one is
        // enough: a value of 42 and a caption of 58 make the row 58 wide.
        int width = 0;
        for (const QLabel* label : row->findChildren<QLabel*>())
            width = std::max(width, label->minimumWidth());
        row->setMinimumWidth(width);
    }
}

// A criteria without a journal set gives no prompt, while an empty set passes. One trash journal
// among several is enough to hide it.
bool QMXJournalSummaryViewController::shouldShowPrompt() const
{
    if (!QMXPrefs::s().shouldShowDailyPrompt() || !m_selectedJournals || !m_prompt)
        return false;
    for (QMJournal* journal : *m_selectedJournals) {
        if (journal && journal->isTrashJournalValue())
            return false;
    }
    return true;
}

// Called whenever the prompt, the preference, the journals or the palette may have changed, so it
// sets everything from the present state and can be repeated freely.
void QMXJournalSummaryViewController::updatePromptArea()
{
    if (!isViewLoaded())
        return;
    if (!shouldShowPrompt()) {
        m_promptArea->hide();
        m_promptButton->hide();
        return;
    }
    const bool dark = QMXUsesDarkAppearance(view());
    m_promptArea->show();
    m_promptLabel->setFont(QMXNewYorkFont(15 * QMXFontScale()));
    m_promptLabel->setText(m_prompt->content());
    m_promptButton->setAction(QStringLiteral("didClickPrompt"));
    m_promptButton->setTarget(this);
    m_promptButton->setHoverBackgroundColor(QMXTimelineColorNamed(QStringLiteral("TimelineHoverColor")));
    // The button's contextual menu, made afresh for each pass.
    delete m_promptButton->menu();
    // When the prompt is answered, building the menu also runs the fetch that fills
    // m_promptEntries, so the entries are renewed with the menu.
    m_promptButton->setMenu(createPromptMenu());
    m_promptButton->show();
    // The prompt is the page's text to read: its colour reaches 4.5:1.
    summarySetTextColor(m_promptLabel,
        platform::readableOn(dark ? qmi_almostWhite() : qmi_metal(), { m_content->palette().color(QPalette::Window) }));
    summarySetTextColor(
        m_promptHeading, dark ? summaryWithAlpha(qmi_pearl(), 0.2) : summaryWithAlpha(QColor(Qt::darkGray), 0.2));
    QPalette separator = m_promptSeparator->palette();
    separator.setColor(QPalette::Window, dark ? qmi_charcoal() : qmi_pearl());
    m_promptSeparator->setPalette(separator);
    updateAnswerLabel();
}

// The answer is kept with the schedule of the current local day, looked up in the prompt's own
// context. A day without a schedule counts as not answered.
bool QMXJournalSummaryViewController::isPromptAnswered() const
{
    if (!m_prompt || !m_prompt->managedObjectContext())
        return false;
    QMPromptSchedule* schedule
        = QMPromptSchedule::existingScheduleWithDate(QMClock::currentDateLocal(), *m_prompt->managedObjectContext());
    return schedule && schedule->promptHasBeenAnswered();
}

// Expects a loaded view; updatePromptArea calls it last, after its own checks for the view and the
// prompt.
void QMXJournalSummaryViewController::updateAnswerLabel()
{
    const bool dark = QMXUsesDarkAppearance(view());
    QString text;
    if (isPromptAnswered()) {
        // The check mark stands in for the "prompt-check" image.
        text = QStringLiteral("\u2713  ")
            + QMMainLocalizedString(
                QStringLiteral("Answered"), QStringLiteral("The daily writing prompt has been answered already."));
        m_promptButton->setTextColor(
            dark ? summaryWithAlpha(qmi_almostWhite(), 0.5) : summaryWithAlpha(qmi_darkGrey(), 0.5));
    } else {
        text = QMMainLocalizedString(QStringLiteral("Answer"), QStringLiteral("Answer the daily writing prompt"));
        // The brand blue, deepened until it reads on the page.
        const QColor page = m_content->palette().color(QPalette::Window);
        m_promptButton->setTextColor(platform::readableOn(qmi_quillmarkBlue(), { page }));
    }
    m_promptButton->setTitle(text);
    m_answer->ensurePolished();
    const int width = m_answer->fontMetrics().horizontalAdvance(text);
    // The button is sized to its text, with the room around it scaled. Where QMXScaled leaves
    // numbers unchanged, a text 50 wide and 16 high gives a button of 78 by 30.
    m_promptButton->setFixedSize(width + QMXScaled(28), m_answer->fontMetrics().height() + QMXScaled(14));
}

// An answered prompt opens the menu, where answering again is one of the choices; an unanswered
// one goes straight to a new entry.
void QMXJournalSummaryViewController::didClickPrompt()
{
    if (isPromptAnswered()) {
        QMenu* menu = createPromptMenu();
        // popup returns at once, so the menu cannot be deleted here and has to delete itself when
        // it closes. It is separate from the menu set on the button.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_promptButton->mapToGlobal(QPoint(0, 0)));
        return;
    }
    newEntryFromPrompt();
}

QMenu* QMXJournalSummaryViewController::createPromptMenu()
{
    auto* menu = new QMenu(QStringLiteral("Prompt Menu"), view());
    if (isPromptAnswered()) {
        // isPromptAnswered has just found both the prompt and its context, so neither is tested
        // again.
        platform::ManagedObjectContext* context = m_prompt->managedObjectContext();
        platform::FetchRequest request = QMEntry::fetchRequest();
        request.predicate = QMEntryQueries::predicateForHasPromptWithPromptId(m_prompt->id());
        const QMResult<platform::FetchRequestResult> found = context->executeFetchRequest(request);
        // If the fetch fails, the menu goes without its item for viewing the entries, and
        // m_promptEntries keeps what it held.
        if (found) {
            m_promptEntries.clear();
            for (platform::ManagedObject* object : found->objects) {
                if (auto* entry = dynamic_cast<QMEntry*>(object))
                    m_promptEntries.append(entry);
            }
            // With a pluralised text the number of entries replaces its "%d"; without one the
            // title is "View Entry", whatever the number.
            const std::optional<QString> plural = preferredLocalizationForKey(
                platform::Bundle::main(), QStringLiteral("View Entries pluralizedFor(entryCount: %d)"));
            const QString title = plural
                ? QString(*plural).replace(QStringLiteral("%d"), QLocale().toString(qint32(m_promptEntries.size())))
                : QMMainLocalizedString(QStringLiteral("View Entry"), QStringLiteral("Title for view entry menu item"));
            menu->addAction(title, this, [this] { viewPromptEntries(); });
        }
        menu->addAction(
            QMMainLocalizedString(QStringLiteral("Answer Again"), QStringLiteral("Title for answer again menu item")),
            this, [this] { newEntryFromPrompt(); });
    }
    menu->addAction(
        QMMainLocalizedString(QStringLiteral("Recent Prompts"), QStringLiteral("Title for recent prompts menu item")),
        this, [this] { showRecentPromptsPopover(); });
    return menu;
}

// Prefers the shared model's main context and falls back on the filter's. The prompt is taken from
// the manager, not from m_prompt, and without a context or a prompt nothing is created.
void QMXJournalSummaryViewController::newEntryFromPrompt()
{
    std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
    platform::ManagedObjectContext* context = model ? &model->mainContext() : nullptr;
    if (!context && filter())
        context = filter()->context();
    QMPrompt* prompt = QMSuggestedTemplateAndPromptManager::manager().dailyPrompt();
    if (!context || !prompt)
        return;
    QMEntry* entry = QMEntry::entryFromPrompt(prompt, nullptr, *context);
    if (!entry)
        return;
    // The entry is saved before the page is updated and a window opens on it. updatePromptArea
    // then asks again whether the prompt is answered.
    saveIfPossible(*context);
    updatePromptArea();
    QMXEntryEventMonitor::entryCreated(entry, QStringLiteral("Daily Prompt"));
    QMXWindowManager& windows = QMXWindowManager::shared();
    if (QMXPrefs::s().shouldOpenEntryInNewWindow()) {
        windows.showSinglePaneWindowForEntry(entry);
    } else if (QMXManagedJournalWindow* window = windows.defaultController()) {
        window->handleReadForEntry(entry);
    }
}

// Selects the entries gathered when the prompt menu was last built, without a fetch of its own.
// With none gathered the selection stays as it is.
void QMXJournalSummaryViewController::viewPromptEntries()
{
    const QMXFilter list = filter();
    if (m_promptEntries.isEmpty() || !list)
        return;
    if (std::shared_ptr<QMFilteredEntriesSelection> selection = QMFilteredEntriesSelection::selectionForFilter(*list))
        selection->selectEntries(m_promptEntries);
}

void QMXJournalSummaryViewController::showRecentPromptsPopover()
{
    m_recentPromptsPopover = QMXRecentPromptsViewController::showInPopover(
        filter(), m_promptButton, QRect(), platform::Popover::Edge::Right);
}

// Follows the same rule as refreshJournalStats, so the menu acts on the journals whose figures the
// page shows: the chosen ones, or the visible ones when none is chosen.
QSet<QMJournal*> QMXJournalSummaryViewController::journalsForMenu()
{
    if (m_selectedJournals && !m_selectedJournals->isEmpty())
        return *m_selectedJournals;
    QSet<QMJournal*> journals;
    if (const QMXFilter list = filter(); list && list->context()) {
        for (QMJournal* journal : QMJournal::allVisibleJournals(*list->context()))
            journals.insert(journal);
    }
    return journals;
}

void QMXJournalSummaryViewController::showJournalContextualMenu(QWidget* sender)
{
    auto* menu = new QMXContextualJournalMenu(journalsForMenu(), view());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu opens at the top left corner of the sender. An action whose sender is not a widget
    // arrives here as null, and the page itself then gives the position.
    menu->popup((sender ? sender : view())->mapToGlobal(QPoint(0, 0)));
}
