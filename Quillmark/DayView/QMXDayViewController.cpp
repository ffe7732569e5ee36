// The day view: the date header with its relative description and previous and next buttons, above
// the day page.
#include "Quillmark/DayView/QMXDayViewController.h"

#include "Quillmark/DayView/QMXDayViewColors.h"
#include "Quillmark/DayView/QMXDayViewIcons.h"
#include "Quillmark/DayView/QMXIndividualDayViewController.h"

#include "QMXKit/Controls/QMXColorViews.h"
#include "QMXKit/Layout/QMXTextScale.h"

#include "core/foundation/Appearance/QMFont.h"
#include "core/foundation/Dates/QMCalendar.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "platform/ui/AppearanceFollower.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* makeHeaderButton(const QString& iconName, const QString& toolTip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    // The icon is drawn at the button's size, both grown with the desktop's font.
    const int iconSide = QMXScaled(16);
    button->setIconSize(QSize(iconSide, iconSide));
    if (!iconName.isEmpty()) {
        platform::followPalette(button, [button, iconName, iconSide] {
            button->setIcon(QIcon(QPixmap::fromImage(QMXDayViewIcon(iconName, iconSide,
                QMXDayViewColorNamed(QStringLiteral("Label Color")), button->devicePixelRatioF()))));
        });
    }
    button->setFixedSize(QMXScaled(28), QMXScaled(28));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

QMXDayViewController* QMXDayViewController::controllerFor(
    const std::optional<QDateTime>& date, QMJournal* journal, QObject* parent)
{
    auto* controller = new QMXDayViewController(parent);
    controller->m_currentDate = date;
    controller->m_journal = journal;
    return controller;
}

QMXDayViewController::QMXDayViewController(QObject* parent)
    : platform::ViewController(parent)
{
    m_individualDayVC = new QMXIndividualDayViewController(this);
    m_titleDateFormatter.setLocalizedDateFormatFromTemplate(QStringLiteral("E, MMM d, yyyy"));
}

QMXDayViewController::~QMXDayViewController() = default;

void QMXDayViewController::setFilter(std::shared_ptr<QMFilteredEntriesResultsController> filter)
{
    m_filter = std::move(filter);
    m_individualDayVC->setFilter(m_filter);
}

QWidget* QMXDayViewController::loadView()
{
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_dismissHeaderView = new PlainColorView(view);
    column->addWidget(m_dismissHeaderView);

    m_prevNextHeaderView = new PlainColorView(view);
    auto* strip = new QHBoxLayout(m_prevNextHeaderView);
    strip->setContentsMargins(12, 4, 12, 8);
    strip->setSpacing(6);
    // Chevrons of our own in the label colour: the style's arrows are
    // drawn faint and would not read on the header.
    m_previousButton = makeHeaderButton(
        QStringLiteral("today-previous"), QMMainLocalizedString(QStringLiteral("Previous Day")), m_prevNextHeaderView);
    m_nextButton = makeHeaderButton(
        QStringLiteral("today-next"), QMMainLocalizedString(QStringLiteral("Next Day")), m_prevNextHeaderView);

    auto* labels = new QVBoxLayout;
    labels->setSpacing(0);
    m_headerDateLabel = new QLabel(m_prevNextHeaderView);
    m_headerDateLabel->setFont(withWeight(QMXScaledSystemFont(17), 0.3));
    m_headerRelativeDateLabel = new QLabel(m_prevNextHeaderView);
    m_headerRelativeDateLabel->setFont(QMXScaledSystemFont(12));
    // The date's long form wraps in a narrow column rather than being cut.
    m_headerDateLabel->setWordWrap(true);
    QLabel* relative = m_headerRelativeDateLabel;
    PlainColorView* bands[] = { m_dismissHeaderView, m_prevNextHeaderView };
    platform::followPalette(view, [relative, bands] {
        for (PlainColorView* band : bands)
            band->setColor(QMXDayViewColorNamed(QStringLiteral("MultiEntryBackgroundColor")));
        QPalette secondary = relative->palette();
        secondary.setColor(QPalette::WindowText, QMXDayViewColorNamed(QStringLiteral("DayViewSecondaryText")));
        relative->setPalette(secondary);
    });
    labels->addWidget(m_headerDateLabel);
    labels->addWidget(m_headerRelativeDateLabel);

    m_dismissButton
        = makeHeaderButton(QString(), QMMainLocalizedString(QStringLiteral("Close Day")), m_prevNextHeaderView);
    m_dismissButton->setIcon(view->style()->standardIcon(QStyle::SP_TitleBarCloseButton));

    strip->addLayout(labels, 1);
    strip->addWidget(m_previousButton);
    strip->addWidget(m_nextButton);
    strip->addSpacing(6);
    strip->addWidget(m_dismissButton);
    column->addWidget(m_prevNextHeaderView);

    column->addWidget(m_individualDayVC->view(), 1);
    return view;
}

void QMXDayViewController::viewDidLoad()
{
    // The top strip is an empty band that keeps the header off the
    // toolbar's edge.
    m_dismissHeaderView->setFixedHeight(QMXScaled(8));
    for (QWidget* child : m_dismissHeaderView->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->hide();

    connect(m_previousButton, &QToolButton::clicked, this, [this] { showPreviousDay(); });
    connect(m_nextButton, &QToolButton::clicked, this, [this] { showNextDay(); });
    connect(m_dismissButton, &QToolButton::clicked, this, [this] { dismissDay(); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), view());
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { dismissDay(); });

    registerAction(
        QStringLiteral("previousButtonClicked:"), [this](const platform::ActionSender&) { showPreviousDay(); });
    registerAction(QStringLiteral("nextButtonClicked:"), [this](const platform::ActionSender&) { showNextDay(); });
    registerAction(QStringLiteral("dismissButtonCliecked:"), [this](const platform::ActionSender&) { dismissDay(); });
}

void QMXDayViewController::setCurrentDate(const std::optional<QDateTime>& date)
{
    m_currentDate = date;
    updateHeader();
}

void QMXDayViewController::updateHeader()
{
    if (!m_currentDate)
        return;
    // A date written before the view exists is shown when it loads.
    view();
    m_headerDateLabel->setText(m_titleDateFormatter.stringFromDate(*m_currentDate));
    m_headerRelativeDateLabel->setText(QMCalendar::current().daysAgoString(*m_currentDate));
    m_individualDayVC->setDate(m_currentDate);
}

void QMXDayViewController::moveDay(int days)
{
    if (!m_currentDate || !m_filter)
        return;
    const auto selection = QMFilteredEntriesSelection::selectionForFilter(*m_filter);
    if (!selection)
        return;
    const std::optional<QDateTime> moved
        = QMCalendar::current().dateByAdding(QMCalendarUnit::day, days, *m_currentDate);
    if (!moved)
        return;
    selection->setDayViewDate(QMWallClockDate(*moved, QTimeZone::systemTimeZone()));
}

void QMXDayViewController::dismissDay()
{
    if (!m_filter)
        return;
    if (const auto selection = QMFilteredEntriesSelection::selectionForFilter(*m_filter))
        selection->setDayViewDate(std::nullopt);
}
