#pragma once
// The shared manager of suggested templates and daily prompts. This is a
// placeholder holding the least the entry model needs: today's daily prompt,
// which the content-service code (or a test) sets once it has loaded it.
// Loading prompts and templates from the content service belongs to the
// templates and prompts subsystem and is not here yet.
//
// Thread-safe. The prompt is not owned: whoever sets it keeps it (and its
// context) alive until it is replaced or cleared, and reads its values only
// on that context's queue.

#include <mutex>

class QMPrompt;

class QMSuggestedTemplateAndPromptManager {
public:
    // The process's one manager.
    static QMSuggestedTemplateAndPromptManager& manager();

    // Today's daily prompt; null when none is known.
    QMPrompt* dailyPrompt() const;
    // Null clears it.
    void setDailyPrompt(QMPrompt* prompt);

private:
    QMSuggestedTemplateAndPromptManager() = default;

    mutable std::mutex m_mutex;
    QMPrompt* m_dailyPrompt = nullptr;
};
