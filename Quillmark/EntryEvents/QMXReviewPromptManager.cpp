// When to ask for a review or feedback, from counters kept in the kit preferences.
#include "Quillmark/EntryEvents/QMXReviewPromptManager.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

namespace {

// Whole Gregorian months from `from` to `to` in local time: a month counts
// once its day and time of day have come round again.
qint64 wholeMonthsBetween(const QDateTime& from, const QDateTime& to)
{
    const QDateTime a = from.toLocalTime();
    const QDateTime b = to.toLocalTime();
    qint64 months = qint64(b.date().year() - a.date().year()) * 12 + (b.date().month() - a.date().month());
    const auto dayAndTime = [](const QDateTime& d) { return std::make_pair(d.date().day(), d.time()); };
    if (months > 0 && dayAndTime(b) < dayAndTime(a))
        --months;
    else if (months < 0 && dayAndTime(b) > dayAndTime(a))
        ++months;
    return months;
}

} // namespace

QMXReviewPromptManager& QMXReviewPromptManager::manager()
{
    static QMXReviewPromptManager shared;
    return shared;
}

QDateTime QMXReviewPromptManager::now() const
{
    return m_now ? m_now() : QMClock::currentDateLocal();
}

platform::ManagedObjectContext* QMXReviewPromptManager::context() const
{
    if (m_contextProvider)
        return m_contextProvider();
    const std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
    return model ? &model->mainContext() : nullptr;
}

// Several launches on one local day count once. An invalid last date, as resetReviewPrompt stores
// it, never matches today, so the next launch counts a day.
void QMXReviewPromptManager::appDidLaunch()
{
    QMXPrefs& prefs = QMXPrefs::s();
    const QDateTime current = now();
    const QDateTime last = prefs.lastSessionDate();
    if (last.isValid() && last.toLocalTime().date() == current.toLocalTime().date())
        return;
    // After a first prompt the shown count is 1, and five further days with a launch bring it to
    // 6, the maximum, even if no other prompt was posted.
    prefs.setLastSessionDate(current);
    prefs.setDistinctDaysWithSessionsCount(prefs.distinctDaysWithSessionsCount() + 1);
    // Each new day after the first prompt uses up one of the allowed prompts.
    if (prefs.reviewPromptShownSessionCount() >= 1)
        prefs.setReviewPromptShownSessionCount(prefs.reviewPromptShownSessionCount() + 1);
}

bool QMXReviewPromptManager::showReviewPromptIfNeeded()
{
    QMXPrefs& prefs = QMXPrefs::s();
    const QDateTime current = now();
    const QDateTime lastRequest = prefs.lastReviewRequestDate();
    // More than five means that six whole months must have passed. This runs before the tests
    // below, so that they see the reset counters, and it happens even when there is no context.
    if (lastRequest.isValid() && wholeMonthsBetween(lastRequest, current) > 5)
        resetReviewPrompt();

    platform::ManagedObjectContext* mainContext = context();
    if (!mainContext)
        return false;
    // Cheapest tests first: the entry count is a query.
    const bool due = prefs.isEligibleForReviewPrompt() && prefs.distinctDaysWithSessionsCount() > 4
        && QMEntryQueries::totalEntryCount(*mainContext) > 9
        && prefs.reviewPromptShownSessionCount() < maximumPromptCount;
    if (!due)
        return false;
    // Count and date are stored before the notification is posted, so whatever answers it already
    // finds this prompt recorded.
    prefs.setReviewPromptShownSessionCount(prefs.reviewPromptShownSessionCount() + 1);
    prefs.setLastReviewRequestDate(current);
    platform::NotificationCenter::defaultCenter().post(QMXShowReviewPromptNotificationName);
    return true;
}

// Shares the shown count and its maximum with the review prompt, so each kind uses up the other's
// allowance. It needs no context and leaves the last review request date alone.
bool QMXReviewPromptManager::showFeedbackPromptIfNeeded()
{
    QMXPrefs& prefs = QMXPrefs::s();
    if (!prefs.isEligibleForFeedbackPrompt() || prefs.reviewPromptShownSessionCount() >= maximumPromptCount)
        return false;
    prefs.setReviewPromptShownSessionCount(prefs.reviewPromptShownSessionCount() + 1);
    platform::NotificationCenter::defaultCenter().post(QMXShowFeedbackPromptNotificationName);
    return true;
}

// Gives back the full prompt allowance and swaps eligibility from feedback to review.
// distinctDaysWithSessionsCount is kept, so a user already past the four-day test stays past it.
void QMXReviewPromptManager::resetReviewPrompt()
{
    QMXPrefs& prefs = QMXPrefs::s();
    prefs.setLastSessionDate(QDateTime());
    prefs.setIsEligibleForReviewPrompt(true);
    prefs.setReviewPromptShownSessionCount(0);
    prefs.setIsEligibleForFeedbackPrompt(false);
}
