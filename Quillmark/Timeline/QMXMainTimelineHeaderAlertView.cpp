// The timeline's question strip: showing the alert's texts and running its yes, no and dismiss
// actions.
#include "Quillmark/Timeline/QMXMainTimelineHeaderAlertView.h"

#include "Quillmark/Windows/QMXActionIcons.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

QMXMainTimelineHeaderAlertView::QMXMainTimelineHeaderAlertView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("timelineHeaderAlert"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);
    // The question over its answers: the timeline's column is narrow.
    auto* column = new QVBoxLayout(this);
    const int gap = fontMetrics().height() / 2;
    column->setContentsMargins(gap * 2, gap, gap, gap);
    auto* row = new QHBoxLayout;
    auto* answers = new QHBoxLayout;
    column->addLayout(row);
    column->addLayout(answers);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setWordWrap(true);
    QFont bold = m_titleLabel->font();
    bold.setBold(true);
    m_titleLabel->setFont(bold);
    m_noButton = new QPushButton(this);
    m_noButton->setObjectName(QStringLiteral("noButton"));
    m_yesButton = new QPushButton(this);
    m_yesButton->setObjectName(QStringLiteral("yesButton"));
    m_yesButton->setDefault(false);
    m_dismissButton = new QToolButton(this);
    m_dismissButton->setObjectName(QStringLiteral("dismissButton"));
    m_dismissButton->setAutoRaise(true);
    m_dismissButton->setIcon(QMXActionIcon(QStringLiteral("window-close")));
    const QString close
        = QMMainLocalizedString(QStringLiteral("Close"), QStringLiteral("Closes the question above the timeline"));
    m_dismissButton->setAccessibleName(close);
    m_dismissButton->setToolTip(close);
    row->addWidget(m_titleLabel, 1);
    row->addWidget(m_dismissButton, 0, Qt::AlignTop);
    answers->addStretch(1);
    answers->addWidget(m_noButton);
    answers->addWidget(m_yesButton);
    answers->addSpacing(gap);
    connect(m_noButton, &QPushButton::clicked, this, [this] { noButtonClicked(); });
    connect(m_yesButton, &QPushButton::clicked, this, [this] { yesButtonClicked(); });
    connect(m_dismissButton, &QToolButton::clicked, this, [this] { dismissButtonClicked(); });
}

void QMXMainTimelineHeaderAlertView::setAlert(const std::optional<QMXMainTimelineHeaderAlert>& alert)
{
    if (!alert)
        return;
    m_alert = alert;
    m_titleLabel->setText(alert->title.value_or(QString()));
    m_noButton->setText(alert->noTitle.value_or(QString()));
    m_noButton->setAccessibleName(m_noButton->text());
    m_yesButton->setText(alert->yesTitle.value_or(QString()));
    m_yesButton->setAccessibleName(m_yesButton->text());
    m_yesAction = alert->yesAction;
    m_noAction = alert->noAction;
    m_dismissAction = alert->dismissAction;
}

// A copy runs, so an action may set a new alert.
void QMXMainTimelineHeaderAlertView::yesButtonClicked()
{
    if (auto action = m_yesAction)
        action();
}

void QMXMainTimelineHeaderAlertView::noButtonClicked()
{
    if (auto action = m_noAction)
        action();
}

void QMXMainTimelineHeaderAlertView::dismissButtonClicked()
{
    if (auto action = m_dismissAction)
        action();
}
