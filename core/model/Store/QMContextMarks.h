#pragma once
// Marks kept in a context's user information as Boolean values. Entity code
// reads them: in a context that makes automated changes (sync, key
// management, migrations, matchmaking and other background work), saves
// give entries no new change identifier or modification date and deletions
// leave no tombstones. A random-journal-generation context is skipped by the
// feature-flag update and the search-index maintenance.
//
// Reads and writes run through the context's performAndWait, so they may be
// made from any thread, also from the context's own queue. An absent entry,
// or one that is not a Boolean, reads as false; writing false stores false
// (the entry is never removed).

#include "qmcoremodel_export.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QString>

inline const QString QMMakesAutomatedChangesKey = QStringLiteral("makesAutomatedChanges");
inline const QString QMRandomJournalGenerationContextKey = QStringLiteral("randomJournalGenerationContext");

QMCOREMODEL_EXPORT bool makesAutomatedChanges(platform::ManagedObjectContext& context);
// The same read without the trip through performAndWait, for code already
// running on the context's queue (its objects' own callbacks, once each).
QMCOREMODEL_EXPORT bool makesAutomatedChangesOnItsQueue(platform::ManagedObjectContext& context);
QMCOREMODEL_EXPORT void setMakesAutomatedChanges(platform::ManagedObjectContext& context, bool value);

QMCOREMODEL_EXPORT bool isRandomJournalGenerationContext(platform::ManagedObjectContext& context);
QMCOREMODEL_EXPORT void setIsRandomJournalGenerationContext(platform::ManagedObjectContext& context, bool value);

// The context's own name; empty when none was given. Same threading as the
// marks.
QMCOREMODEL_EXPORT QString contextName(platform::ManagedObjectContext& context);
QMCOREMODEL_EXPORT void setContextName(platform::ManagedObjectContext& context, const QString& name);
