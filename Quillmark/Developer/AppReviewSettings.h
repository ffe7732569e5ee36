#pragma once
// The "Review Prompts" tab of the developer pane: the counters by which the
// review-prompt manager decides when to ask for a review or for feedback,
// edited in place (the date of the last request, the days with sessions,
// the two eligibility switches), reset through the manager, and the review
// prompt shown at once. The "New Features" tab (PrefsNewFeatures) is an
// empty page. Nothing is copied: every control writes the preference at
// once and follows changes made elsewhere.
//
// Main thread only.

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <memory>
#include <vector>

class QM_PFBlockObserver;

// "Last Review Prompt:": the date field with its clear button, then "Set
// to:" Today and Six Months Ago.
class LastReviewPromptRow : public QWidget {
    Q_OBJECT
public:
    explicit LastReviewPromptRow(QWidget* parent = nullptr);
    QLineEdit* dateField() const { return m_dateField; }
    QToolButton* clearButton() const { return m_clear; }
    QPushButton* todayButton() const { return m_today; }
    QPushButton* sixMonthsAgoButton() const { return m_sixMonthsAgo; }
    void refresh();

    // yyyy-MM-dd in the current time zone; empty for no date.
    static QString dateText(const QDateTime& date);

private:
    void commitTypedDate();

    QLineEdit* m_dateField;
    QToolButton* m_clear;
    QPushButton* m_today;
    QPushButton* m_sixMonthsAgo;
};

// "Distinct Days Used:" with its clear button and the rule under it.
class UniqueDayCountRow : public QWidget {
    Q_OBJECT
public:
    explicit UniqueDayCountRow(QWidget* parent = nullptr);
    QLineEdit* countField() const { return m_countField; }
    QToolButton* clearButton() const { return m_clear; }
    void refresh();

private:
    void commitTypedCount();

    QLineEdit* m_countField;
    QToolButton* m_clear;
};

class AppReviewSettings : public QWidget {
    Q_OBJECT
public:
    explicit AppReviewSettings(QWidget* parent = nullptr);
    ~AppReviewSettings() override;

    LastReviewPromptRow* lastReviewPromptRow() const { return m_lastReview; }
    UniqueDayCountRow* uniqueDayCountRow() const { return m_dayCount; }
    QCheckBox* reviewEligibleSwitch() const { return m_reviewEligible; }
    QCheckBox* feedbackEligibleSwitch() const { return m_feedbackEligible; }
    QPushButton* resetButton() const { return m_reset; }
    QPushButton* showPromptButton() const { return m_showPrompt; }

private:
    void refresh();

    LastReviewPromptRow* m_lastReview;
    UniqueDayCountRow* m_dayCount;
    QCheckBox* m_reviewEligible;
    QCheckBox* m_feedbackEligible;
    QPushButton* m_reset;
    QPushButton* m_showPrompt;
    std::vector<std::shared_ptr<QM_PFBlockObserver>> m_observers;
};

class PrefsNewFeatures : public QWidget {
    Q_OBJECT
public:
    explicit PrefsNewFeatures(QWidget* parent = nullptr);
};
