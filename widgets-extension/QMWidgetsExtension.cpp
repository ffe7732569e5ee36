#include "widgets-extension/QMWidgetsExtension.h"

#include "widgets/DailyPrompt/DailyPromptWidget.h"
#include "widgets/OnThisDay/OnThisDayWidget.h"
#include "widgets/Streak/StreakWidget.h"
#include "widgets/Today/TodayWidget.h"

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/Logging/QMXLog.h"

#include <mutex>

QMWidgetsExtension::QMWidgetsExtension()
    : QMWidgetsExtension([] { return createContext(); })
{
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

platform::ManagedObjectContext* QMWidgetsExtension::createContext()
{
    static std::mutex preparing;
    std::lock_guard lock(preparing);
    // A failed preparation leaves nothing behind: the next entry tries again,
    // so widgets find the store once the application has made it.
    const QMStatus prepared = QMXDataModel::prepDataModelWithCreateIfNeeded(false);
    if (!prepared) {
        QMXLogWarn("%@", QStringLiteral("Unable to create context for widgets: ") + prepared.error().description());
        return nullptr;
    }
    const std::shared_ptr<QMXDataModel> model = QMXDataModel::sharedDataModel();
    return model ? &model->mainContext() : nullptr;
}
