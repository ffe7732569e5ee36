// The stored "EntryCommentReaction": its reaction type and fetching one.
#include "core/entities/Sharing/QMEntryCommentReaction.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

using platform::Expression;
using platform::Predicate;

std::optional<UserReactionType> QMEntryCommentReaction::reactionType()
{
    const QString name = reactionName();
    // An absent name and an unknown one both give none; reactionName() itself still tells them
    // apart.
    if (name.isNull())
        return std::nullopt;
    return UserReactionTypeFromRawValue(name);
}

void QMEntryCommentReaction::setReactionType(std::optional<UserReactionType> type)
{
    // None is written as a null string, which reactionType() reads back as none. A type is written
    // as its current raw value, so setting a reaction that was read from an older name replaces
    // that name.
    setReactionName(type ? rawValue(*type) : QString());
}

platform::FetchRequest QMEntryCommentReaction::fetchRequest(const QString& reactionID)
{
    platform::FetchRequest request = _QMEntryCommentReaction::fetchRequest();
    request.predicate = Predicate::andPredicate(
        { Expression::keyPath(QMEntryCommentReactionAttributes::reactionID()).equalTo(reactionID) });
    request.fetchLimit = 1;
    return request;
}

QMEntryCommentReaction* QMEntryCommentReaction::fetchCommentReaction(
    const QString& reactionID, platform::ManagedObjectContext& context)
{
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(fetchRequest(reactionID));
    // A failed fetch is not reported separately from a missing reaction.
    if (!result || result->objects.isEmpty())
        return nullptr;
    return dynamic_cast<QMEntryCommentReaction*>(result->objects.first());
}
