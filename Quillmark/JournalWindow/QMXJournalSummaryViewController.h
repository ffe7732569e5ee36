#pragma once
// The page a journal window shows with nothing selected: a header naming
// what the window's filter covers (one journal in its colour with its
// description and menu button, "%d Journals", "All Entries" or "Trash"),
// nine statistics rows of those journals (each hidden while zero), and the
// daily prompt with its answer label and button (a new entry from the
// prompt, or once answered a menu: the prompt's entries, answer again,
// recent prompts).
//
// Everything comes from the filter, the shared statistics objects and the
// daily-prompt manager; the page writes to the store only when it makes an
// entry from the prompt. Statistics changes are coalesced (0.3 s).
//
// "Recent Prompts" opens the recent prompts list in a popover beside the
// prompt button.
//
// Main thread only.

#include "QMXKit/Extensions/QMXViewController.h"
#include "QMXKit/Popovers/QMXPopover.h"

#include "platform/foundation/Notifications/ObserverToken.h"

#include <QPointer>
#include <QSet>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class QLabel;
class QMBlockThrottle;
class QMEntry;
class QMJournal;
class QMJournalStats;
class QMPrompt;
class QMXFlatButton;
class QMenu;
class QWidget;

// What the header names, chosen from the journal set in this order.
enum class QMXJournalSummaryHeaderKind { allEntries, severalJournals, trash, oneJournal };
QMXJournalSummaryHeaderKind QMXJournalSummaryHeaderKindFor(const std::optional<QSet<QMJournal*>>& journals);

// The nine statistics rows, in display order.
enum class QMXJournalSummaryRow {
    entries,
    days,
    places,
    tags,
    photos,
    drawings,
    videos,
    audio,
    audioDuration,
};
inline constexpr int QMXJournalSummaryRowCount = 9;

// A row's caption for `count` of its kind: singular for one ("Entry"),
// plural otherwise ("Entries"); audio and its duration have one form.
QString QMXJournalSummaryRowCaption(QMXJournalSummaryRow row, quint64 count);
// A count as the page shows it: locale grouping, "0" when it cannot be
// formatted.
QString QMXJournalSummaryCountText(quint64 value);
// Seconds of audio in hours, every word capitalised ("1.5 Hours").
QString QMXJournalSummaryDurationText(quint64 seconds);

class QMXJournalSummaryViewController : public QMXViewController {
    Q_OBJECT
public:
    explicit QMXJournalSummaryViewController(QObject* parent = nullptr);
    ~QMXJournalSummaryViewController() override;

    const std::optional<QSet<QMJournal*>>& selectedJournals() const { return m_selectedJournals; }
    QMPrompt* prompt() const { return m_prompt; }
    void setPrompt(QMPrompt* prompt);
    const std::shared_ptr<QMJournalStats>& journalStats() const { return m_journalStats; }

    void updateJournals();
    void refreshJournalStats();
    void updateJournalStatsLabels();
    void updatePromptArea();
    // Fills the statistics rows from `values` (QMJournalStats order).
    void updateStatsLabels(const std::array<quint64, 14>& values);
    bool shouldShowPrompt() const;
    bool isPromptAnswered() const;
    QMenu* createPromptMenu();
    void didClickPrompt();
    void newEntryFromPrompt();
    void viewPromptEntries();
    void showRecentPromptsPopover();
    void showJournalContextualMenu(QWidget* sender);

    // The page's parts, for the window and tests.
    QLabel* journalNameLabel() const { return m_name; }
    QLabel* journalDescriptionLabel() const { return m_description; }
    QMXFlatButton* journalContextualMenuButton() const { return m_menuButton; }
    QWidget* journalStatsStackView() const { return m_stats; }
    QWidget* statsRow(QMXJournalSummaryRow row) const { return m_rows[size_t(row)]; }
    QLabel* statsValueLabel(QMXJournalSummaryRow row) const { return m_values[size_t(row)]; }
    QLabel* statsCaptionLabel(QMXJournalSummaryRow row) const { return m_captions[size_t(row)]; }
    QWidget* promptStackView() const { return m_promptArea; }
    QLabel* promptLabel() const { return m_promptLabel; }
    QLabel* answerLabel() const { return m_answer; }
    QMXFlatButton* promptButton() const { return m_promptButton; }
    QMXJournalSummaryHeaderKind headerKind() const { return m_headerKind; }
    const QList<QMEntry*>& promptEntries() const { return m_promptEntries; }
    // The recent prompts popover last opened, while it shows.
    QMXPopover* recentPromptsPopover() const { return m_recentPromptsPopover; }

protected:
    QWidget* loadView() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    void observeCriteriaChanges();
    void applyPageBackground(const QPalette& desktop);
    void updateAnswerLabel();
    void takeManagerPrompt();
    QSet<QMJournal*> journalsForMenu();

    std::optional<QSet<QMJournal*>> m_selectedJournals;
    QMPrompt* m_prompt = nullptr;
    QList<QMEntry*> m_promptEntries;
    std::shared_ptr<QMJournalStats> m_journalStats;
    std::shared_ptr<QMBlockThrottle> m_statsUpdateThrottle;
    platform::ObserverToken m_statsObserver;
    platform::ObserverToken m_journalObserver;
    platform::ObserverToken m_prefObserver;
    platform::ObserverToken m_updateJournalsObserver;
    int m_dailyPromptObserver = -1;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QMXJournalSummaryHeaderKind m_headerKind = QMXJournalSummaryHeaderKind::allEntries;

    QWidget* m_content = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_description = nullptr;
    QMXFlatButton* m_menuButton = nullptr;
    QWidget* m_stats = nullptr;
    std::array<QWidget*, QMXJournalSummaryRowCount> m_rows {};
    std::array<QLabel*, QMXJournalSummaryRowCount> m_values {};
    std::array<QLabel*, QMXJournalSummaryRowCount> m_captions {};
    QWidget* m_promptArea = nullptr;
    QLabel* m_promptHeading = nullptr;
    QLabel* m_promptLabel = nullptr;
    QWidget* m_promptSeparator = nullptr;
    QLabel* m_answer = nullptr;
    QMXFlatButton* m_promptButton = nullptr;
    QPointer<QMXPopover> m_recentPromptsPopover;
};
