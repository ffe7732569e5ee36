// Per-journal derived values: type, sort mode, ownership, unread entries,
// hashed and coloured name, and the owner's key signature.

#include "core/entities/Journals/QMJournal.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/foundation/Support/QMMD5.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/entities/Users/QMUser.h"

#include "platform/text/TextValues.h"

namespace {

using platform::Expression;

} // namespace

// Translates a journal's stored values into typed ones and back, and answers questions about
// ownership, server presence and unread entries. The lookups run inside performAndWait, so the
// caller blocks until the context's queue has answered. The typed values feed the other answers:
// isShared() gates the unread count, and sortModeValue() picks the cell image. Setters change only
// the object in memory and leave saving to the caller.
QMJournalType QMJournal::journalType()
{
    return QMJournalTypeFromStoredValue(typeValue());
}

void QMJournal::setJournalType(QMJournalType type)
{
    setTypeValue(qint16(rawValue(type)));
}

bool QMJournal::isShared()
{
    return journalType() == QMJournalType::shared;
}

JournalSortMode QMJournal::sortModeValue()
{
    return JournalSortModeFromStoredText(sortMode());
}

void QMJournal::setSortModeValue(JournalSortMode mode)
{
    setSortMode(JournalSortModeStoredText(mode));
}

// Checks a raw number before it reaches the typed setter; an unknown one is logged and the stored
// mode stays.
void QMJournal::setSortModeValue(int rawValue)
{
    const std::optional<JournalSortMode> mode = JournalSortModeFromRawValue(rawValue);
    if (!mode) {
        QMLogWarn("Ignoring unknown journal sort mode %@", QString::number(rawValue));
        return;
    }
    setSortModeValue(*mode);
}

QMJournalCellImageType QMJournal::journalCellImageType()
{
    return sortModeValue() == JournalSortMode::editDate ? QMJournalCellImageType::sortByEditDate
                                                        : QMJournalCellImageType::none;
}

// Answers true unless a signed-in user proves otherwise: no owner, no context or no user all count
// as owned. createJournalTombstone() is stricter and takes a missing user as not the owner.
bool QMJournal::isOwnedByCurrentUser()
{
    const QString owner = ownerID();
    if (owner.isNull())
        return true;
    platform::ManagedObjectContext* context = managedObjectContext();
    // Declared outside the branch so that the stack outlives the use of its main context below.
    std::shared_ptr<QMStoreStack> stack;
    if (!context) {
        stack = QMStoreStack::shared();
        if (stack)
            context = &stack->mainContext();
    }
    if (!context)
        return true;
    bool owned = true;
    context->performAndWait([&] {
        QMUser* user = QMUser::currentUserInContext(*context);
        if (!user)
            return;
        const QString userID = user->userID();
        // QString treats a null and an empty text as equal, so without the null check an empty
        // owner would match a user who has no ID.
        owned = !userID.isNull() && owner == userID;
    });
    return owned;
}

bool QMJournal::journalIsKnownOnServer(platform::ManagedObjectContext& context)
{
    const QString journalID = syncJournalID();
    if (journalID.isNull())
        return false;
    bool known = false;
    context.performAndWait([&] { known = QMRemoteJournal::journalWithID(journalID, context, false) != nullptr; });
    return known;
}

bool QMJournal::hasUnreadEntries()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    // A journal that is not shared answers false without a fetch, whatever markers its entries
    // carry.
    if (!context || !isShared())
        return false;
    platform::FetchRequest request = QMEntry::fetchRequest();
    request.predicate = Expression::keyPath(QMEntryRelationships::journal()).equalTo(objectID())
        && Expression::keyPath(QMEntryAttributes::unreadMarkerID()).notEqualTo(nullptr);
    quint64 count = 0;
    context->performAndWait([&] { count = safeCountForFetchRequest(*context, request); });
    return count > 0;
}

QString QMJournal::hashedName()
{
    // Hashing the UTF-8 bytes ties the result to the text alone, independent of the system's
    // encoding.
    return qm_MD5(name().toUtf8());
}

platform::AttributedString QMJournal::journalNameInJournalColor()
{
    QString text = name();
    // A null name becomes an empty text, so the coloured string is built from a non-null one.
    if (text.isNull())
        text = QStringLiteral("");
    return platform::AttributedString(
        text, { { platform::AttributeName::foregroundColor, QVariant::fromValue(color()) } });
}
