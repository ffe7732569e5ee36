/*
 * Provides the single manager, created on first use, and guards the daily prompt pointer with a
 * mutex that does not cover the prompt's own contents.
 */
#include "QMCore/Templates/QMSuggestedTemplateAndPromptManager.h"

QMSuggestedTemplateAndPromptManager& QMSuggestedTemplateAndPromptManager::manager()
{
    static QMSuggestedTemplateAndPromptManager shared;
    return shared;
}

QMPrompt* QMSuggestedTemplateAndPromptManager::dailyPrompt() const
{
    std::lock_guard lock(m_mutex);
    return m_dailyPrompt;
}

void QMSuggestedTemplateAndPromptManager::setDailyPrompt(QMPrompt* prompt)
{
    std::lock_guard lock(m_mutex);
    m_dailyPrompt = prompt;
}
