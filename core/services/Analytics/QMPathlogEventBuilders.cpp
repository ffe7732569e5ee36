// The events of the usage catalogue, property by property.
#include "core/model/UsageEvents/QMPathlogEvent.h"

#include "core/services/Analytics/QMAnalyticsVocabulary.h"
#include "core/services/Analytics/QMJournalNameHashKey.h"
#include "core/sync/Encryption/QMDataDigests.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QDateTime>

#include <cmath>

namespace {

using Properties = QMap<QString, QString>;

// Property values are text, so counts pass through here. QString::number ignores the user's
// locale: 1200 becomes "1200", without a group separator.
QString number(qint64 value)
{
    return QString::number(value);
}
QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Builds the event for a fixed name. With no second argument the properties stay nullopt, which
// differs from an empty map. The name is read as Latin-1, so the literals passed here should stay
// plain ASCII.
QMPathlogEvent event(const char* name, std::optional<Properties> properties = std::nullopt)
{
    return QMPathlogEvent { QString::fromLatin1(name), std::move(properties) };
}

// Leaves the key out altogether when there is no value. A value that is present but empty is still
// inserted, so "not given" and "given as empty" remain different in the event.
void insertIfPresent(Properties& properties, const char* key, const std::optional<QString>& value)
{
    if (value)
        properties.insert(QString::fromLatin1(key), *value);
}

// Accepts a null journal and answers with no name, so that callers can pass on whatever journal
// they hold. journalNameHash() then decides what an absent name turns into.
std::optional<QString> journalName(QMJournal* journal)
{
    if (!journal)
        return std::nullopt;
    return journal->name();
}

// Adds the six totals that the start and end of a session have in common. The entry and journal
// counts of the same struct are not among them: both callers insert those themselves, under
// "entry_count" and "journal_count" without the "total_" prefix. QMap::insert replaces an existing
// value, so a key added here must not also be set by a caller.
void insertStoreTotals(Properties& properties, const QMPathlogEvent::StoreTotals& totals)
{
    properties.insert(QStringLiteral("total_attachment_count"), number(totals.attachmentCount));
    // The number of entries made with a template, not the number of templates, which is the next
    // line. The two keys differ by one word and are easily swapped.
    properties.insert(QStringLiteral("total_template_entry_count"), number(totals.templatesAppliedCount));
    properties.insert(QStringLiteral("total_template_count"), number(totals.templateCount));
    properties.insert(QStringLiteral("total_image_count"), number(totals.imageCount));
    properties.insert(QStringLiteral("total_video_count"), number(totals.videoCount));
    properties.insert(QStringLiteral("total_audio_count"), number(totals.audioCount));
}

} // namespace

// An absent name is hashed as empty text, so the property is there even without a journal, and "no
// journal" gives the same hash as a journal with an empty name. Under one key equal names give
// equal hashes, so events of one journal can be grouped. Replacing the key file breaks that link
// with earlier events.
QString QMPathlogEvent::journalNameHash(const std::optional<QString>& name)
{
    // Keyed per installation, so a journal's name cannot be recovered from
    // the event by hashing guessed names.
    return qm_hexString(hmac(name.value_or(QString()).toUtf8(), QMJournalNameHashKey::current()));
}

// The hour of the day in local time, 0 to 23, taken from QMClock when the event is built: at 17:59
// it is 17. The entry events call this themselves, while the session events are given their hour
// by the caller.
int QMPathlogEvent::currentLocalHour()
{
    return QMClock::currentDateLocal().time().hour();
}

QMPathlogEvent QMPathlogEvent::accountCreated(QMAccountCredentialType credentialType, const QString& eventOrigin)
{
    return event("mac_account_create",
        Properties { { QStringLiteral("credential_type"), QMAccountCredentialTypeString(credentialType) },
            { QStringLiteral("source"), eventOrigin } });
}

QMPathlogEvent QMPathlogEvent::userSignedIn(QMAccountCredentialType credentialType, const QString& origin)
{
    return event("mac_user_sign_in",
        Properties { { QStringLiteral("credential_type"), QMAccountCredentialTypeString(credentialType) },
            { QStringLiteral("source"), origin } });
}

// The total is optional: without a count the key is left out, while a count of 0 is sent as "0".
QMPathlogEvent QMPathlogEvent::attachmentAdded(
    const QString& attachmentType, QMAttachmentSource attachmentSource, std::optional<qint64> attachmentCount)
{
    Properties properties { { QStringLiteral("attachment_type"), attachmentType },
        { QStringLiteral("attachment_source"), QMAttachmentSourceString(attachmentSource) } };
    if (attachmentCount)
        properties.insert(QStringLiteral("total_attachment_count"), number(*attachmentCount));
    return event("mac_attachment_add", properties);
}

QMPathlogEvent QMPathlogEvent::attachmentDeleted(const QString& attachmentType)
{
    return event("mac_attachment_delete", Properties { { QStringLiteral("attachment_type"), attachmentType } });
}

// The entry is used only to reach its journal and may be null. A null entry, like an entry without
// a journal, ends up as the hash of empty text. The hour is that of this call and not the entry's
// own date. The totals are sent as the caller counted them, so the caller decides whether the new
// entry is already included.
QMPathlogEvent QMPathlogEvent::entryCreated(const QString& eventOrigin, QMEntry* entry,
    QMEntryInitialContent initialContentType, qint64 totalEntryCount, qint64 totalJournalCount,
    qint64 totalAttachmentCount, qint64 totalTemplatesAppliedCount)
{
    return event("mac_entry_create",
        Properties { { QStringLiteral("source"), eventOrigin },
            { QStringLiteral("local_hour"), number(currentLocalHour()) },
            { QStringLiteral("journal_name_sha256"), journalNameHash(journalName(entry ? entry->journal() : nullptr)) },
            { QStringLiteral("initial_content"), QMEntryInitialContentString(initialContentType) },
            { QStringLiteral("total_entry_count"), number(totalEntryCount) },
            { QStringLiteral("total_journal_count"), number(totalJournalCount) },
            { QStringLiteral("total_attachment_count"), number(totalAttachmentCount) },
            { QStringLiteral("total_template_entry_count"), number(totalTemplatesAppliedCount) } });
}

// The parameter journalName hides the helper function of the same name, so the hash below is made
// from the caller's text and no journal object is needed. The numbers come from three places: the
// plain arguments describe the entry and its edit, totals describes the whole store, and added
// describes what this edit brought in. The hour is read when the event is built, so for an edit
// from 8:50 to 9:10 that is reported at its end it is 9.
QMPathlogEvent QMPathlogEvent::entryFinishedEditing(qint64 entryLength, qint64 attachmentCount, qint64 duration,
    const std::optional<QString>& journalName, const EditTotals& totals, const AddedDuringEdit& added)
{
    return event("mac_entry_edit_finish",
        Properties { { QStringLiteral("entry_length"), number(entryLength) },
            { QStringLiteral("attachment_count"), number(attachmentCount) },
            { QStringLiteral("duration"), number(duration) },
            { QStringLiteral("journal_name_sha256"), journalNameHash(journalName) },
            { QStringLiteral("total_entry_count"), number(totals.entryCount) },
            { QStringLiteral("total_journal_count"), number(totals.journalCount) },
            { QStringLiteral("total_template_entry_count"), number(totals.templateEntryCount) },
            { QStringLiteral("total_template_count"), number(totals.templateCount) },
            { QStringLiteral("total_image_count"), number(totals.imageCount) },
            { QStringLiteral("total_video_count"), number(totals.videoCount) },
            { QStringLiteral("total_audio_count"), number(totals.audioCount) },
            { QStringLiteral("attachments_added_during_edit"), number(added.attachments) },
            { QStringLiteral("images_added_during_edit"), number(added.images) },
            { QStringLiteral("videos_added_during_edit"), number(added.videos) },
            { QStringLiteral("audios_added_during_edit"), number(added.audios) },
            { QStringLiteral("local_hour"), number(currentLocalHour()) } });
}

// The two optional kinds of argument are treated differently. A missing character count is sent as
// "0" and so looks the same as an empty template, while a missing template identifier leaves its
// key out.
QMPathlogEvent QMPathlogEvent::templateApplied(qint64 entriesWithTemplatesCount, qint64 templateCount,
    std::optional<qint64> markdownCharacterCount, const std::optional<QString>& templateID,
    const std::optional<QString>& galleryTemplateID)
{
    Properties properties { { QStringLiteral("total_template_entry_count"), number(entriesWithTemplatesCount) },
        { QStringLiteral("total_template_count"), number(templateCount) },
        { QStringLiteral("markdown_character_count"), number(markdownCharacterCount.value_or(0)) } };
    insertIfPresent(properties, "template_id", templateID);
    insertIfPresent(properties, "gallery_template_id", galleryTemplateID);
    return event("mac_template_applied", properties);
}

// The count is the only property that is certain to be there. The gallery identifier goes under
// "template_gallery_id", a separate key from the "gallery_template_id" of templateApplied().
QMPathlogEvent QMPathlogEvent::templateAdded(
    qint64 templateCount, const std::optional<QString>& templateID, const std::optional<QString>& templateGalleryID)
{
    Properties properties { { QStringLiteral("total_template_count"), number(templateCount) } };
    insertIfPresent(properties, "template_id", templateID);
    insertIfPresent(properties, "template_gallery_id", templateGalleryID);
    return event("mac_template_added", properties);
}

QMPathlogEvent QMPathlogEvent::firstLaunch()
{
    return event("mac_first_launch");
}

// journal may be null; the event then carries the hash of empty text. The count is sent as given,
// without looking at the store.
QMPathlogEvent QMPathlogEvent::journalCreated(QMJournal* journal, qint64 journalCount)
{
    return event("mac_journal_create",
        Properties { { QStringLiteral("total_journal_count"), number(journalCount) },
            { QStringLiteral("journal_name_sha256"), journalNameHash(journalName(journal)) } });
}

// The hash is sent in both cases. With no journal it is the hash of empty text, so is_all_entries
// is what tells a selection of all entries from a journal with an empty name.
QMPathlogEvent QMPathlogEvent::journalSelected(bool isAllEntries, QMJournal* journal)
{
    return event("mac_journal_select",
        Properties { { QStringLiteral("is_all_entries"), flag(isAllEntries) },
            { QStringLiteral("journal_name_sha256"), journalNameHash(journalName(journal)) } });
}

QMPathlogEvent QMPathlogEvent::filterApplied(QMFilterType type)
{
    return event("mac_filter_applied", Properties { { QStringLiteral("filter_type"), QMFilterTypeString(type) } });
}

QMPathlogEvent QMPathlogEvent::journalViewSelected(QMJournalView view)
{
    return event("mac_journal_view_select", Properties { { QStringLiteral("view"), QMJournalViewString(view) } });
}

// The hour is a parameter here, so the caller can report the moment the session began even when
// the event is built later. The event has twelve properties: the six listed here and the six from
// insertStoreTotals().
QMPathlogEvent QMPathlogEvent::sessionStarted(
    QMSessionType sessionType, qint64 sessionCount, const StoreTotals& totals, bool signedIn, int localHour)
{
    Properties properties { { QStringLiteral("session_count"), number(sessionCount) },
        { QStringLiteral("entry_count"), number(totals.entryCount) },
        { QStringLiteral("journal_count"), number(totals.journalCount) },
        { QStringLiteral("session_type"), QMSessionTypeString(sessionType) },
        { QStringLiteral("is_signed_in"), flag(signedIn) }, { QStringLiteral("local_hour"), number(localHour) } };
    insertStoreTotals(properties, totals);
    return event("mac_session_start", properties);
}

// Mirrors sessionStarted(), with the same totals and key names, so that the start and end of a
// session can be compared. The added counts are sent as given and are not worked out from the
// totals.
QMPathlogEvent QMPathlogEvent::sessionEnded(
    double duration, const StoreTotals& totals, const SessionCounts& added, int localHour)
{
    // The fraction is cut off, not rounded: 59.9 is sent as "59". The duration must be finite and
    // fit a qint64, because the conversion is undefined otherwise.
    Properties properties { { QStringLiteral("duration"), number(qint64(std::trunc(duration))) },
        { QStringLiteral("entry_count"), number(totals.entryCount) },
        { QStringLiteral("journal_count"), number(totals.journalCount) },
        { QStringLiteral("local_hour"), number(localHour) },
        { QStringLiteral("entries_added_during_session"), number(added.entries) },
        { QStringLiteral("journals_added_during_session"), number(added.journals) },
        { QStringLiteral("templates_added_during_session"), number(added.templates) },
        { QStringLiteral("attachments_added_during_session"), number(added.attachments) },
        { QStringLiteral("images_added_during_session"), number(added.images) },
        { QStringLiteral("videos_added_during_session"), number(added.videos) },
        { QStringLiteral("audios_added_during_session"), number(added.audios) } };
    insertStoreTotals(properties, totals);
    return event("mac_session_end", properties);
}

// The secondary identifier appears as a property only when the caller has one.
// QMEventTrackingManager::trackScreenViewed() builds its event here.
QMPathlogEvent QMPathlogEvent::screenViewed(
    const QString& screenName, const std::optional<QString>& secondaryIdentifier)
{
    Properties properties { { QStringLiteral("screen"), screenName } };
    insertIfPresent(properties, "secondary_identifier", secondaryIdentifier);
    return event("mac_screen_view", properties);
}

QMPathlogEvent QMPathlogEvent::serviceConnected(const QString& serviceName)
{
    return event("mac_service_connect", Properties { { QStringLiteral("service_name"), serviceName } });
}

// Has the same shape as screenViewed(), but its keys name a button, so the two events share no
// property key.
QMPathlogEvent QMPathlogEvent::buttonTapped(
    const QString& identifier, const std::optional<QString>& secondaryIdentifier)
{
    Properties properties { { QStringLiteral("button_identifier"), identifier } };
    insertIfPresent(properties, "secondary_button_identifier", secondaryIdentifier);
    return event("mac_button_tap", properties);
}

QMPathlogEvent QMPathlogEvent::textFieldEdited(const QString& identifier)
{
    return event("mac_textfield_edited", Properties { { QStringLiteral("identifier"), identifier } });
}

QMPathlogEvent QMPathlogEvent::intentRun(const QString& identifier)
{
    return event("mac_intent_run", Properties { { QStringLiteral("intent_identifier"), identifier } });
}

QMPathlogEvent QMPathlogEvent::mediaPickerAbandoned(const QString& buttonIdentifier)
{
    return event(
        "mac_media_picker_abandoned", Properties { { QStringLiteral("button_identifier"), buttonIdentifier } });
}

// The suffix becomes part of the event's name and not a property, so a new suffix makes a new
// event: "x" gives "mac_x". It is appended unchanged, so the caller has to supply it in the form
// an event name needs. The name is put together at run time, which is why event() with its literal
// is not used.
QMPathlogEvent QMPathlogEvent::photoLibraryPermission(const QString& suffix)
{
    return QMPathlogEvent { QStringLiteral("mac_") + suffix, std::nullopt };
}

// The operation is part of the name, so each operation is counted as an event of its own. The word
// from the vocabulary is put in lower case to match the other names; a word such as "Create" would
// give "mac_entry_comment_create". Changing a vocabulary word therefore renames the event.
QMPathlogEvent QMPathlogEvent::entryComment(QMOperationType operationType)
{
    return QMPathlogEvent { QStringLiteral("mac_entry_comment_") + QMOperationTypeString(operationType).toLower(),
        std::nullopt };
}

// Named in the same way as entryComment(), with a longer prefix that keeps reactions apart from
// the comments themselves.
QMPathlogEvent QMPathlogEvent::entryCommentReaction(QMOperationType operationType)
{
    return QMPathlogEvent {
        QStringLiteral("mac_entry_comment_reaction_") + QMOperationTypeString(operationType).toLower(), std::nullopt
    };
}

// The flag has the sense of "disabled": "true" means that the notifications were switched off.
QMPathlogEvent QMPathlogEvent::entryCommentsNotificationsSettings(bool disabled)
{
    return event(
        "mac_entry_comment_notifications_settings", Properties { { QStringLiteral("disabled"), flag(disabled) } });
}
