// The Daily Prompt widget's face: the latest or recent prompts with their links, answered ones
// dimmed.
#include "widgets/DailyPrompt/DailyPromptViews.h"

#include "widgets/QMWidgetBundle.h"
#include "widgets/QMWidgetLinkTarget.h"
#include "widgets/QMWidgetLinks.h"
#include "widgets/QMWidgetStyle.h"
#include "widgets/QMWidgetSurface.h"

#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Templates/QMPrompt.h"
#include "core/entities/Templates/QMPromptSchedule.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Builds the widget tree for one timeline entry. The family picks the layout: small and medium
// show the first schedule alone, large gives each schedule a row. Both draw their text through
// PromptText, which takes words and opacity from PromptTextOf, so a missing schedule becomes a
// dimmed request instead of a blank face. The whole surface carries one link, and rows of the
// large layout may carry their own.
QWidget* singlePromptView(const DailyPromptEntry& entry, double fontSize, QWidget* parent)
{
    auto* view = new QWidget(parent);
    // Clicks pass through this view and its label to the surface below, which carries the link.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(view);
    const int padding = QMWidgetPoints(7);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addStretch(1);
    // An empty list gives null here, which PromptText accepts.
    layout->addWidget(PromptText(entry.promptSchedules.value(0, nullptr), fontSize, view));
    layout->addStretch(1);
    return view;
}

QWidget* multiPromptRow(QMPromptSchedule* schedule, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* text = PromptText(schedule, 18, row);
    layout->addWidget(text, 1);
    if (const std::optional<QString> link = MultiPromptRowLink(schedule))
        QMSetWidgetLink(row, *link, text->text());
    return row;
}

QWidget* multiPromptView(const DailyPromptEntry& entry, QWidget* parent)
{
    auto* view = new QWidget(parent);
    auto* layout = new QVBoxLayout(view);
    const int padding = QMWidgetPoints(20);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(QMWidgetPoints(8));
    const QList<QMPromptSchedule*>& schedules = entry.promptSchedules;
    // Lines stand only between rows: three schedules get two. The last is known by its pointer, so
    // the list must not hold the same schedule twice.
    for (QMPromptSchedule* schedule : schedules) {
        layout->addWidget(multiPromptRow(schedule, view), 1);
        if (schedule != schedules.last())
            layout->addWidget(new HLine(QMWidgetWhite(0.2), view));
    }
    // With no rows to take up the height, the stretch keeps the logo at the bottom.
    if (schedules.isEmpty())
        layout->addStretch(1);
    layout->addWidget(QMWidgetLogoLabel(0.9, view), 0, Qt::AlignHCenter);
    return view;
}

} // namespace

PromptTextContent PromptTextOf(QMPromptSchedule* schedule)
{
    // No schedule, a schedule without a prompt and a prompt without content all end in the same
    // request below.
    QMPrompt* prompt = schedule ? schedule->prompt() : nullptr;
    const QString content = prompt ? prompt->content() : QString();
    PromptTextContent result;
    result.text = content.isEmpty()
        ? QMCoreLocalizedString(QStringLiteral("Open Quillmark to load prompts\u2026"),
            QStringLiteral("Text that requests that the user open Quillmark to update prompts shown in a widget"))
        : content;
    // Full strength needs a schedule that is not yet answered; an answered one and a missing one
    // both get 0.4.
    result.opacity = schedule && !schedule->promptHasBeenAnswered() ? 1.0 : 0.4;
    return result;
}

QLabel* PromptText(QMPromptSchedule* schedule, double fontSize, QWidget* parent)
{
    const PromptTextContent content = PromptTextOf(schedule);
    QLabel* label = QMWidgetText(content.text, QMWidgetFont(fontSize, QFont::Normal, QMWidgetFontDesign::serif),
        QMWidgetWhite(content.opacity), parent, 0);
    label->setAlignment(Qt::AlignCenter);
    const int horizontal = QMWidgetPoints(15);
    const int vertical = QMWidgetPoints(10);
    label->setContentsMargins(horizontal, vertical, horizontal, vertical);
    // Qt's value for "no limit", so the label may fill whatever height its layout gives it.
    label->setMaximumHeight(QWIDGETSIZE_MAX);
    return label;
}

std::optional<QString> MultiPromptRowLink(QMPromptSchedule* schedule)
{
    if (!schedule)
        return QMDailyPromptRowLink(false, std::nullopt);
    QMPrompt* prompt = schedule->prompt();
    std::optional<QString> identifier;
    // An empty identifier is passed on as none, so the link is never built around an empty one.
    if (prompt && !prompt->id().isEmpty())
        identifier = prompt->id();
    return QMDailyPromptRowLink(schedule->promptHasBeenAnswered(), identifier);
}

HLine::HLine(const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
{
    // Only the height is fixed; the width comes from the layout.
    setFixedHeight(1);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
}

QWidget* DailyPromptWidgetView(const DailyPromptEntry& entry, QMWidgetFamily family, QWidget* parent)
{
    const bool dark = QMWidgetUsesDarkAppearance(parent);
    auto* view = new QMWidgetSurface(QMWidgetBackgroundColor(dark), parent);
    view->setAccessibleName(QMWidgetsLocalizedString(QStringLiteral("Daily Prompt")));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    switch (family) {
    case QMWidgetFamily::systemSmall:
        layout->addWidget(singlePromptView(entry, 15, view));
        break;
    case QMWidgetFamily::systemMedium:
        layout->addWidget(singlePromptView(entry, 18, view));
        break;
    case QMWidgetFamily::systemLarge:
        layout->addWidget(multiPromptView(entry, view));
        break;
    // Other families get the bare surface, still with its name and link.
    default:
        break;
    }
    QMSetWidgetLink(view, QMDailyPromptWidgetLink());
    return view;
}
