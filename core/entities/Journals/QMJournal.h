#pragma once
// A stored "Journal" record: the container of entries, with the default and
// Trash journals, the journal list order, colours, name rules, lookups,
// counts and the save-time bookkeeping the journal sync relies on.
//
// Every operation runs on the queue of the context it is given or that holds
// the journal. Lookups log a failed fetch and answer the empty value (null,
// an empty list, 0); only operations returning QMResult/QMStatus hand an
// error to the caller.

#include "qmcoreentities_export.h"
#include "_QMJournal.h"

#include "core/entities/Journals/QMErrorDomain.h"
#include "core/entities/Journals/QMJournalType.h"
#include "core/entities/Journals/JournalSortMode.h"

#include "platform/foundation/QMError.h"
#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/text/AttributedString.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <QByteArray>

#include <functional>
#include <optional>

class QMEntry;

// Context user-information keys of the per-context journal caches. A cached
// journal is trusted only while it still belongs to a context.
inline const QString QMJournalDefaultCacheKey = QStringLiteral("QMJournalDefaultCacheKey");
inline const QString QMJournalTrashCacheKey = QStringLiteral("QMJournalTrashCacheKey");

// User information of QMJournalAuxiliaryUUIDTakenError: the object ID
// (platform::ManagedObjectID) of the journal that asked for the value.
inline const QString QMJournalAuxErrorKey = QStringLiteral("QMJournalAuxErrorKey");

// entryBasedUUIDForAuxiliarySync fails with QMJournalNoEntriesForAuxiliaryUUIDError,
// assignUUIDForAuxiliarySync with QMJournalAuxiliaryUUIDTakenError.
using QMJournalErrorCode = QMErrorCode;

class QMCOREENTITIES_EXPORT QMJournal : public _QMJournal {
public:
    // ---- Names and construction ----

    // "Journal" and "Trash", localised. The Trash journal is shown under
    // trashJournalName; its stored name is a UUID string.
    static QString defaultJournalName();
    static QString trashJournalName();
    // "entryDate": the sortMode every new journal gets ("editDate" is the
    // other stored value).
    static QString defaultSortModeString();

    // The first visible journal in list order (hidden journals, the Trash
    // journal and encryption placeholders never qualify), created, encrypted
    // and saved in a private context of the same coordinator when there is
    // none. Cached in the context's user information. Null only when a new
    // default journal had to be made and its save failed (logged): an
    // unsaved journal is never handed out.
    static QMJournal* defaultJournalInContext(platform::ManagedObjectContext& context);
    // The first journal flagged isTrashJournal, created (hidden, local-only,
    // encrypted, left out of streaks and the today view) and saved like the
    // default journal when there is none. Null only when that save failed.
    static QMJournal* trashJournalInContext(platform::ManagedObjectContext& context);

    // A NEW journal named `name` at the end of the journal list; never looks
    // for an existing one. Not saved.
    static QMJournal* journalWithName(const QString& name, platform::ManagedObjectContext& context);
    // A new journal under `baseName`, or "<base> 2", "<base> 3", … (the first
    // name no journal has). Not saved.
    static QMJournal* insertJournalWithBaseName(const QString& baseName, platform::ManagedObjectContext& context);
    // The journal with the lowest sortOrder; null for an empty list.
    static QMJournal* preferredJournalAmongJournals(const QList<QMJournal*>& journals);

    // ---- Lists and lookups ----

    // "Journal" with `predicate`, ordered by sortOrder, then name.
    static platform::FetchRequest fetchRequestWithPredicate(const std::optional<platform::Predicate>& predicate);
    static QList<QMJournal*> allJournalsInContext(platform::ManagedObjectContext& context);
    // allJournalsInContext without the local-only journals.
    static QList<QMJournal*> allJournalsThatShouldSyncInContext(platform::ManagedObjectContext& context);
    // Synced journals with local setting changes to upload, plus every
    // journal whose keys are to be rotated; list order.
    static QList<QMJournal*> allUpdatedJournalsThatShouldSyncInContext(platform::ManagedObjectContext& context);
    // Both arguments are required (a missing one is reported as an invalid
    // parameter and answers null).
    static QMJournal* journalWithSyncJournalID(const QString& syncJournalID, platform::ManagedObjectContext* context);
    static QMJournal* journalWithAuxiliarySyncUUID(const QString& uuid, platform::ManagedObjectContext* context);
    // The first journal in list order named exactly `name`.
    static QMJournal* existingJournalWithName(const QString& name, platform::ManagedObjectContext& context);
    static QMJournal* existingTrashJournalInContext(platform::ManagedObjectContext& context);
    // The journal with that object URI; null for an empty or foreign URI, a
    // missing row or a deleted object.
    static QMJournal* existingJournalWithURL(const QUrl& uri, platform::ManagedObjectContext& context);
    // Every journal with exactly that name and colorHex, list order.
    static QMResult<QList<QMJournal*>> journalsWithName(
        const QString& name, qint32 color, platform::ManagedObjectContext& context);
    // Deletes every hidden journal, the Trash journal included. The caller
    // saves.
    static void removeAllHiddenJournalsInContext(platform::ManagedObjectContext& context);

    // ---- Predicates ----

    static platform::Predicate predicateForJournalsWithName(const QString& name);
    // Case-sensitive.
    static platform::Predicate predicateForJournalsWithNamePrefix(const QString& prefix);
    static platform::Predicate predicateForJournalsOfEntries(const QList<QMEntry*>& entries);
    static platform::Predicate predicateForVisibleJournals();
    static platform::Predicate predicateForHiddenJournals();
    static platform::Predicate predicateForAllEncryptedJournals();

    // ---- Validation and limits ----

    // 1 to 140 UTF-16 code units; a null string is invalid.
    static bool validateJournalName(const QString& name);
    // At most 340 UTF-16 code units; a null string is valid.
    static bool validateJournalDescription(const QString& description);
    static int maxJournalCount();
    // Whether fewer than maxJournalCount synced journals exist.
    static bool journalCreationAllowedInContext(platform::ManagedObjectContext& context);

    // ---- Colour ----

    // The 18 palette colours journals are coloured with, in a fixed order;
    // built once per process.
    static const QList<QColor>& colorOptions();
    // Built from colorHex and cached until colorHex changes elsewhere.
    QColor color();
    void setColor(const QColor& value) override;
    // Also drops a cached colour object that no longer matches.
    void setColorHex(std::optional<qint32> value) override;
    // One of colorOptions, drawn uniformly.
    void assignRandomColor();
    static QSet<QString> keyPathsForValuesAffectingColor();

    // ---- Counts (0 / false without a context or when counting fails) ----

    quint64 entryCount();
    bool hasEntries();
    quint64 attachmentCount();

    // ---- Sync bookkeeping and identity ----

    // Whether a save must stamp dirtyModificationDate: a synced setting
    // changed in a context that does not make automated changes, and the
    // stamp itself is not among the changes.
    bool needsDirtyModificationDateUpdate();
    // Writes a JournalTombstone for an uploaded, visible journal of the
    // current user (or without owner) that is in the store and has none yet;
    // nothing in a context that makes automated changes or while tombstones
    // are disabled.
    void createJournalTombstone();
    // Removes the stored key files of an uploaded journal, through the
    // remover the key management installs as its library loads.
    void removeCryptoKeyIfNeeded();
    using KeyRemover = std::function<void(const QString& journalID)>;
    static void installKeyRemover(KeyRemover remover);
    // Gives every entry a new identifier, writes the journal's tombstone and
    // forgets syncJournalID, so the sync uploads it as a new journal.
    void markForDeletionAndRecreationOnServer();
    // Removes QMJournalDefaultCacheKey from the journal's own context.
    void clearDefaultJournalCache();

    // SHA-1 (40 lower-case hex digits) of "<name>-<colorHex>".
    QMResult<QString> bestDeterministicUUIDForAuxiliarySync();
    // SHA-1 of "journal-<uuid of oldestEntry>"; QMJournalNoEntriesForAuxiliaryUUIDError
    // without entries.
    QMResult<QString> entryBasedUUIDForAuxiliarySync();
    // Stores the deterministic value unless another journal holds it
    // (QMJournalAuxiliaryUUIDTakenError).
    QMStatus assignUUIDForAuxiliarySync();
    QMStatus assignEntryBasedUUIDForAuxiliarySync();
    // assignUUIDForAuxiliarySync for every journal without an identifier or
    // without entries, stopping at the first failure; saves when all
    // succeeded and the context has changes.
    static QMStatus ensureAuxiliaryUUIDsInContext(platform::ManagedObjectContext& context);
    // uuidForAuxiliarySync.
    QString globalIdentifier();
    // The journal's own entry with the earliest creationDate; null when it
    // has none. An error only when the fetch failed.
    QMResult<QMEntry*> oldestEntry();

    // ---- Journal queries and order ----
    // Every list is sorted by sortOrder, then name. A failed fetch is logged
    // ("Error fetching journals: %@") and answers an empty list; a failed
    // count answers 0. Call on the context's queue.

    // type == 0 / type == 1 (the stored value: a type of 2 matches neither).
    static platform::Predicate predicateForPersonalJournals();
    static platform::Predicate predicateForSharedJournals();
    // readOnly == NO.
    static platform::Predicate predicateForNotReadOnlyJournals();
    // predicateForVisibleJournals AND type == 0.
    static platform::Predicate predicateForVisiblePersonalJournals();
    // predicateForVisibleJournals AND readOnly == NO.
    static platform::Predicate predicateForVisibleNotReadOnlyJournals();

    // Visible journals (personal and shared), list order.
    static platform::FetchRequest fetchRequestForVisibleJournals();
    static QList<QMJournal*> allVisibleJournals(platform::ManagedObjectContext& context);
    static QList<QMJournal*> allVisibleJournalsInContext(platform::ManagedObjectContext& context);
    // With the flag set, only the visible journals that are not read-only.
    static QList<QMJournal*> allVisibleJournals(
        platform::ManagedObjectContext& context, bool excludingReadOnlyJournals);
    static QList<QMJournal*> allVisibleJournalsIn(
        platform::ManagedObjectContext& context, bool excludingReadOnlyJournals);
    static QList<QMJournal*> allVisiblePersonalJournals(platform::ManagedObjectContext& context);
    static QList<QMJournal*> allVisiblePersonalJournalsInContext(platform::ManagedObjectContext& context);
    static quint64 countOfVisibleJournals(platform::ManagedObjectContext& context);
    static quint64 countOfVisibleJournalsInContext(platform::ManagedObjectContext& context);
    // allJournalsInContext (hidden journals included) restricted to isShared.
    static QList<QMJournal*> allSharedJournals(platform::ManagedObjectContext& context);
    // Journals whose stored type is 1, hidden ones included.
    static quint64 numberOfSharedJournals(platform::ManagedObjectContext& context);

    // The journal with syncJournalID `syncID`, else the first journal in
    // list order named exactly `name` (hidden ones included), else null. A
    // null QString means "not given".
    static QMJournal* journal(const QString& syncID, const QString& name, platform::ManagedObjectContext& context);
    static QMJournal* journalWithSyncID(
        const QString& syncID, const QString& name, platform::ManagedObjectContext& context);
    // The journal the shared setting preferredPromptJournal names (as a sync
    // identifier, else as a name); null when none or when it is hidden.
    static QMJournal* preferredPromptJournal(platform::ManagedObjectContext& context);

    // Makes `journals` the new relative order: the journals that should sync
    // and are not listed keep their former positions, and every journal of
    // the merged list gets its position (from 0) as sortOrder through
    // setSortOrder. Uses the context of the first journal; nothing for an
    // empty list or a journal without context. Not saved.
    static void updateJournalOrder(const QList<QMJournal*>& journals);
    static void updateJournalOrderWith(const QList<QMJournal*>& journals);

    // Reads the stored type (1 shared, anything else personal); writes the
    // case's raw value.
    QMJournalType journalType();
    void setJournalType(QMJournalType type);
    bool isShared();
    // sortMode read as JournalSortMode (only "editDate" is editDate);
    // writing stores the mode's text.
    JournalSortMode sortModeValue();
    void setSortModeValue(JournalSortMode mode);
    // Keyword-style form: only 0 and 1 are stored; any other value is
    // logged and ignored.
    void setSortModeValue(int rawValue);
    QMJournalCellImageType journalCellImageType();

    // True without ownerID, or when no user is signed in (in the journal's
    // context, else the shared data model's main context); false for a user
    // without userID; else ownerID == userID.
    bool isOwnedByCurrentUser();
    // A remote-journal record for syncJournalID exists in `context`; false
    // without syncJournalID. Never inserts a record.
    bool journalIsKnownOnServer(platform::ManagedObjectContext& context);
    // A shared journal in a context with at least one entry carrying an
    // unreadMarkerID.
    bool hasUnreadEntries();
    // MD5 of the UTF-8 name (empty text without a name), 32 lower-case hex
    // digits.
    QString hashedName();
    // The name (empty without one) with the journal's colour as its only
    // attribute, the foreground colour.
    platform::AttributedString journalNameInJournalColor();
    // For a journal owned by the current user with an ownerID: the RSA
    // PKCS#1 v1.5 SHA-256 signature of the owner key pair's public key PEM,
    // made with its private key. Null when not owned, no owner, no key pair,
    // no PEM or no signer; empty data when signing failed (logged).
    std::optional<QByteArray> ownerKeyRSASignature();
    // Runs the journal sync when a sync engine exists, then refreshes this
    // journal in its context (merging pending changes) on that context's
    // queue, waiting for it; then calls `completion` (may be empty) on the
    // thread the sync finished on.
    void syncNow(std::function<void()> completion = {});

    // Whether a shared journal with a syncJournalID has dirty entries or
    // entry tombstones to upload; on the shared data model's main context
    // (false without one). Call on the main thread.
    static bool hasPendingUploadsToSharedJournals();
    // Queues on the shared main context's queue: deletes every shared
    // journal, saves (saveIfPossible), then queues `completion` on the main
    // queue. Without a data model the completion runs at once on the
    // caller's thread. Any thread.
    static void removeSharedJournals(std::function<void()> completion = {});

    // ---- end of journal queries and order ----

    // ---- Overridden callbacks and setters ----

    void awakeFromInsert() override;
    void awakeFromSnapshotEvents(unsigned events) override;
    void prepareForDeletion() override;
    void willSave() override;
    void setName(const QString& value) override;
    void setHidden(std::optional<bool> value) override;
    void setSortOrder(std::optional<qint32> value) override;
    QSet<QString> keyPathsForValuesAffectingValueForKey(const QString& key) const override;

    // Gives a new journal its place at the end of the list (count of all
    // journals minus one) unless it already has a non-zero sortOrder.
    void configureInitialSortOrder();
    // The 11 attributes whose local change makes a journal dirty for upload.
    static const QSet<QString>& syncedSettingKeys();
};
