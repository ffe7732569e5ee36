// The Daily Prompt widget: its kind, name, description, and families offered only for English.
#include "widgets/DailyPrompt/DailyPromptWidget.h"

#include "widgets/DailyPrompt/DailyPromptViews.h"

#include "core/foundation/Localization/QMLocaleChecks.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/Model/QMWidgetKind.h"

#include <QLocale>
#include <QRegularExpression>

// Pairs the kind with a provider and the view function in body(), then adds the name, description
// and families. The default constructor delegates with QMNoWidgetContext(), so the members are set
// up in one place. The two texts are looked up on first use and kept in function-local statics,
// while the families are worked out from the system's interface languages at each body() call.
DailyPromptWidget::DailyPromptWidget()
    : DailyPromptWidget(QMNoWidgetContext())
{
}

DailyPromptWidget::DailyPromptWidget(QMWidgetContextProvider contextProvider)
    : m_contextProvider(std::move(contextProvider))
    , m_kind(rawValue(QMWidgetKind::dailyPrompt))
{
}

QString DailyPromptWidget::displayName()
{
    static const QString name
        = QMCoreLocalizedString(QStringLiteral("Daily Prompt"), QStringLiteral("Display name for daily prompt widget"));
    return name;
}

QString DailyPromptWidget::widgetDescription()
{
    static const QString description = QMCoreLocalizedString(
        QStringLiteral("Daily prompts from Quillmark."), QStringLiteral("Description for daily prompt widget"));
    return description;
}

QList<QMWidgetFamily> DailyPromptWidget::supportedFamilies(const QStringList& preferredLanguages)
{
    // The C and POSIX locales speak untranslated English.
    QStringList languages = preferredLanguages;
    // Must run before the language check. The pattern is anchored at both ends, so "C", "C.UTF-8"
    // and "POSIX" are replaced whole by "en", while "ca-ES" stays as it is.
    languages.replaceInStrings(QRegularExpression(QStringLiteral("^(C|POSIX)([._@].*)?$")), QStringLiteral("en"));
    if (!languagesIncludeEnglish(languages))
        return {};
    return { QMWidgetFamily::systemSmall, QMWidgetFamily::systemMedium, QMWidgetFamily::systemLarge };
}

QMWidgetConfiguration DailyPromptWidget::body() const
{
    QMWidgetConfiguration configuration
        = QMStaticConfiguration(m_kind, DailyPromptProvider(m_contextProvider), &DailyPromptWidgetView);
    configuration.displayName = displayName();
    configuration.description = widgetDescription();
    configuration.supportedFamilies = supportedFamilies(QLocale::system().uiLanguages());
    return configuration;
}
