#pragma once
// The Daily Prompt widget's face: the latest prompt (small and medium), or
// the recent prompts one below the other with the logo (large), each row
// linking to a new entry for its prompt or, once answered, to the recent
// prompts. An answered prompt is dimmed. The whole widget links to a new
// entry for today's prompt.
//
// Main thread only: the schedules are read on the main context's queue.

#include "qmwidgets_export.h"
#include "widgets/DailyPrompt/DailyPromptProvider.h"
#include "widgets/QMWidgetFamily.h"

#include <QWidget>

class QLabel;
class QMPromptSchedule;

QMWIDGETS_TESTING_EXPORT QWidget* DailyPromptWidgetView(
    const DailyPromptEntry& entry, QMWidgetFamily family, QWidget* parent);

// What a prompt text shows: the prompt's content, else "Open Quillmark to
// load prompts…"; white while the prompt waits for an answer, at 0.4 once
// answered or without a schedule.
struct PromptTextContent {
    QString text;
    double opacity = 1;
};
QMWIDGETS_TESTING_EXPORT PromptTextContent PromptTextOf(QMPromptSchedule* schedule);
QMWIDGETS_TESTING_EXPORT QLabel* PromptText(QMPromptSchedule* schedule, double fontSize, QWidget* parent);

// A large-family row's link: the recent prompts when answered, else a new
// entry for the prompt; none when the prompt's identifier makes no link.
QMWIDGETS_TESTING_EXPORT std::optional<QString> MultiPromptRowLink(QMPromptSchedule* schedule);

// A rule one point high, as wide as its container.
class QMWIDGETS_TESTING_EXPORT HLine : public QWidget {
    Q_OBJECT
public:
    explicit HLine(const QColor& color, QWidget* parent = nullptr);
    const QColor& color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};
