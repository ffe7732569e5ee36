// The Boolean marks in a context's user information, such as automated changes, that entity code
// reads.
#include "core/model/Store/QMContextMarks.h"

using platform::ManagedObjectContext;

namespace {

// Only on the context's own queue.
bool markOnQueue(ManagedObjectContext& context, const QString& key)
{
    // A missing key gives an invalid variant, whose type is not Boolean, so it needs no test of
    // its own.
    const QVariant stored = context.userInfo().value(key);
    // The type is compared first because toBool() alone would also accept other values: a stored
    // number 1 converts to true, yet it reads as false here.
    return stored.metaType() == QMetaType::fromType<bool>() && stored.toBool();
}

bool readMark(ManagedObjectContext& context, const QString& key)
{
    bool value = false;
    // The local variable can be captured by reference because performAndWait returns only after
    // the block has run.
    context.performAndWait([&] { value = markOnQueue(context, key); });
    return value;
}

void writeMark(ManagedObjectContext& context, const QString& key, bool value)
{
    // Inserting replaces an earlier value under the same key, so the last write counts.
    context.performAndWait([&] { context.userInfo().insert(key, value); });
}

} // namespace

bool makesAutomatedChanges(ManagedObjectContext& context)
{
    return readMark(context, QMMakesAutomatedChangesKey);
}

bool makesAutomatedChangesOnItsQueue(ManagedObjectContext& context)
{
    // Nothing here switches queues. Called from elsewhere, it could read the user information
    // while the context's own queue is changing it.
    return markOnQueue(context, QMMakesAutomatedChangesKey);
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
    // The name is copied out on the context's queue, so the caller's string is unaffected by a
    // later setContextName.
    context.performAndWait([&] { name = context.name(); });
    return name;
}

void setContextName(ManagedObjectContext& context, const QString& name)
{
    context.performAndWait([&] { context.setName(name); });
}
