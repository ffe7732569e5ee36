#include "QMIntentsExtension/QMIntentRequestHost.h"

#include "QMIntents/QMIntentArchive.h"

#include <QStringList>

namespace {

// Whether a result lets the request go on; the value to use when it holds one.
template <typename T>
bool usable(const QMResolutionResult<T>& result)
{
    return result.kind == QMResolutionKind::success || result.kind == QMResolutionKind::notRequired;
}

QVariantMap unresolved(const QStringList& names)
{
    QVariantMap response = QMIntentAnswerWithCode(QMIntentResponseCode::failure);
    response.insert(QStringLiteral("unresolvedParameters"), names);
    return response;
}

void runCreateEntry(std::shared_ptr<CreateEntryIntent> intent, std::shared_ptr<QMIntentHandlerObject> object,
                    CreateEntryIntentHandling& handler, const QMIntentAnswer& answer)
{
    QStringList missing;
    // The handlers answer within the call; each step takes the resolved value.
    handler.resolveJournal(*intent, [&](QMJournalIntentResolutionResult r) {
        if (!usable(r))
            missing.append(QStringLiteral("journal"));
        else if (r.value)
            intent->journal = r.value;
    });
    handler.resolveContent(*intent, [&](QMStringResolutionResult r) {
        if (!usable(r))
            missing.append(QStringLiteral("content"));
    });
    handler.resolveImages(*intent, [&](QList<CreateEntryImagesResolutionResult> results) {
        for (const auto& r : results)
            if (!usable(r))
                missing.append(QStringLiteral("images"));
    });
    handler.resolveTags(*intent, [&](QList<QMStringResolutionResult> results) {
        for (const auto& r : results)
            if (!usable(r))
                missing.append(QStringLiteral("tags"));
    });
    handler.resolveDate(*intent, [&](QMDateComponentsResolutionResult r) {
        if (!usable(r))
            missing.append(QStringLiteral("date"));
    });
    handler.resolveLocation(*intent, [&](QMPlacemarkResolutionResult r) {
        if (!usable(r))
            missing.append(QStringLiteral("location"));
    });
    handler.resolveShowInApp(*intent, [&](QMBooleanResolutionResult r) {
        if (!usable(r))
            missing.append(QStringLiteral("showInApp"));
        else if (r.value)
            intent->showInApp = r.value;
    });
    if (!missing.isEmpty()) {
        missing.removeDuplicates();
        answer(unresolved(missing));
        return;
    }
    // The handler and the intent live until the answer came.
    handler.handle(*intent, [intent, object, answer](CreateEntryIntentResponse response) {
        answer(QMArchivedResponse(response));
    });
}

} // namespace

QVariantMap QMIntentAnswerWithCode(QMIntentResponseCode code)
{
    return { { QStringLiteral("code"), static_cast<int>(code) } };
}

void QMRunIntentRequest(std::unique_ptr<QMIntent> intent, std::shared_ptr<QMIntentHandlerObject> handler,
                        QMIntentAnswer answer)
{
    if (auto* createHandler = dynamic_cast<CreateEntryIntentHandling*>(handler.get())) {
        if (auto* create = dynamic_cast<CreateEntryIntent*>(intent.get())) {
            intent.release();
            runCreateEntry(std::shared_ptr<CreateEntryIntent>(create), handler, *createHandler, answer);
            return;
        }
    }
    answer(QMIntentAnswerWithCode(QMIntentResponseCode::failure));
}
