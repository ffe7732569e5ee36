#pragma once
// Decides when to ask the user for a review of the application or for
// feedback. It keeps no state of its own: the counters are kit preferences
// (session days, prompts shown, the last request) and the asking is a
// notification of the default centre, which the timeline answers with the
// actual prompt.
//
// A review is due once the application was used on more than four days and
// the store holds more than nine entries, at most six times; five months
// after the last request the counters start again.
//
// Main thread only.

#include <QDateTime>
#include <QString>

#include <functional>

namespace platform {
class ManagedObjectContext;
}

inline const QString QMXShowReviewPromptNotificationName = QStringLiteral("showReviewPromptNotificationName");
inline const QString QMXShowFeedbackPromptNotificationName = QStringLiteral("showFeedbackPromptNotificationName");

class QMXReviewPromptManager {
public:
    static QMXReviewPromptManager& manager();

    // Once per launch: counts today as a day with a session unless the last
    // counted session was today (in the local calendar).
    void appDidLaunch();
    // Posts the review-prompt notification when due; true when it did.
    bool showReviewPromptIfNeeded();
    // Posts the feedback-prompt notification when due; true when it did.
    bool showFeedbackPromptIfNeeded();
    // The counters as for a new user.
    void resetReviewPrompt();

    // Where now comes from (tests move it); empty: the system clock.
    void setNowProvider(std::function<QDateTime()> now) { m_now = std::move(now); }
    // The context whose entries are counted; empty: the shared data model's
    // main context (none before the store is ready).
    void setContextProvider(std::function<platform::ManagedObjectContext*()> provider)
    {
        m_contextProvider = std::move(provider);
    }

    static constexpr qint64 maximumPromptCount = 6;

private:
    QMXReviewPromptManager() = default;
    QDateTime now() const;
    platform::ManagedObjectContext* context() const;

    std::function<QDateTime()> m_now;
    std::function<platform::ManagedObjectContext*()> m_contextProvider;
};
