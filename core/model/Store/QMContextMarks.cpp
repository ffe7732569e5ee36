// The Boolean marks in a context's user information, such as automated changes, that entity code
// reads.
#include "core/model/Store/QMContextMarks.h"

using platform::ManagedObjectContext;

namespace {

bool readMark(ManagedObjectContext& context, const QString& key)
{
    bool value = false;
    context.performAndWait([&] {
        const QVariant stored = context.userInfo().value(key);
        value = stored.metaType() == QMetaType::fromType<bool>() && stored.toBool();
    });
    return value;
}

void writeMark(ManagedObjectContext& context, const QString& key, bool value)
{
    context.performAndWait([&] { context.userInfo().insert(key, value); });
}

} // namespace

bool makesAutomatedChanges(ManagedObjectContext& context)
{
    return readMark(context, QMMakesAutomatedChangesKey);
}

void setMakesAutomatedChanges(ManagedObjectContext& context, bool value)
{
    writeMark(context, QMMakesAutomatedChangesKey, value);
}

bool isRandomJournalGenerationContext(ManagedObjectContext& context)
{
    return readMark(context, QMRandomJournalGenerationContextKey);
}

void setIsRandomJournalGenerationContext(ManagedObjectContext& context, bool value)
{
    writeMark(context, QMRandomJournalGenerationContextKey, value);
}

QString contextName(ManagedObjectContext& context)
{
    QString name;
    context.performAndWait([&] { name = context.name(); });
    return name;
}

void setContextName(ManagedObjectContext& context, const QString& name)
{
    context.performAndWait([&] { context.setName(name); });
}
