// The choices a shortcut editor offers for an intent parameter: journals ("Any" first) or the
// user's templates.
#include "QMIntentsExtension/QMIntentOptions.h"

namespace {

const QString kJournal = QStringLiteral("journal");
const QString kTemplate = QStringLiteral("template");

template <typename T> QMCollectionCompletion<T> collected(const std::function<void(QMIntentOptionsAnswer)>& answer)
{
    return [answer](QMObjectCollection<T> collection, std::optional<QString> error) {
        QVariantList options;
        for (const T& item : collection.allItems())
            options << item.archived();
        answer({ std::move(options), std::move(error) });
    };
}

// The journal choices of a handler of intent class `Intent`, when the
// intent and the handler are of that class.
template <typename Intent, typename Handling>
bool provideJournals(
    const QMIntent& intent, QMIntentHandlerObject* handler, const std::function<void(QMIntentOptionsAnswer)>& answer)
{
    const auto* typed = dynamic_cast<const Intent*>(&intent);
    auto* handling = dynamic_cast<Handling*>(handler);
    if (!typed || !handling)
        return false;
    handling->provideJournalOptionsCollection(*typed, collected<QMJournalIntent>(answer));
    return true;
}

} // namespace

QStringList QMIntentParametersWithOptions(const QString& intentClass)
{
    if (intentClass == QLatin1String("CreateTemplateEntryIntent"))
        return { kJournal, kTemplate };
    if (intentClass == QLatin1String("CreateEntryIntent") || intentClass == QLatin1String("FindEntriesIntent")
        || intentClass == QLatin1String("RecordIntent"))
        return { kJournal };
    return {};
}

void QMProvideIntentOptions(const QMIntent& intent, const QString& parameter,
    const std::shared_ptr<QMIntentHandlerObject>& handler, const std::function<void(QMIntentOptionsAnswer)>& answer)
{
    QMIntentHandlerObject* object = handler.get();
    if (object && parameter == kJournal) {
        if (provideJournals<CreateEntryIntent, CreateEntryIntentHandling>(intent, object, answer)
            || provideJournals<FindEntriesIntent, FindEntriesIntentHandling>(intent, object, answer)
            || provideJournals<RecordIntent, RecordIntentHandling>(intent, object, answer)
            || provideJournals<CreateTemplateEntryIntent, CreateTemplateEntryIntentHandling>(intent, object, answer))
            return;
    }
    if (object && parameter == kTemplate) {
        const auto* typed = dynamic_cast<const CreateTemplateEntryIntent*>(&intent);
        auto* handling = dynamic_cast<CreateTemplateEntryIntentHandling*>(object);
        if (typed && handling) {
            handling->provideTemplateOptionsCollection(*typed, collected<QMTemplateIntent>(answer));
            return;
        }
    }
    answer({});
}
