// The On This Day widget: its kind, name and description, in every default family.
#include "widgets/OnThisDay/OnThisDayWidget.h"

#include "widgets/OnThisDay/OnThisDayViews.h"

#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/Model/QMWidgetKind.h"

// Joins the kind, a provider built on the stored context source and the view function into a
// configuration, then adds the texts and the default families. The default constructor delegates
// with QMNoWidgetContext(), so the members are set in one place.
OnThisDayWidget::OnThisDayWidget()
    : OnThisDayWidget(QMNoWidgetContext())
{
}

OnThisDayWidget::OnThisDayWidget(QMWidgetContextProvider contextProvider)
    : m_contextProvider(std::move(contextProvider))
    , m_kind(rawValue(QMWidgetKind::onThisDay))
{
}

QString OnThisDayWidget::displayName()
{
    // Looked up on the first call and kept from then on, so a later change of language leaves the
    // text as it was.
    static const QString name = QMCoreLocalizedString(
        QStringLiteral("On This Day"), QStringLiteral("Display name for the On This Day widget"));
    return name;
}

QString OnThisDayWidget::widgetDescription()
{
    static const QString description
        = QMCoreLocalizedString(QStringLiteral("Reflect on memories from this day in previous years."),
            QStringLiteral("Description for the On This Day widget"));
    return description;
}

QMWidgetConfiguration OnThisDayWidget::body() const
{
    QMWidgetConfiguration configuration
        = QMStaticConfiguration(m_kind, OnThisDayProvider(m_contextProvider), &OnThisDayWidgetView);
    configuration.displayName = displayName();
    configuration.description = widgetDescription();
    configuration.supportedFamilies = QMDefaultWidgetFamilies();
    return configuration;
}
