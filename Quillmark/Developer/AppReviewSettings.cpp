// The developer pane's "Review Prompts" tab: the review-prompt counters edited in place.
#include "Quillmark/Developer/AppReviewSettings.h"

#include "Quillmark/Developer/DeveloperRows.h"

#include "Quillmark/EntryEvents/QMXReviewPromptManager.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/foundation/Scheduling/QMClock.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

// The button normally shows just an icon, so the name is given both to screen readers and as the
// tooltip.
QToolButton* makeClearButton(const QString& accessibleName, QWidget* parent)
{
    auto* made = new QToolButton(parent);
    // The second icon is the fallback for a theme without the first; if neither exists, the icon
    // is null and the × below stands in.
    made->setIcon(QIcon::fromTheme(QStringLiteral("edit-clear"), QIcon::fromTheme(QStringLiteral("window-close"))));
    made->setAutoRaise(true);
    made->setAccessibleName(accessibleName);
    made->setToolTip(accessibleName);
    if (made->icon().isNull())
        made->setText(QStringLiteral("×"));
    return made;
}

QLineEdit* trailingField(const QString& placeholder, const QString& accessibleName, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setAlignment(Qt::AlignRight);
    field->setAccessibleName(accessibleName);
    // Room for twice the width of an ISO date, so the field does not stretch across the row.
    field->setMaximumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) * 2);
    return field;
}

} // namespace

// The stored moment is turned into local time before its date is taken, since the two days can
// differ: 02:00 UTC on 1 March 2024 is 21:00 on 29 February at UTC-5 and reads 2024-02-29. An
// invalid date gives an empty text.
QString LastReviewPromptRow::dateText(const QDateTime& date)
{
    if (!date.isValid())
        return {};
    return date.toLocalTime().date().toString(Qt::ISODate);
}

LastReviewPromptRow::LastReviewPromptRow(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* first = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Last Review Prompt:"), this);
    m_dateField = trailingField(QStringLiteral("Date"), QStringLiteral("Last Review Prompt"), this);
    label->setBuddy(m_dateField);
    m_clear = makeClearButton(QStringLiteral("Clear the last review prompt"), this);
    first->addWidget(label);
    first->addWidget(m_dateField);
    first->addWidget(m_clear);
    first->addStretch();
    column->addLayout(first);
    auto* second = new QHBoxLayout;
    second->setContentsMargins(12, 0, 12, 0);
    second->addWidget(new QLabel(QStringLiteral("Set to:"), this));
    m_today = new QPushButton(QStringLiteral("Today"), this);
    m_sixMonthsAgo = new QPushButton(QStringLiteral("Six Months Ago"), this);
    second->addWidget(m_today);
    second->addWidget(m_sixMonthsAgo);
    second->addStretch();
    column->addLayout(second);

    // The three buttons write the preference and leave the field alone; the text follows through
    // the observers that AppReviewSettings registers. An invalid QDateTime stands for "no date".
    connect(
        m_clear, &QToolButton::clicked, this, [] { QMXPrefs::sharedPrefs().setLastReviewRequestDate(QDateTime()); });
    connect(m_today, &QPushButton::clicked, this,
        [] { QMXPrefs::sharedPrefs().setLastReviewRequestDate(QMClock::currentDateUtc()); });
    connect(m_sixMonthsAgo, &QPushButton::clicked, this, [] {
        // Month arithmetic of the local calendar; an impossible day (31
        // August back to February) lands on the month's last day.
        const QDateTime now = QMClock::currentDateLocal();
        QMXPrefs::sharedPrefs().setLastReviewRequestDate(now.addMonths(-6));
    });
    // editingFinished comes on Return as well as when the field loses focus, so a typed date is
    // committed without a button.
    connect(m_dateField, &QLineEdit::editingFinished, this, &LastReviewPromptRow::commitTypedDate);
    refresh();
}

// Three outcomes: an empty field clears the date, a valid ISO date is stored, and anything else is
// dropped in favour of the stored value.
void LastReviewPromptRow::commitTypedDate()
{
    const QString typed = m_dateField->text().trimmed();
    // Must come before the writes and the refresh below. After Return the field still has focus,
    // and refresh skips a field that is both focused and modified, so the old text would stay.
    m_dateField->setModified(false);
    if (typed.isEmpty()) {
        QMXPrefs::sharedPrefs().setLastReviewRequestDate(QDateTime());
        return;
    }
    const QDate date = QDate::fromString(typed, Qt::ISODate);
    if (!date.isValid()) {
        // Not a date: the field goes back to what is stored.
        refresh();
        return;
    }
    // The typed day is stored as its first moment in local time, so dateText gives the same day
    // back.
    QMXPrefs::sharedPrefs().setLastReviewRequestDate(date.startOfDay());
}

void LastReviewPromptRow::refresh()
{
    // What is being typed stays until it is committed.
    if (m_dateField->hasFocus() && m_dateField->isModified())
        return;
    m_dateField->setText(dateText(QMXPrefs::sharedPrefs().lastReviewRequestDate()));
}

UniqueDayCountRow::UniqueDayCountRow(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Distinct Days Used:"), this);
    m_countField = trailingField(QStringLiteral("0"), QStringLiteral("Distinct Days Used"), this);
    // Limits the input to whole numbers from 0 to 1000000000. The field is the validator's parent
    // and deletes it.
    m_countField->setValidator(new QIntValidator(0, 1000000000, m_countField));
    label->setBuddy(m_countField);
    m_clear = makeClearButton(QStringLiteral("Clear the distinct days used"), this);
    row->addWidget(label);
    row->addWidget(m_countField);
    row->addWidget(m_clear);
    row->addStretch();
    column->addLayout(row);
    auto* caption = new QLabel(
        QStringLiteral("Review prompt does not show unless the user has opened the app on at least 5 distinct days"),
        this);
    caption->setWordWrap(true);
    QFont small = caption->font();
    // Scales the caption relative to the default font: 13 points become 10.
    small.setPointSizeF(small.pointSizeF() * 10.0 / 13.0);
    caption->setFont(small);
    column->addWidget(caption);

    connect(m_clear, &QToolButton::clicked, this, [] { QMXPrefs::sharedPrefs().setDistinctDaysWithSessionsCount(0); });
    connect(m_countField, &QLineEdit::editingFinished, this, &UniqueDayCountRow::commitTypedCount);
    refresh();
}

// Parses with the same locale that refresh formats with, so grouped digits survive the round trip:
// 1234 shows as "1,234" in US English and reads back as 1234. Text that does not parse is replaced
// by the stored count.
void UniqueDayCountRow::commitTypedCount()
{
    // Cleared first for the same reason as in commitTypedDate: otherwise refresh would skip the
    // field while it still has focus.
    m_countField->setModified(false);
    bool ok = false;
    const qint64 count = QLocale().toLongLong(m_countField->text().trimmed(), &ok);
    if (ok)
        QMXPrefs::sharedPrefs().setDistinctDaysWithSessionsCount(count);
    else
        refresh();
}

void UniqueDayCountRow::refresh()
{
    if (m_countField->hasFocus() && m_countField->isModified())
        return;
    m_countField->setText(QLocale().toString(QMXPrefs::sharedPrefs().distinctDaysWithSessionsCount()));
}

AppReviewSettings::AppReviewSettings(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AppReviewSettings"));
    setMaximumWidth(fontMetrics().averageCharWidth() * 64);
    auto* layout = new QVBoxLayout(this);
    m_lastReview = new LastReviewPromptRow(this);
    layout->addWidget(m_lastReview);
    layout->addWidget(QMXDeveloperDivider(this));
    m_dayCount = new UniqueDayCountRow(this);
    layout->addWidget(m_dayCount);
    layout->addWidget(QMXDeveloperDivider(this));
    m_reviewEligible = new QCheckBox(QStringLiteral("Eligible for Review Prompt"), this);
    layout->addWidget(m_reviewEligible);
    layout->addWidget(QMXDeveloperDivider(this));
    m_feedbackEligible = new QCheckBox(QStringLiteral("Eligible for Feedback Prompt"), this);
    layout->addWidget(m_feedbackEligible);
    layout->addWidget(QMXDeveloperDivider(this));
    auto* buttons = new QHBoxLayout;
    m_reset = new QPushButton(QStringLiteral("Reset Review Prompts"), this);
    m_showPrompt = new QPushButton(QStringLiteral("Show App Review Prompt"), this);
    buttons->addStretch();
    buttons->addWidget(m_reset);
    buttons->addWidget(m_showPrompt);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addStretch(1);

    // toggled also fires when setChecked changes the state from code, which is why refresh blocks
    // the signals of both switches.
    connect(m_reviewEligible, &QCheckBox::toggled, this,
        [](bool on) { QMXPrefs::sharedPrefs().setIsEligibleForReviewPrompt(on); });
    connect(m_feedbackEligible, &QCheckBox::toggled, this,
        [](bool on) { QMXPrefs::sharedPrefs().setIsEligibleForFeedbackPrompt(on); });
    connect(m_reset, &QPushButton::clicked, this, [] { QMXReviewPromptManager::manager().resetReviewPrompt(); });
    // The prompt is requested by notification; this page does not build or show it itself.
    connect(m_showPrompt, &QPushButton::clicked, this,
        [] { platform::NotificationCenter::defaultCenter().post(QMXShowReviewPromptNotificationName); });

    // The callbacks hold a QPointer, which turns null when the widget is destroyed, so a late call
    // does nothing.
    QPointer<AppReviewSettings> weakSelf = this;
    // One observer for each preference shown on the page. A change to any of them refreshes all
    // the controls, whether it came from this page, the reset or elsewhere. The strings have to
    // match the property names the preferences report.
    for (const QString& key :
        { QStringLiteral("lastReviewRequestDate"), QStringLiteral("distinctDaysWithSessionsCount"),
            QStringLiteral("isEligibleForReviewPrompt"), QStringLiteral("isEligibleForFeedbackPrompt") }) {
        m_observers.push_back(
            QMXPrefs::sharedPrefs().addObserverForProperty(key, [weakSelf](QMPrefsAbstract*, const QString&) {
                if (weakSelf)
                    weakSelf->refresh();
            }));
    }
    // The observers report later changes, so the switches need this first fill; both rows have
    // already filled themselves in their constructors.
    refresh();
}

AppReviewSettings::~AppReviewSettings() = default;

void AppReviewSettings::refresh()
{
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    m_lastReview->refresh();
    m_dayCount->refresh();
    // The blockers last until the end of the function. Without them setChecked would emit toggled,
    // and a mere display update would write the preference again.
    const QSignalBlocker reviewBlocker(m_reviewEligible);
    m_reviewEligible->setChecked(prefs.isEligibleForReviewPrompt());
    const QSignalBlocker feedbackBlocker(m_feedbackEligible);
    m_feedbackEligible->setChecked(prefs.isEligibleForFeedbackPrompt());
}

PrefsNewFeatures::PrefsNewFeatures(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PrefsNewFeatures"));
    auto* layout = new QVBoxLayout(this);
    // The stretch is the layout's sole item, so the page stays blank.
    layout->addStretch(1);
}
