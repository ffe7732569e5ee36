#pragma once
// The recent prompts list, shown in a transient popover: the daily prompts
// of today and the nine days before it, newest first, one row per day that
// had one. Clicking a row or pressing Return on it starts a new entry that
// answers its prompt (an answered one is answered again), opened in its own
// window when the preference says so and in the default journal window
// otherwise. The rows are read once, when the list loads.
//
// Main thread only.

#include "Quillmark/Templates/QMXRecentPromptCellView.h"

#include "QMXKit/Controls/InteractionTableView.h"
#include "QMXKit/Extensions/QMXViewController.h"

#include "platform/ui/Popover.h"

#include <QList>

class QMPromptSchedule;
class QMXPopover;
class QStandardItemModel;

class QMXRecentPromptsViewController : public QMXViewController,
                                       public InteractionTableViewDelegate,
                                       public PromptDelegate {
    Q_OBJECT
public:
    // How many days back the list reaches, today included.
    static constexpr int dayCount = 10;

    // A new list (its caller sets the filter).
    static QMXRecentPromptsViewController* controller(QObject* parent = nullptr);
    // The list in a transient popover beside `anchor` on `edge`; the
    // popover owns the list and goes with it when closed.
    static QMXPopover* showInPopover(
        const QMXFilter& filter, QWidget* anchor, const QRect& rect, platform::Popover::Edge edge);

    explicit QMXRecentPromptsViewController(QObject* parent = nullptr);
    ~QMXRecentPromptsViewController() override;

    const QList<QMPromptSchedule*>& promptSchedules() const { return m_promptSchedules; }
    int numberOfRows() const { return int(m_promptSchedules.size()); }
    InteractionTableView* promptsTableView() const { return m_promptsTableView; }
    QMXRecentPromptCellView* cellAtRow(int row) const;

    bool interactionTableViewDidClickRowAtIndex(InteractionTableView& table, int row) override;
    bool interactionTableViewDidPressEnterOnRowAtIndex(InteractionTableView& table, int row) override;

    // PromptDelegate
    void createEntryFromPrompt(QMPrompt* prompt) override;
    QMXFilter promptFilter() override { return filter(); }

    QWidget* initialFirstResponder() override;

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    void answerRow(int row);
    void reloadData();

    InteractionTableView* m_promptsTableView = nullptr;
    QStandardItemModel* m_model = nullptr;
    QList<QMPromptSchedule*> m_promptSchedules;
};
