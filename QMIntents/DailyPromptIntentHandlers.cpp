// The daily-prompt shortcuts: today's prompt text from the store or content service, and answering
// it in the application.
#include "QMIntents/DailyPromptIntentHandlers.h"

#include "QMIntents/QMIntentRunTracking.h"

#include "core/entities/Templates/QMPrompt.h"
#include "core/entities/Templates/QMSuggestedTemplateAndPromptManager.h"

#include "platform/dispatch/DispatchQueue.h"

// Getting the prompt is an asynchronous fetch through a replaceable function, while answering it
// is an immediate hand-over to the application. This default constructor supplies the shared
// manager's fetch and turns an error into a null prompt, so handle() has a single failure case to
// test. The fetch starts on the main queue, and its callback builds the response.
GetDailyPromptIntentHandler::GetDailyPromptIntentHandler()
    : GetDailyPromptIntentHandler([](std::function<void(QMPrompt*)> answer) {
        // The manager logs a failed fetch.
        QMSuggestedTemplateAndPromptManager::manager().fetchDailyPromptIfNeeded(
            [answer = std::move(answer)](QMResult<QMPrompt*> prompt) { answer(prompt ? *prompt : nullptr); });
    })
{
}

GetDailyPromptIntentHandler::GetDailyPromptIntentHandler(PromptFetch fetch)
    : m_fetch(std::move(fetch))
{
}

void GetDailyPromptIntentHandler::handle(
    const GetDailyPromptIntent&, QMCompletion<GetDailyPromptIntentResponse> completion)
{
    QMTrackIntentRunNow(analyticsIdentifier);
    // The manager works on the data model's main context.
    platform::DispatchQueue::main().async([fetch = m_fetch, completion = std::move(completion)] {
        // The fetch and the completion are held by copy and the handler is not captured, so a
        // response can still arrive after the handler is gone.
        fetch([completion](QMPrompt* prompt) {
            if (!prompt) {
                completion(GetDailyPromptIntentResponse(QMIntentResponseCode::failure, std::nullopt));
                return;
            }
            GetDailyPromptIntentResponse response(QMIntentResponseCode::success, std::nullopt);
            const QString content = prompt->content();
            // A prompt with empty text still answers success, with the response's prompt left
            // unset.
            if (!content.isEmpty())
                response.prompt = content;
            completion(response);
        });
    });
}

void AnswerDailyPromptIntentHandler::handle(
    const AnswerDailyPromptIntent&, QMCompletion<AnswerDailyPromptIntentResponse> completion)
{
    QMTrackIntentRunNow(analyticsIdentifier);
    // No activity is attached to the response here.
    completion(AnswerDailyPromptIntentResponse(QMIntentResponseCode::continueInApp, std::nullopt));
}
