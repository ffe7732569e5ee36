// The widget bundle: Daily Prompt, On This Day, Streak and Today, each reading through the store
// access.
#include "widgets-extension/QMWidgetsExtension.h"

#include "widgets-extension/QMWidgetStoreAccess.h"

#include "widgets/DailyPrompt/DailyPromptWidget.h"
#include "widgets/OnThisDay/OnThisDayWidget.h"
#include "widgets/Streak/StreakWidget.h"
#include "widgets/Today/TodayWidget.h"

QMWidgetsExtension::QMWidgetsExtension()
    : m_storeAccess(std::make_shared<QMWidgetStoreAccess>())
{
    const std::shared_ptr<QMWidgetStoreAccess> access = m_storeAccess;
    m_contextProvider = [access] { return access->createContext(); };
}

QMWidgetsExtension::QMWidgetsExtension(QMWidgetContextProvider contextProvider)
    : m_contextProvider(std::move(contextProvider))
{
}

QList<QMWidgetConfiguration> QMWidgetsExtension::body() const
{
    return { DailyPromptWidget(m_contextProvider).body(), OnThisDayWidget(m_contextProvider).body(),
        StreakWidget(m_contextProvider).body(), TodayWidget(m_contextProvider).body() };
}
