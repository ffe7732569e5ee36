// From request to handler: resolving each parameter, stopping on a missing required value, handling
// and archiving the answer.
#include "QMIntentsExtension/QMIntentRequestHost.h"

#include "QMIntents/QMIntentArchive.h"

#include <QStringList>

namespace {

// Whether a result lets the request go on.
template <typename T> bool usable(const QMResolutionResult<T>& result)
{
    return result.kind == QMResolutionKind::success || result.kind == QMResolutionKind::notRequired;
}

// What the resolve steps of one request found: the names of the parameters
// that stop it (a value needed, or refused), and the resolved values put
// into the intent.
struct Resolution {
    QStringList missing;

    template <typename T>
    void one(const char* name, const QMResolutionResult<T>& result, std::optional<T>* parameter = nullptr)
    {
        if (!usable(result))
            missing.append(QString::fromLatin1(name));
        else if (parameter && result.kind == QMResolutionKind::success && result.value)
            *parameter = result.value;
    }

    template <typename T>
    void list(
        const char* name, const QList<QMResolutionResult<T>>& results, std::optional<QList<T>>* parameter = nullptr)
    {
        QList<T> values;
        bool all = true;
        for (const QMResolutionResult<T>& result : results) {
            if (!usable(result)) {
                missing.append(QString::fromLatin1(name));
                all = false;
            } else if (result.kind == QMResolutionKind::success && result.value) {
                values.append(*result.value);
            }
        }
        if (parameter && all && !results.isEmpty())
            *parameter = values;
    }
};

// The handlers answer within the call; each step takes the resolved value.
void resolve(CreateEntryIntent& intent, CreateEntryIntentHandling& handler, Resolution& r)
{
    handler.resolveJournal(
        intent, [&](QMJournalIntentResolutionResult result) { r.one("journal", result, &intent.journal); });
    handler.resolveContent(intent, [&](QMStringResolutionResult result) { r.one("content", result); });
    handler.resolveImages(intent, [&](QList<CreateEntryImagesResolutionResult> results) { r.list("images", results); });
    handler.resolveTags(intent, [&](QList<QMStringResolutionResult> results) { r.list("tags", results); });
    handler.resolveDate(intent, [&](QMDateComponentsResolutionResult result) { r.one("date", result); });
    handler.resolveLocation(intent, [&](QMPlacemarkResolutionResult result) { r.one("location", result); });
    handler.resolveShowInApp(
        intent, [&](QMBooleanResolutionResult result) { r.one("showInApp", result, &intent.showInApp); });
}

void resolve(FindEntriesIntent& intent, FindEntriesIntentHandling& handler, Resolution& r)
{
    handler.resolveJournal(
        intent, [&](QMJournalIntentResolutionResult result) { r.one("journal", result, &intent.journal); });
    handler.resolveDate(intent, [&](QMDateComponentsResolutionResult result) { r.one("date", result, &intent.date); });
    handler.resolveTags(intent, [&](QList<QMStringResolutionResult> results) { r.list("tags", results); });
    handler.resolveEntryLimit(
        intent, [&](FindEntriesEntryLimitResolutionResult result) { r.one("entryLimit", result, &intent.entryLimit); });
}

void resolve(AppendToEntryIntent& intent, AppendToEntryIntentHandling& handler, Resolution& r)
{
    handler.resolveEntries(
        intent, [&](QList<QMEntryIntentResolutionResult> results) { r.list("entries", results, &intent.entries); });
    handler.resolveContent(intent, [&](QMStringResolutionResult result) { r.one("content", result, &intent.content); });
    handler.resolveImages(
        intent, [&](QList<AppendToEntryImagesResolutionResult> results) { r.list("images", results); });
    handler.resolveNewParagraph(
        intent, [&](QMBooleanResolutionResult result) { r.one("newParagraph", result, &intent.newParagraph); });
}

void resolve(ShowEntriesIntent& intent, ShowEntriesIntentHandling& handler, Resolution& r)
{
    handler.resolveEntries(
        intent, [&](QList<QMEntryIntentResolutionResult> results) { r.list("entries", results, &intent.entries); });
}

void resolve(EditEntryIntent& intent, EditEntryIntentHandling& handler, Resolution& r)
{
    handler.resolveEntry(intent, [&](QMEntryIntentResolutionResult result) { r.one("entry", result, &intent.entry); });
}

void resolve(CreateTemplateEntryIntent& intent, CreateTemplateEntryIntentHandling& handler, Resolution& r)
{
    handler.resolveJournal(
        intent, [&](QMJournalIntentResolutionResult result) { r.one("journal", result, &intent.journal); });
    handler.resolveTemplate(
        intent, [&](QMTemplateIntentResolutionResult result) { r.one("template", result, &intent.templateObject); });
}

void resolve(ShowDayIntent& intent, ShowDayIntentHandling& handler, Resolution& r)
{
    handler.resolveDate(intent, [&](QMDateComponentsResolutionResult result) { r.one("date", result, &intent.date); });
}

void resolve(ShowTodayIntent& intent, ShowTodayIntentHandling& handler, Resolution& r)
{
    handler.resolveDate(intent, [&](QMDateComponentsResolutionResult result) { r.one("date", result, &intent.date); });
}

void resolve(RecordIntent& intent, RecordIntentHandling& handler, Resolution& r)
{
    handler.resolveMedia(intent, [&](MediaTypeResolutionResult result) {
        r.one("media", result);
        if (result.kind == QMResolutionKind::success && result.value)
            intent.media = static_cast<qint64>(*result.value);
    });
    handler.resolveJournal(
        intent, [&](QMJournalIntentResolutionResult result) { r.one("journal", result, &intent.journal); });
    handler.resolveTags(intent, [&](QList<QMStringResolutionResult> results) { r.list("tags", results); });
}

// The intents without parameters to resolve.
void resolve(OpenQuillmarkToNewEntryIntent&, OpenQuillmarkToNewEntryIntentHandling&, Resolution&) { }
void resolve(GetDailyPromptIntent&, GetDailyPromptIntentHandling&, Resolution&) { }
void resolve(AnswerDailyPromptIntent&, AnswerDailyPromptIntentHandling&, Resolution&) { }

// Resolves and handles the request when the intent is an `Intent` and the
// handler speaks its protocol; false otherwise (nothing is answered then).
template <typename Intent, typename Handling>
bool run(std::unique_ptr<QMIntent>& intent, const std::shared_ptr<QMIntentHandlerObject>& handler,
    const QMIntentAnswer& answer)
{
    auto* handling = dynamic_cast<Handling*>(handler.get());
    if (!handling || !dynamic_cast<Intent*>(intent.get()))
        return false;
    std::shared_ptr<Intent> owned(static_cast<Intent*>(intent.release()));
    Resolution resolution;
    // A value of the wrong form is refused as given, never read as absent:
    // a date that is no date would become now, "no" would become yes.
    if (owned->malformedParameters.isEmpty())
        resolve(*owned, *handling, resolution);
    else
        resolution.missing = owned->malformedParameters;
    if (!resolution.missing.isEmpty()) {
        resolution.missing.removeDuplicates();
        QVariantMap response = QMIntentAnswerWithCode(QMIntentResponseCode::failure);
        response.insert(QStringLiteral("unresolvedParameters"), resolution.missing);
        answer(response);
        return true;
    }
    // The handler and the intent live until the answer came.
    handling->handle(*owned, [owned, handler, answer](const auto& response) { answer(QMArchivedResponse(response)); });
    return true;
}

} // namespace

QVariantMap QMIntentAnswerWithCode(QMIntentResponseCode code)
{
    return { { QStringLiteral("code"), static_cast<int>(code) } };
}

void QMRunIntentRequest(
    std::unique_ptr<QMIntent> intent, std::shared_ptr<QMIntentHandlerObject> handler, QMIntentAnswer answer)
{
    const bool handled = run<CreateEntryIntent, CreateEntryIntentHandling>(intent, handler, answer)
        || run<FindEntriesIntent, FindEntriesIntentHandling>(intent, handler, answer)
        || run<AppendToEntryIntent, AppendToEntryIntentHandling>(intent, handler, answer)
        || run<ShowEntriesIntent, ShowEntriesIntentHandling>(intent, handler, answer)
        || run<OpenQuillmarkToNewEntryIntent, OpenQuillmarkToNewEntryIntentHandling>(intent, handler, answer)
        || run<GetDailyPromptIntent, GetDailyPromptIntentHandling>(intent, handler, answer)
        || run<ShowTodayIntent, ShowTodayIntentHandling>(intent, handler, answer)
        || run<AnswerDailyPromptIntent, AnswerDailyPromptIntentHandling>(intent, handler, answer)
        || run<EditEntryIntent, EditEntryIntentHandling>(intent, handler, answer)
        || run<CreateTemplateEntryIntent, CreateTemplateEntryIntentHandling>(intent, handler, answer)
        || run<ShowDayIntent, ShowDayIntentHandling>(intent, handler, answer)
        || run<RecordIntent, RecordIntentHandling>(intent, handler, answer);
    if (!handled)
        answer(QMIntentAnswerWithCode(QMIntentResponseCode::failure));
}
