#pragma once
// One journal as the sync service sends and receives it: the element of the
// journal list, the reply of a fetch, the body and reply of creation and
// update, and the journal inside each match of the matching reply.
//
// The journal endpoints code it with the snake-case basalt coders; the
// matching reply is read with the plain basalt decoder (there
// "description_v2" fills legacyJournalDescription and "descriptionV2"
// snakeyJournalDescription; under the snake-case decoder both arrive as
// the latter). Name and description may be in their encrypted form; opening
// them and the vault is the crypto service's work. A shared journal's record
// carries its sharing state beside its own keys; that part is read, never
// written.

#include "qmcoresync_export.h"
#include "core/sync/WebRecords/Journals/QMWebKeyVault.h"
#include "core/sync/WebRecords/Sharing/QMWebSharedJournalInfo.h"

#include <QColor>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>

class QMJournal;

struct QMWebJournalBackingData {
    // "id", required on input.
    std::optional<QString> journalID;
    std::optional<QString> name;
    // "hash": the server's digest of the attributes.
    std::optional<QString> journalHash;
    std::optional<QDateTime> createdAt;
    // "deleted" or "merged" for a journal that is gone.
    std::optional<QString> state;
    // "color".
    std::optional<QString> colorHex;
    bool hideOnThisDay = false;
    bool hideTodayView = false;
    bool hideStreaks = false;
    bool conceal = false;
    // "encryption"; the text "plaintext" reads as absent.
    std::optional<QMWebJournalEncryptionInfo> encryptionInfo;
    std::optional<QSet<QString>> connectedServices;
    // "templateId".
    std::optional<QString> templateID;
    // "sortMethod".
    std::optional<QString> sortMode;
    // "share".
    std::optional<QString> sharePermissions;
    // "ownerId".
    std::optional<QString> ownerID;
    std::optional<QString> cursor;
    bool isShared = false;
    // Read from the journal's own object when isShared; never written.
    std::optional<QMWebSharedJournalInfo> sharingInfo;
    std::optional<QString> ownerPublicKeySignatureByOwner;
    bool shouldRotateKeys = false;
    bool isReadOnly = false;
    bool commentsDisabled = false;
    // "description_v2" and "descriptionV2": written with the same text.
    std::optional<QString> legacyJournalDescription;
    std::optional<QString> snakeyJournalDescription;

    bool operator==(const QMWebJournalBackingData&) const = default;
};

class QMCORESYNC_EXPORT QMWebJournal : public QMWebJournalBackingData {
public:
    using BackingData = QMWebJournalBackingData;
    static constexpr const char* jsonTypeName = "QMWebJournal";

    QMWebJournal() = default;
    // The plaintext record of a local journal (no hash, state, vault, cursor
    // or sharing state).
    explicit QMWebJournal(QMJournal& journal);

    BackingData& data() { return *this; }
    const BackingData& data() const { return *this; }

    // The name, or the empty text without one.
    QString nameText() const { return name.value_or(QString()); }
    // The MD5 of the name's UTF-8 bytes (of the empty text without a name)
    // as 32 lower-case hex digits: what log lines show in place of the
    // name, the same text as the local journal's hashedName.
    QString hashedName() const;
    // The description: snakeyJournalDescription, else the legacy one.
    std::optional<QString> journalDescription() const
    {
        return snakeyJournalDescription ? snakeyJournalDescription : legacyJournalDescription;
    }

    // The colour colorHex spells: its hex digits (anything else dropped) as
    // a number of at most 16 digits, low 24 bits as red, green, blue.
    std::optional<QColor> color() const;
    // A record with a name; the journal pull skips the others.
    bool isValid() const { return name.has_value(); }
    bool isDeleted() const { return state == QStringLiteral("deleted") || state == QStringLiteral("merged"); }
    bool isEncrypted() const { return encryptionInfo.has_value(); }
    // The fingerprint of the vault's first key when that key's update
    // record is signed; later keys are never looked at.
    std::optional<QMWebFingerprint> activeKeyFingerprint() const;

    // Copies the (decrypted) record onto `journal`, writing only what
    // differs. Call on the journal's context queue.
    void applyAttributes(QMJournal& journal) const;

    bool operator==(const QMWebJournal& other) const { return data() == other.data(); }

    void decodeJSON(QMJSONKeyedDecoder& container);
    void encodeJSON(QMJSONKeyedEncoder& container) const;
};

QMCORESYNC_EXPORT size_t qHash(const QMWebJournal& journal, size_t seed = 0);
