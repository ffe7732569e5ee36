#pragma once
// What the clean-up steps share: the work context each step makes for
// itself and the error of a data model without a store.

#include "core/model/Store/QMManagedObjectContext.h"

#include "platform/foundation/QMError.h"

#include <memory>

class QMStoreStack;

// A new private-queue context of `stack` whose saves never count as the
// user's edits (no undo manager, the store's values win, author "WallE").
std::unique_ptr<QMManagedObjectContext> wallEWorkContext(QMStoreStack& stack);
// QMWallEMissingCoordinatorError.
QMError wallEMissingCoordinator();
