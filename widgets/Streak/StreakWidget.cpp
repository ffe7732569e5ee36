// The Streak widget: its kind, name, description, and the medium and small families.
#include "widgets/Streak/StreakWidget.h"

#include "widgets/Streak/StreakViews.h"

#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/Model/QMWidgetKind.h"

// Ties the provider and the view together into one configuration for the host; without a context
// provider it falls back to one that gives no store.
StreakWidget::StreakWidget()
    : StreakWidget(QMNoWidgetContext())
{
}

StreakWidget::StreakWidget(QMWidgetContextProvider contextProvider)
    : m_contextProvider(std::move(contextProvider))
    , m_kind(rawValue(QMWidgetKind::streak))
{
}

QString StreakWidget::displayName()
{
    // Looked up on the first call and kept, so later calls return the same text.
    static const QString name
        = QMCoreLocalizedString(QStringLiteral("Streak"), QStringLiteral("Display name for the Streak widget"));
    return name;
}

QString StreakWidget::widgetDescription()
{
    static const QString description
        = QMCoreLocalizedString(QStringLiteral("Keep track of your current journaling streak."),
            QStringLiteral("Description for the Streak widget"));
    return description;
}

QMWidgetConfiguration StreakWidget::body() const
{
    // Each call makes a fresh provider on the system clock, sharing only the context provider. The
    // view function is passed by address and takes the entries this provider builds.
    QMWidgetConfiguration configuration = QMStaticConfiguration(m_kind, StreakProvider(m_contextProvider), &StreakView);
    configuration.displayName = displayName();
    configuration.description = widgetDescription();
    configuration.supportedFamilies = m_supportedFamilies;
    return configuration;
}
