/*
 * Declares, for each intent, an abstract class through which a host asks a handler to settle
 * parameters, confirm and carry out the request. Each call takes the intent by const reference and
 * answers through a completion instead of a return value, so a handler may answer at once or
 * later; only the default choices are returned directly. The signatures promise no lifetime for
 * the intent after the call returns, so a handler that answers later should copy what it needs.
 * The classes hold no state and share no base, so one object can implement several of them.
 */
#pragma once
// The handling protocol of each intent: the handle step, the resolve step
// of every parameter the intent resolves, and the journal and template
// choices. Required operations are pure; optional ones (confirm, defaults,
// plain option lists) have defaults a handler may replace. Completions take
// one result (a list for list parameters).

#include "qmintents_export.h"
#include "QMIntents/QMIntentDefinitions.h"
#include "QMIntents/QMResolutionResult.h"

#include <QList>

#include <functional>
#include <optional>

// What the factory hands out: any handler object.
class QMINTENTS_EXPORT QMIntentHandlerObject {
public:
    // The virtual destructor lets an owner delete a handler through this type and makes it
    // polymorphic. The handling classes below do not derive from it, so reaching one from a
    // pointer to this type takes a dynamic_cast across the handler's bases.
    virtual ~QMIntentHandlerObject() = default;
};

// Taken by value in the signatures below, so a handler can move or capture it and call it after
// its own return. Calling an empty std::function throws std::bad_function_call.
template <typename T> using QMCompletion = std::function<void(T)>;
// A list of options, or an error (none means no error).
template <typename T> using QMOptionsCompletion = std::function<void(QList<T>, std::optional<QString> error)>;

// The object collection of the platform: sections of options; the system
// offers one section without a title.
template <typename T> struct QMObjectCollection {
    // A section without a title has title unset, which is distinct from a title that is set but
    // empty.
    struct Section {
        std::optional<QString> title;
        QList<T> items;
    };
    QList<Section> sections;
    // Joins the sections in their order, drops the titles and keeps duplicates: sections holding
    // {A, B} and {B, C} give A, B, B, C. Without sections the list is empty.
    QList<T> allItems() const
    {
        QList<T> items;
        for (const Section& section : sections)
            items += section.items;
        return items;
    }
};
// The error travels beside the collection, so a receiver has to look at it to tell a failed lookup
// from one that found no options.
template <typename T>
using QMCollectionCompletion = std::function<void(QMObjectCollection<T>, std::optional<QString> error)>;

// Adds an overridable confirm step to a handling class. The default answers before it returns,
// with the code ready and no activity. The response type is made by pasting Response onto the
// intent's name, so ShowDayIntent needs a ShowDayIntentResponse that can be built from a code and
// an optional activity.
#define QM_CONFIRM(Intent)                                                                                             \
    virtual void confirm(const Intent&, QMCompletion<Intent##Response> completion)                                     \
    {                                                                                                                  \
        completion(Intent##Response(QMIntentResponseCode::ready, std::nullopt));                                       \
    }

// Every parameter of this intent has its own resolve step. Images and tags answer with a list of
// results, the others with a single one.
class QMINTENTS_EXPORT CreateEntryIntentHandling {
public:
    virtual ~CreateEntryIntentHandling() = default;
    virtual void handle(const CreateEntryIntent&, QMCompletion<CreateEntryIntentResponse>) = 0;
    virtual void resolveJournal(const CreateEntryIntent&, QMCompletion<QMJournalIntentResolutionResult>) = 0;
    virtual void resolveContent(const CreateEntryIntent&, QMCompletion<QMStringResolutionResult>) = 0;
    // The whole list goes to the completion in one call, not one call per image. The result type
    // belongs to this intent; the append intent has a separate one for its images.
    virtual void resolveImages(const CreateEntryIntent&, QMCompletion<QList<CreateEntryImagesResolutionResult>>) = 0;
    virtual void resolveTags(const CreateEntryIntent&, QMCompletion<QList<QMStringResolutionResult>>) = 0;
    virtual void resolveDate(const CreateEntryIntent&, QMCompletion<QMDateComponentsResolutionResult>) = 0;
    virtual void resolveLocation(const CreateEntryIntent&, QMCompletion<QMPlacemarkResolutionResult>) = 0;
    virtual void resolveShowInApp(const CreateEntryIntent&, QMCompletion<QMBooleanResolutionResult>) = 0;
    // Offers the journals to choose from, while defaultJournal names the one to start with; unless
    // overridden, that is none.
    virtual void provideJournalOptionsCollection(const CreateEntryIntent&, QMCollectionCompletion<QMJournalIntent>) = 0;
    QM_CONFIRM(CreateEntryIntent)
    virtual std::optional<QMJournalIntent> defaultJournal(const CreateEntryIntent&) { return std::nullopt; }
};

// The parameters narrow a search, and the entries found travel back in the response given to the
// handle step's completion.
class QMINTENTS_EXPORT FindEntriesIntentHandling {
public:
    virtual ~FindEntriesIntentHandling() = default;
    virtual void handle(const FindEntriesIntent&, QMCompletion<FindEntriesIntentResponse>) = 0;
    virtual void resolveJournal(const FindEntriesIntent&, QMCompletion<QMJournalIntentResolutionResult>) = 0;
    virtual void resolveDate(const FindEntriesIntent&, QMCompletion<QMDateComponentsResolutionResult>) = 0;
    virtual void resolveTags(const FindEntriesIntent&, QMCompletion<QList<QMStringResolutionResult>>) = 0;
    // The limit has a result type of its own instead of a general integer one. It is optional in
    // the intent, so a handler must tell an unset limit from a limit of 0.
    virtual void resolveEntryLimit(const FindEntriesIntent&, QMCompletion<FindEntriesEntryLimitResolutionResult>) = 0;
    virtual void provideJournalOptionsCollection(const FindEntriesIntent&, QMCollectionCompletion<QMJournalIntent>) = 0;
    QM_CONFIRM(FindEntriesIntent)
    virtual std::optional<QMJournalIntent> defaultJournal(const FindEntriesIntent&) { return std::nullopt; }
};

// This intent names existing entries and has no journal parameter, hence no journal options or
// default here.
class QMINTENTS_EXPORT AppendToEntryIntentHandling {
public:
    virtual ~AppendToEntryIntentHandling() = default;
    virtual void handle(const AppendToEntryIntent&, QMCompletion<AppendToEntryIntentResponse>) = 0;
    // The entries are an optional list, so an unset parameter and an empty list reach the handler
    // as different values.
    virtual void resolveEntries(const AppendToEntryIntent&, QMCompletion<QList<QMEntryIntentResolutionResult>>) = 0;
    virtual void resolveContent(const AppendToEntryIntent&, QMCompletion<QMStringResolutionResult>) = 0;
    virtual void resolveImages(const AppendToEntryIntent&, QMCompletion<QList<AppendToEntryImagesResolutionResult>>)
        = 0;
    virtual void resolveNewParagraph(const AppendToEntryIntent&, QMCompletion<QMBooleanResolutionResult>) = 0;
    QM_CONFIRM(AppendToEntryIntent)
};

class QMINTENTS_EXPORT ShowEntriesIntentHandling {
public:
    virtual ~ShowEntriesIntentHandling() = default;
    virtual void handle(const ShowEntriesIntent&, QMCompletion<ShowEntriesIntentResponse>) = 0;
    virtual void resolveEntries(const ShowEntriesIntent&, QMCompletion<QList<QMEntryIntentResolutionResult>>) = 0;
    QM_CONFIRM(ShowEntriesIntent)
};

// No resolve step exists here although the intent has two parameters: handle must itself cope with
// an unset journal and with any raw value in entryInitialContent.
class QMINTENTS_EXPORT OpenQuillmarkToNewEntryIntentHandling {
public:
    virtual ~OpenQuillmarkToNewEntryIntentHandling() = default;
    virtual void handle(const OpenQuillmarkToNewEntryIntent&, QMCompletion<OpenQuillmarkToNewEntryIntentResponse>) = 0;
    QM_CONFIRM(OpenQuillmarkToNewEntryIntent)
};

// The intent has no parameters, so there is nothing to resolve; the text is returned in the
// response's prompt.
class QMINTENTS_EXPORT GetDailyPromptIntentHandling {
public:
    virtual ~GetDailyPromptIntentHandling() = default;
    virtual void handle(const GetDailyPromptIntent&, QMCompletion<GetDailyPromptIntentResponse>) = 0;
    QM_CONFIRM(GetDailyPromptIntent)
};

// Despite its name the intent carries an optional date, which is why a resolve step is declared.
class QMINTENTS_EXPORT ShowTodayIntentHandling {
public:
    virtual ~ShowTodayIntentHandling() = default;
    virtual void handle(const ShowTodayIntent&, QMCompletion<ShowTodayIntentResponse>) = 0;
    virtual void resolveDate(const ShowTodayIntent&, QMCompletion<QMDateComponentsResolutionResult>) = 0;
    QM_CONFIRM(ShowTodayIntent)
};

class QMINTENTS_EXPORT AnswerDailyPromptIntentHandling {
public:
    virtual ~AnswerDailyPromptIntentHandling() = default;
    virtual void handle(const AnswerDailyPromptIntent&, QMCompletion<AnswerDailyPromptIntentResponse>) = 0;
    QM_CONFIRM(AnswerDailyPromptIntent)
};

// Takes a single entry, so its resolve step answers with one result, where the show and append
// intents answer with a list.
class QMINTENTS_EXPORT EditEntryIntentHandling {
public:
    virtual ~EditEntryIntentHandling() = default;
    virtual void handle(const EditEntryIntent&, QMCompletion<EditEntryIntentResponse>) = 0;
    virtual void resolveEntry(const EditEntryIntent&, QMCompletion<QMEntryIntentResolutionResult>) = 0;
    QM_CONFIRM(EditEntryIntent)
};

// The one handling class with two sets of choices, journals and templates, each with its own
// options call and default.
class QMINTENTS_EXPORT CreateTemplateEntryIntentHandling {
public:
    virtual ~CreateTemplateEntryIntentHandling() = default;
    virtual void handle(const CreateTemplateEntryIntent&, QMCompletion<CreateTemplateEntryIntentResponse>) = 0;
    virtual void resolveJournal(const CreateTemplateEntryIntent&, QMCompletion<QMJournalIntentResolutionResult>) = 0;
    // Resolves the field templateObject, which cannot be called template because that is a C++
    // keyword.
    virtual void resolveTemplate(const CreateTemplateEntryIntent&, QMCompletion<QMTemplateIntentResolutionResult>) = 0;
    virtual void provideJournalOptionsCollection(
        const CreateTemplateEntryIntent&, QMCollectionCompletion<QMJournalIntent>)
        = 0;
    virtual void provideTemplateOptionsCollection(
        const CreateTemplateEntryIntent&, QMCollectionCompletion<QMTemplateIntent>)
        = 0;
    QM_CONFIRM(CreateTemplateEntryIntent)
    virtual std::optional<QMJournalIntent> defaultJournal(const CreateTemplateEntryIntent&) { return std::nullopt; }
    virtual std::optional<QMTemplateIntent> defaultTemplate(const CreateTemplateEntryIntent&) { return std::nullopt; }
};

class QMINTENTS_EXPORT ShowDayIntentHandling {
public:
    virtual ~ShowDayIntentHandling() = default;
    virtual void handle(const ShowDayIntent&, QMCompletion<ShowDayIntentResponse>) = 0;
    virtual void resolveDate(const ShowDayIntent&, QMCompletion<QMDateComponentsResolutionResult>) = 0;
    QM_CONFIRM(ShowDayIntent)
};

// Media is a plain number in the intent, not an optional, so resolveMedia sees an unset parameter
// as 0.
class QMINTENTS_EXPORT RecordIntentHandling {
public:
    virtual ~RecordIntentHandling() = default;
    virtual void handle(const RecordIntent&, QMCompletion<RecordIntentResponse>) = 0;
    virtual void resolveMedia(const RecordIntent&, QMCompletion<MediaTypeResolutionResult>) = 0;
    virtual void resolveJournal(const RecordIntent&, QMCompletion<QMJournalIntentResolutionResult>) = 0;
    virtual void resolveTags(const RecordIntent&, QMCompletion<QList<QMStringResolutionResult>>) = 0;
    virtual void provideJournalOptionsCollection(const RecordIntent&, QMCollectionCompletion<QMJournalIntent>) = 0;
    QM_CONFIRM(RecordIntent)
    virtual std::optional<QMJournalIntent> defaultJournal(const RecordIntent&) { return std::nullopt; }
};

#undef QM_CONFIRM
