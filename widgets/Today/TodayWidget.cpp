// The Today widget: its kind, name, description, and the medium and small families.
#include "widgets/Today/TodayWidget.h"

#include "widgets/Today/TodayViews.h"

#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/Model/QMWidgetKind.h"

// Passes no builder setup, so the provider gets an empty function.
TodayWidget::TodayWidget()
    : TodayWidget(QMNoWidgetContext())
{
}

TodayWidget::TodayWidget(QMWidgetContextProvider contextProvider, TodayProvider::BuilderSetup builderSetup)
    : m_contextProvider(std::move(contextProvider))
    , m_builderSetup(std::move(builderSetup))
    , m_kind(rawValue(QMWidgetKind::today))
{
}

QString TodayWidget::displayName()
{
    // Looked up on the first call and kept for the life of the process; a later change of language
    // does not reach it.
    static const QString name
        = QMCoreLocalizedString(QStringLiteral("Today"), QStringLiteral("Display name for the Today widget"));
    return name;
}

QString TodayWidget::widgetDescription()
{
    static const QString description = QMCoreLocalizedString(
        QStringLiteral("See what you've done today."), QStringLiteral("Description for the Today widget"));
    return description;
}

QMWidgetConfiguration TodayWidget::body() const
{
    // Each call makes a new provider on the system clock, with copies of the context provider and
    // the builder setup. Tests that need a fixed time have to build a TodayProvider themselves.
    QMWidgetConfiguration configuration = QMStaticConfiguration(
        m_kind, TodayProvider(m_contextProvider, QMSystemWidgetClock(), m_builderSetup), &TodayWidgetView);
    configuration.displayName = displayName();
    configuration.description = widgetDescription();
    configuration.supportedFamilies = { QMWidgetFamily::systemMedium, QMWidgetFamily::systemSmall };
    return configuration;
}
