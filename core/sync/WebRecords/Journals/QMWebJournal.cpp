// The journal record: its colour, active key fingerprint, hashed name and JSON coding.
#include "core/sync/WebRecords/Journals/QMWebJournal.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/sync/WebRecords/QMJSONDiscardingDecode.h"
#include "core/foundation/Support/QMMD5.h"

namespace {

// Booleans where missing or null mean false.
void decodeFlag(const QMJSONKeyedDecoder& container, const QMJSONKey& key, bool& flag)
{
    // Going through an optional lets missing or null overwrite an earlier true with false. If
    // decoding fails, the flag keeps its value.
    std::optional<bool> value;
    if (container.decode(key, value))
        flag = value.value_or(false);
}

// Leaves info empty for a missing or null member and for the text "plaintext"; otherwise the
// member must decode as encryption info.
void decodeEncryption(const QMJSONKeyedDecoder& container, std::optional<QMWebJournalEncryptionInfo>& info)
{
    // Cleared first so that decoding into a used record cannot keep its former vault.
    info.reset();
    if (container.failed() || container.isNullOrMissing("encryption"))
        return;
    // The kind is looked at first, so an object is never tried as text.
    const QMJSONValueDecoder member = container.valueDecoder("encryption");
    if (member.kind() == QMJSONValueKind::string) {
        std::optional<QString> text;
        if (container.decode("encryption", text) && text == QStringLiteral("plaintext"))
            return;
    }
    // Any other text fails here as a type mismatch.
    container.decode("encryption", info);
}

} // namespace

std::optional<QColor> QMWebJournal::color() const
{
    if (!colorHex)
        return std::nullopt;
    // Filtering drops a leading "#", so "#FF8800" becomes FF8800. It also means ordinary words can
    // yield a colour: "red" leaves "ed", which reads as 0x0000ED.
    QString digits;
    for (const QChar character : *colorHex) {
        if ((character >= u'0' && character <= u'9') || (character >= u'a' && character <= u'f')
            || (character >= u'A' && character <= u'F'))
            digits.append(character);
    }
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    const quint64 value = digits.toULongLong(&ok, 16);
    // Fails when the digits spell a number beyond 64 bits.
    if (!ok)
        return std::nullopt;
    // Keeps the low 32 bits, so the digits 1122334455 pass on 0x22334455.
    return RGBHex(static_cast<uint32_t>(value & 0xffffffffu));
}

std::optional<QMWebFingerprint> QMWebJournal::activeKeyFingerprint() const
{
    // Each level is optional, so an encrypted journal can still have no active fingerprint;
    // updateWithWebJournal then stores a null string.
    if (!encryptionInfo || !encryptionInfo->vault || !encryptionInfo->vault->keys
        || encryptionInfo->vault->keys->isEmpty())
        return std::nullopt;
    const QMWebJournalKey& first = encryptionInfo->vault->keys->first();
    // Asks only whether a signature is present; it is not verified here.
    if (!first.updateRecord || !first.updateRecord->signature)
        return std::nullopt;
    return first.fingerprint;
}

// Fills the record field by field. The order matters in one place: isShared must be known before
// the sharing state is read.
void QMWebJournal::decodeJSON(QMJSONKeyedDecoder& container)
{
    // Decoded into a plain string because the identifier is required, and assigned only on
    // success, so a failure leaves journalID as it was.
    QString identifier;
    if (container.decode("id", identifier))
        journalID = identifier;
    container.decode("color", colorHex);
    container.decode("hash", journalHash);
    container.decode("description_v2", legacyJournalDescription);
    container.decode("descriptionV2", snakeyJournalDescription);
    container.decode("name", name);
    container.decode("createdAt", createdAt);
    container.decode("state", state);
    decodeFlag(container, "hideOnThisDay", hideOnThisDay);
    decodeFlag(container, "hideTodayView", hideTodayView);
    decodeFlag(container, "hideStreaks", hideStreaks);
    decodeFlag(container, "conceal", conceal);
    container.decode("connectedServices", connectedServices);
    container.decode("templateId", templateID);
    container.decode("sortMethod", sortMode);
    container.decode("share", sharePermissions);
    container.decode("ownerId", ownerID);
    container.decode("cursor", cursor);
    decodeFlag(container, "commentsDisabled", commentsDisabled);
    decodeFlag(container, "isShared", isShared);
    // The sharing keys lie beside the journal's own, so the same object is decoded a second time
    // as another type. A journal that is not shared ends with no sharing state, even if it held
    // some before.
    sharingInfo.reset();
    if (isShared && !container.failed()) {
        // Filled in a local first, so a failed decode leaves sharingInfo empty, not half set.
        QMWebSharedJournalInfo info;
        if (container.decoder().decode(info))
            sharingInfo = std::move(info);
    }
    decodeEncryption(container, encryptionInfo);
    // An unreadable signature is dropped without failing the rest of the journal.
    QMJSONDecodeDiscardingFailure(container, "ownerPublicKeySignatureByOwner", ownerPublicKeySignatureByOwner);
    decodeFlag(container, "shouldRotateKeys", shouldRotateKeys);
    decodeFlag(container, "isReadOnly", isReadOnly);
}

// Flags are plain booleans, so one that was missing on input is handed to the encoder as false.
// The sharing state is left out.
void QMWebJournal::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("id", journalID);
    container.encode("color", colorHex);
    container.encode("hash", journalHash);
    // A journal received with "plaintext" holds no encryption info, so that text is not written
    // back.
    container.encode("encryption", encryptionInfo);
    container.encode("description_v2", legacyJournalDescription);
    container.encode("descriptionV2", snakeyJournalDescription);
    container.encode("name", name);
    container.encode("createdAt", createdAt);
    container.encode("state", state);
    container.encode("hideOnThisDay", hideOnThisDay);
    container.encode("hideTodayView", hideTodayView);
    container.encode("hideStreaks", hideStreaks);
    container.encode("conceal", conceal);
    container.encode("connectedServices", connectedServices);
    container.encode("templateId", templateID);
    container.encode("sortMethod", sortMode);
    container.encode("share", sharePermissions);
    container.encode("ownerId", ownerID);
    container.encode("cursor", cursor);
    container.encode("isShared", isShared);
    container.encode("ownerPublicKeySignatureByOwner", ownerPublicKeySignatureByOwner);
    container.encode("shouldRotateKeys", shouldRotateKeys);
    container.encode("isReadOnly", isReadOnly);
    container.encode("commentsDisabled", commentsDisabled);
}

// Covers the same fields as operator==, sharing state included. A field hashed here but not
// compared there would let equal records hash differently.
size_t qHash(const QMWebJournal& journal, size_t seed)
{
    return QMHashRecordFields(seed, journal.journalID, journal.name, journal.journalHash, journal.createdAt,
        journal.state, journal.colorHex, journal.hideOnThisDay, journal.hideTodayView, journal.hideStreaks,
        journal.conceal, journal.encryptionInfo, journal.connectedServices, journal.templateID, journal.sortMode,
        journal.sharePermissions, journal.ownerID, journal.cursor, journal.isShared, journal.sharingInfo,
        journal.ownerPublicKeySignatureByOwner, journal.shouldRotateKeys, journal.isReadOnly, journal.commentsDisabled,
        journal.legacyJournalDescription, journal.snakeyJournalDescription);
}

QString QMWebJournal::hashedName() const
{
    // Digests the name as currently held, so a name still in encrypted form gives a different text
    // from the opened one.
    return calculateMD5(nameText().toUtf8());
}
