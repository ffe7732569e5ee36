#pragma once
// The signed-in user as seen from a stored object.

#include "core/entities/Users/QMUser.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

// The signed-in user of the object's context; null without either.
inline QMUser* QMCurrentUserOf(platform::ManagedObject& object)
{
    platform::ManagedObjectContext* context = object.managedObjectContext();
    return context ? QMUser::currentUserInContext(*context) : nullptr;
}
