// The usage catalogue: the exact names and properties of the built events,
// the session counters around a session start, the store totals the events
// report, and the keyed hash that stands for journal names.
#include "core/services/Analytics/QMAnalyticsVocabulary.h"
#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/services/Analytics/QMJournalNameHashKey.h"
#include "core/services/Analytics/tests/QMUsageEventListener.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/tests/QMHistoryStoreStack.h"
#include "core/sync/Encryption/QMDataDigests.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Support/QMURLError.h"
#include "core/sync/NetServices/tests/QMNetServicesTestSupport.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/model/UsageEvents/QMAnalyticsEventPublisher.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

namespace {

using Properties = QMap<QString, QString>;

// The hash depends on a key made for each installation, so no fixed text could be written into the
// tables below. Comparing with this shows which name was hashed; the form of the hash itself is
// tested further down.
QString hashOf(const QString& name)
{
    return QMPathlogEvent::journalNameHash(name);
}

using CatalogueListener = QMUsageEventListener;

} // namespace

TEST(QMEventCatalogueTest, builders_give_the_catalogue_names_and_texts)
{
    // The properties are compared whole, so an extra one fails as surely as a missing one.
    // Optional values that are not given leave their key out, as with the attachment without a
    // total, while a template without a character count still reports "0". Selecting no journal
    // sends the hash of an empty name. For downloads, the first argument 1 means a thumbnail and 0
    // the attachment itself.
    const struct {
        const char* label;
        QMPathlogEvent event;
        const char* name;
        Properties properties;
    } cases[] = {
        { "account",
            QMPathlogEvent::accountCreated(QMAccountCredentialType::signInWithApple, QStringLiteral("onboarding")),
            "mac_account_create", { { "credential_type", "sign_in_with_apple" }, { "source", "onboarding" } } },
        { "drawing", QMPathlogEvent::attachmentAdded(QStringLiteral("drawing"), QMAttachmentSource::dragAndDrop, 12),
            "mac_attachment_add",
            { { "attachment_type", "drawing" }, { "attachment_source", "drag_and_drop" },
                { "total_attachment_count", "12" } } },
        { "added without a total",
            QMPathlogEvent::attachmentAdded(QStringLiteral("pdf"), QMAttachmentSource::videoRecorder, std::nullopt),
            "mac_attachment_add", { { "attachment_type", "pdf" }, { "attachment_source", "video_recorder" } } },
        { "no journal selected", QMPathlogEvent::journalSelected(true, nullptr), "mac_journal_select",
            { { "is_all_entries", "true" }, { "journal_name_sha256", hashOf(QString()) } } },
        { "filter", QMPathlogEvent::filterApplied(QMFilterType::template_), "mac_filter_applied",
            { { "filter_type", "template" } } },
        { "view", QMPathlogEvent::journalViewSelected(QMJournalView::map), "mac_journal_view_select",
            { { "view", "map" } } },
        { "template applied, nothing optional",
            QMPathlogEvent::templateApplied(6, 2, std::nullopt, std::nullopt, std::nullopt), "mac_template_applied",
            { { "total_template_entry_count", "6" }, { "total_template_count", "2" },
                { "markdown_character_count", "0" } } },
        { "template added", QMPathlogEvent::templateAdded(3, QStringLiteral("T-1"), QStringLiteral("G-9")),
            "mac_template_added",
            { { "total_template_count", "3" }, { "template_id", "T-1" }, { "template_gallery_id", "G-9" } } },
        { "thumbnail download", QMPathlogEvent::attachmentDownload(1, false), "mac_attachment_download",
            { { "media_type", "thumbnail" }, { "status", "failed" } } },
        { "original download", QMPathlogEvent::attachmentDownload(0, true), "mac_attachment_download",
            { { "media_type", "attachment" }, { "status", "success" } } },
        { "comment", QMPathlogEvent::entryComment(QMOperationType::edited), "mac_entry_comment_edited", {} },
        { "reaction", QMPathlogEvent::entryCommentReaction(QMOperationType::deleted),
            "mac_entry_comment_reaction_deleted", {} },
        { "comment settings", QMPathlogEvent::entryCommentsNotificationsSettings(false),
            "mac_entry_comment_notifications_settings", { { "disabled", "false" } } },
        { "intent", QMPathlogEvent::intentRun(QStringLiteral("shortcuts_findEntriesIntent")), "mac_intent_run",
            { { "intent_identifier", "shortcuts_findEntriesIntent" } } },
        { "picker abandoned", QMPathlogEvent::mediaPickerAbandoned(QStringLiteral("camera")),
            "mac_media_picker_abandoned", { { "button_identifier", "camera" } } },
        { "photo library", QMPathlogEvent::photoLibraryPermission(QStringLiteral("photo_library_permission_grant")),
            "mac_photo_library_permission_grant", {} },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.event.name, QString::fromLatin1(c.name)) << c.label;
        // Here a missing property set and an empty one compare equal, so the table can write {}
        // for both; the check after the loop tells them apart.
        EXPECT_EQ(c.event.properties.value_or(Properties()), c.properties) << c.label;
    }
    // Events without properties carry none at all, not an empty set.
    EXPECT_FALSE(QMPathlogEvent::firstLaunch().properties.has_value());

    // The duration is cut and not rounded, so 59.99 seconds become "59". The seven counters have
    // different values so that a swapped pair would show: the audio count is the last of them and
    // must come out as 7.
    const QMPathlogEvent ended = QMPathlogEvent::sessionEnded(59.99, {}, { 1, 2, 3, 4, 5, 6, 7 }, 23);
    EXPECT_EQ(ended.properties->value(QStringLiteral("duration")), QStringLiteral("59"));
    EXPECT_EQ(ended.properties->value(QStringLiteral("audios_added_during_session")), QStringLiteral("7"));
    EXPECT_EQ(ended.properties->value(QStringLiteral("local_hour")), QStringLiteral("23"));
    // All counters are sent, including those left at zero by the empty second argument, so the
    // number of properties does not depend on what happened in the session.
    EXPECT_EQ(ended.properties->size(), 17);
}

TEST(QMEventCatalogueTest, vocabulary_strings_and_raw_values)
{
    // These texts cannot be derived from the enumerator names: shortcuts becomes
    // "apple_shortcuts", and onThisDay becomes "otdWidget" as a widget. Renaming an enumerator
    // must leave its text alone, because the text is what goes out in the events.
    EXPECT_EQ(QMSessionTypeString(QMSessionType::macMenuBar), QStringLiteral("mac_menu_bar"));
    EXPECT_EQ(QMSessionTypeString(QMSessionType::shortcuts), QStringLiteral("apple_shortcuts"));
    EXPECT_EQ(QMEntryInitialContentString(QMEntryInitialContent::template_), QStringLiteral("template"));
    EXPECT_EQ(QMNotificationCategoryString(QMNotificationCategory::sharedJournalCommentReaction),
        QStringLiteral("sharedJournalCommentReaction"));
    EXPECT_EQ(QMWidgetTypeString(QMWidgetType::onThisDay), QStringLiteral("otdWidget"));
    EXPECT_EQ(QMMediaRepairTimeRangeString(QMMediaRepairTimeRange::greaterThanOneMonth),
        QStringLiteral("greater_than_one_month"));
    // 0 and 11 are the first and last valid raw values, and -1 and 12 lie just outside them. An
    // unknown number must give no source at all and not fall back to some default.
    const struct {
        int raw;
        std::optional<QString> text;
    } sources[] = { { -1, std::nullopt }, { 0, "photo_library" }, { 9, "day_view" }, { 11, "video_recorder" },
        { 12, std::nullopt } };
    for (const auto& s : sources) {
        const std::optional<QMAttachmentSource> source = QMAttachmentSourceFromRawValue(s.raw);
        // Turns the optional source into an optional text, so that valid and invalid numbers go
        // through the same comparison.
        EXPECT_EQ(source ? std::optional<QString>(QMAttachmentSourceString(*source)) : std::nullopt, s.text) << s.raw;
    }
    // The same upper bound for widgets: 3 is the last valid raw value and 4 has no type.
    EXPECT_FALSE(QMWidgetTypeFromRawValue(4).has_value());
    EXPECT_EQ(QMWidgetTypeFromRawValue(3), QMWidgetType::streak);
}

TEST(QMEventCatalogueTest, taps_built_from_notifications_and_links)
{
    // Made before the first track call, since the checks read back the events it has collected.
    CatalogueListener listener;
    // The identifier is put together from its parts. A category gets "Notification" after it, an
    // action follows with an underscore and gets "Action" after it, and a link joins its two texts
    // with an underscore.
    const struct {
        const char* label;
        std::function<void()> track;
        const char* identifier;
    } cases[] = {
        { "category only", [] { QMEventTrackingManager::trackNotificationTapped(QMNotificationCategory::onThisDay); },
            "onThisDayNotification" },
        { "category and action",
            [] {
                QMEventTrackingManager::trackNotificationTapped(
                    QMNotificationCategory::dailyPrompt, QMNotificationAction::quickCompose);
            },
            "dailyPromptNotification_quickComposeAction" },
        { "link", [] { QMEventTrackingManager::trackURLOpened(QStringLiteral("widget"), QStringLiteral("today")); },
            "widget_today" },
    };
    for (const auto& c : cases) {
        c.track();
        // Stops the test here if nothing was published, because last() must not be called on an
        // empty list.
        ASSERT_FALSE(listener.events.isEmpty()) << c.label;
        EXPECT_EQ(listener.events.last().name, QStringLiteral("mac_button_tap")) << c.label;
        EXPECT_EQ(listener.last(), (Properties { { "button_identifier", c.identifier } })) << c.label;
    }

    // Statuses 0 to 2 are reported as a denial, and 3 and 4 as a grant. The outcome is part of the
    // event name and not a property.
    const struct {
        int status;
        const char* name;
    } statuses[] = { { 0, "mac_photo_library_permission_deny" }, { 1, "mac_photo_library_permission_deny" },
        { 2, "mac_photo_library_permission_deny" }, { 3, "mac_photo_library_permission_grant" },
        { 4, "mac_photo_library_permission_grant" } };
    for (const auto& s : statuses) {
        QMEventTrackingManager::trackPhotoLibraryPermissionStatus(s.status);
        EXPECT_EQ(listener.events.last().name, QString::fromLatin1(s.name)) << s.status;
    }

    // A failure for want of a connection is no failure of ours.
    const qsizetype before = listener.events.size();
    // The code -1009 must add no event, so the number of events is compared and not the last one.
    // The code -1001 from the same domain is tracked as failed.
    QMEventTrackingManager::trackEntryUploadFailedIfNeeded(QMError(QMURLErrorDomain, QMURLErrorCode(-1009)));
    EXPECT_EQ(listener.events.size(), before);
    QMEventTrackingManager::trackEntryUploadFailedIfNeeded(QMError(QMURLErrorDomain, QMURLErrorCode(-1001)));
    EXPECT_EQ(listener.last(), (Properties { { "status", "failed" } }));
    QMEventTrackingManager::trackEntryUploadSuccess();
    EXPECT_EQ(listener.events.last().name, QStringLiteral("mac_entry_upload"));
    EXPECT_EQ(listener.last(), (Properties { { "status", "success" } }));
}

TEST(QMEventCatalogueTest, journal_names_go_out_keyed_per_installation)
{
    const QString hash = hashOf(QStringLiteral("Travel"));
    // 32 bytes written as 64 lowercase hex digits. The anchors at both ends rule out anything
    // before or after them.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    EXPECT_TRUE(hex.match(hash).hasMatch()) << hash.toStdString();
    // The key must enter into the result. A plain SHA-256 of the name would be the same on every
    // installation.
    EXPECT_NE(hash, qm_SHA256(QByteArrayLiteral("Travel")));
    // Within one installation the hash must stay the same, or one journal would look like several.
    // Names are hashed exactly as written, so a different capital letter gives a different hash.
    EXPECT_EQ(hash, hashOf(QStringLiteral("Travel")));
    EXPECT_NE(hash, hashOf(QStringLiteral("travel")));
    // An absent name is hashed like an empty one, so the property is filled in even when there is
    // no journal.
    EXPECT_EQ(QMPathlogEvent::journalNameHash(std::nullopt), hashOf(QString()));

    // The key goes into a scratch directory, so that making one here leaves the key used by hashOf
    // alone.
    const QString directory = testsupport::makeScratchDirectory(QStringLiteral("journal-hash-key"));
    const QString path = QDir(directory).filePath(QStringLiteral("key"));
    // The first call finds no file and makes a key of 32 bytes; the second must read that key
    // back. Making a new one each time would change every journal hash at the next start.
    const QByteArray made = QMJournalNameHashKey::keyAtPath(path);
    EXPECT_EQ(made.size(), 32);
    EXPECT_EQ(QMJournalNameHashKey::keyAtPath(path), made);
    // The word struct is needed because stat is also the name of the function called below.
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask keeps the nine permission bits and drops the file type. 0600 lets the owner read
    // and write and gives nobody else access.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

namespace {

// Puts one journal with one entry and one photo into a store of its own and makes that the shared
// store while a test runs, because the tracking calls are not handed a store. The totals of 1
// expected in the tests below come from these three objects.
class QMEventCatalogueStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        const QString directory = testsupport::makeScratchDirectory(QStringLiteral("event-catalogue"));
        stack = std::make_shared<QMHistoryStoreStack>(QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")),
            QStringLiteral("com.quillmark.tests.event-catalogue"));
        // The former shared store is returned by the exchange and must be kept, as TearDown hands
        // it back. Leaving it out would let later tests run against this scratch store.
        previous = QMStoreStack::exchangeShared(stack);
        journal = QMJournal::insertInManagedObjectContext(&stack->mainContext());
        journal->setName(QStringLiteral("Garden"));
        entry = QMEntry::insertInManagedObjectContext(&stack->mainContext());
        entry->setJournal(journal);
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&stack->mainContext());
        photo->setEntry(entry);
        // The events report totals from the store, so the objects are saved before any test
        // starts. If the save fails, the fatal check keeps the test body from running.
        ASSERT_TRUE(stack->mainContext().save());
    }
    void TearDown() override { QMStoreStack::exchangeShared(std::move(previous)); }

    std::shared_ptr<QMStoreStack> stack;
    std::shared_ptr<QMStoreStack> previous;
    // Plain pointers to objects made in the stack's main context; the fixture does not delete
    // them.
    QMJournal* journal = nullptr;
    QMEntry* entry = nullptr;
};

} // namespace

TEST_F(QMEventCatalogueStoreTest, entry_events_report_store_totals_and_the_journal_hash)
{
    CatalogueListener listener;
    QMEventTrackingManager::trackEntryCreated(entry, QMEntryInitialContent::dailyPrompt);
    ASSERT_FALSE(listener.events.isEmpty());
    EXPECT_EQ(listener.events.last().name, QStringLiteral("mac_entry_create"));
    Properties properties = listener.last();
    // The hour depends on when the test runs, so its range is checked: 23 / 24 is 0 in whole
    // numbers, while 24 / 24 would be 1. take() also removes the property, so the rest can be
    // compared exactly below.
    EXPECT_EQ(properties.take(QStringLiteral("local_hour")).toInt() / 24, 0);
    // The source must be filled in, but its value is not fixed here. It is removed for the same
    // reason as the hour.
    EXPECT_EQ(properties.take(QStringLiteral("source")).isEmpty(), false);
    // The entry made in SetUp is already in the store and is counted once; tracking its creation
    // does not add one to the total.
    EXPECT_EQ(properties,
        (Properties { { "journal_name_sha256", hashOf(QStringLiteral("Garden")) }, { "initial_content", "dailyPrompt" },
            { "total_entry_count", "1" }, { "total_journal_count", "1" }, { "total_attachment_count", "1" },
            { "total_template_entry_count", "0" } }));

    // Without the store seeing the new entry's template yet, one is added.
    QMEventTrackingManager::trackTemplateApplied(std::nullopt, std::nullopt, std::nullopt, false);
    // The store holds no entry made from a template, so its total is 0. The last argument was
    // false, which adds the one not yet stored and gives 1.
    EXPECT_EQ(listener.last().value(QStringLiteral("total_template_entry_count")), QStringLiteral("1"));
    // With true the store's total is taken as it is, 0 here. The character count goes out as
    // given, and the gallery id, which is absent, leaves no key.
    QMEventTrackingManager::trackTemplateApplied(QStringLiteral("T"), std::nullopt, 40, true);
    EXPECT_EQ(listener.last(),
        (Properties { { "total_template_entry_count", "0" }, { "total_template_count", "0" },
            { "markdown_character_count", "40" }, { "template_id", "T" } }));
}

TEST_F(QMEventCatalogueStoreTest, a_session_start_resets_the_counters_a_session_end_reports)
{
    CatalogueListener listener;
    // These three calls raise the session counters before the session starts, so that the reset
    // has something to clear. The counters are static and outlive a single test.
    QMEventTrackingManager::trackEntryCreated(entry, QMEntryInitialContent::blank);
    QMEventTrackingManager::trackDrawingAdded(QMAttachmentSource::editor);
    QMEventTrackingManager::trackJournalCreated(journal);

    // The 7 is passed in by the caller and goes out unchanged as session_count.
    QMEventTrackingManager::trackSessionStarted(QMSessionType::app, 7);
    EXPECT_EQ(listener.events.last().name, QStringLiteral("mac_session_start"));
    Properties started = listener.last();
    // Depends on the time of day, so it is dropped before the exact comparison.
    started.remove(QStringLiteral("local_hour"));
    // These totals are read from the store and not from the session counters. The drawing tracked
    // above put no object into the store, so attachments and images both stay at 1, the photo from
    // SetUp.
    EXPECT_EQ(started,
        (Properties { { "session_count", "7" }, { "entry_count", "1" }, { "journal_count", "1" },
            { "session_type", "app" }, { "is_signed_in", "false" }, { "total_attachment_count", "1" },
            { "total_template_entry_count", "0" }, { "total_template_count", "0" }, { "total_image_count", "1" },
            { "total_video_count", "0" }, { "total_audio_count", "0" } }));
    // One entry was tracked before the start, so a 0 here shows that the start cleared the
    // counter.
    EXPECT_EQ(QMEventTrackingManager::sessionCounts().entries, 0);

    // Tracked after the reset, so this is the one addition that the session end may report.
    QMEventTrackingManager::trackDrawingAdded(QMAttachmentSource::editor);
    QMEventTrackingManager::trackSessionEnded(3600.9);
    const Properties ended = listener.last();
    // Cut to whole seconds, so 3600.9 gives "3600".
    EXPECT_EQ(ended.value(QStringLiteral("duration")), QStringLiteral("3600"));
    // The entry, the journal and the first drawing came before the session start and must not be
    // counted. Without the reset, entries and journals would be 1, and attachments and images 2.
    EXPECT_EQ(ended.value(QStringLiteral("entries_added_during_session")), QStringLiteral("0"));
    EXPECT_EQ(ended.value(QStringLiteral("attachments_added_during_session")), QStringLiteral("1"));
    // A drawing counts both as an attachment and as an image, so the single call above raises two
    // counters.
    EXPECT_EQ(ended.value(QStringLiteral("images_added_during_session")), QStringLiteral("1"));
    EXPECT_EQ(ended.value(QStringLiteral("journals_added_during_session")), QStringLiteral("0"));
    // A session end does not reset them.
    EXPECT_EQ(QMEventTrackingManager::sessionCounts().images, 1);
}
