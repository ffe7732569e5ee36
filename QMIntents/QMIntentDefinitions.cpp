// The class names of the twelve shortcut intents.
#include "QMIntents/QMIntentDefinitions.h"

const QStringList& QMIntentClassNames()
{
    // Built once, on the first call, with initialisation that C++ makes thread-safe; later calls
    // return the same list, so the reference stays valid until static destruction. Each name comes
    // from its class, which keeps list and class in step.
    static const QStringList names {
        CreateEntryIntent::staticClassName(),
        CreateTemplateEntryIntent::staticClassName(),
        FindEntriesIntent::staticClassName(),
        AppendToEntryIntent::staticClassName(),
        ShowEntriesIntent::staticClassName(),
        EditEntryIntent::staticClassName(),
        OpenQuillmarkToNewEntryIntent::staticClassName(),
        GetDailyPromptIntent::staticClassName(),
        ShowTodayIntent::staticClassName(),
        ShowDayIntent::staticClassName(),
        RecordIntent::staticClassName(),
        AnswerDailyPromptIntent::staticClassName(),
    };
    return names;
}
