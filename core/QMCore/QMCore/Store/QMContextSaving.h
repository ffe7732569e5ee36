#pragma once
// The core's tolerant store conveniences: a failed save or count is logged
// and the caller goes on.

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <functional>

// Saves `context` when it has changes and its coordinator has a store. A
// failed save is logged ("Error saving data: %@") and not reported further.
// An exception thrown during the save is logged and thrown again, except in
// a testing process, where it is logged and swallowed. Call on the
// context's queue.
void saveIfPossible(platform::ManagedObjectContext& context);

// Queues saveIfPossible on the context's queue and returns at once;
// `completion` (optional) runs on that queue once the save is over. Never
// reports a failure: save errors end in the log.
void saveIfPossibleAsync(platform::ManagedObjectContext& context, std::function<void()> completion = {});

// The number of objects `request` matches; 0 after logging ("Error in
// -safeCountForFetchRequest: %@") when counting fails. Call on the
// context's queue.
quint64 safeCountForFetchRequest(platform::ManagedObjectContext& context, const platform::FetchRequest& request);
