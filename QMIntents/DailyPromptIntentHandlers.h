#pragma once
// The two daily-prompt shortcuts. Getting the prompt answers with the text
// of today's prompt (the stored one, else the content service's), or
// failure when there is none. Answering it needs the main application:
// continue-in-app, and the application gets the activity
// "AnswerDailyPromptIntent" and opens an entry for its prompt of the day.

#include "qmintents_export.h"
#include "QMIntents/QMIntentHandling.h"

#include <functional>

class QMPrompt;

class QMINTENTS_TESTING_EXPORT GetDailyPromptIntentHandler : public QMIntentHandlerObject,
                                                             public GetDailyPromptIntentHandling {
public:
    // Asks for today's prompt on the main queue; the answer (null: none)
    // comes there too.
    using PromptFetch = std::function<void(std::function<void(QMPrompt*)> answer)>;

    // The shared prompt manager.
    GetDailyPromptIntentHandler();
    explicit GetDailyPromptIntentHandler(PromptFetch fetch);

    // Returns at once; the response follows when the prompt manager answers.
    void handle(const GetDailyPromptIntent& intent, QMCompletion<GetDailyPromptIntentResponse> completion) override;

    static inline const QString analyticsIdentifier = QStringLiteral("shortcuts_getDailyPromptIntent");

private:
    PromptFetch m_fetch;
};

class QMINTENTS_TESTING_EXPORT AnswerDailyPromptIntentHandler : public QMIntentHandlerObject,
                                                                public AnswerDailyPromptIntentHandling {
public:
    void handle(
        const AnswerDailyPromptIntent& intent, QMCompletion<AnswerDailyPromptIntentResponse> completion) override;

    static inline const QString analyticsIdentifier = QStringLiteral("shortcuts_answerDailyPromptIntent");
};
