// Entry attachments: typed views, key-value access, orderings with favourites, and appending to
// markdown and rich-text entries.
#include "core/entities/Entries/tests/QMEntryContentTestSupport.h"

#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/model/UsageEvents/QMAnalyticsEventPublisher.h"
#include "core/entities/Entries/Media/QMEntryComputedProperties.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Entries/Metadata/QMEntryMetadataFetcher.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/entities/Places/Weather/QMWeatherManager.h"
#include "core/entities/Places/Weather/QMWeatherServiceClient.h"
#include "core/entities/Places/tests/QMFakeWeatherClient.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/Store/tests/LogCapture.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace entrycontent;

namespace {

// Plain text without links, so an entry made from it starts as markdown with nothing embedded.
const QString kLine = QStringLiteral("Line");

// Builds the expected link from the attachment's own address, so the tests need not spell out the
// form for each kind of attachment.
QString attachmentLink(QMAttachment* attachment)
{
    return embeddableEntryString(attachment->momentURL());
}

using FakeWeatherClient = QMFakeWeatherClient;

// Records the metadata fetcher's requests (none reaches a real service).
class RecordedFetches {
public:
    // The work function is set for the fetcher as a whole, not for one object, so this recorder
    // must exist before the first request. The lambda holds its address, and the destructor takes
    // the function out again.
    RecordedFetches()
    {
        QMEntryMetadataFetcher::setOperationWork(
            [this](const QMEntryMetadataFetcher::Request& request, const std::function<bool()>&) {
                // Requests may be recorded on another thread than the test's. requests() takes the
                // same lock and returns a copy, so callers can go through the list without holding
                // it.
                std::lock_guard guard(m_lock);
                m_requests.append(request);
            });
    }
    ~RecordedFetches() { QMEntryMetadataFetcher::setOperationWork({}); }
    QList<QMEntryMetadataFetcher::Request> requests()
    {
        std::lock_guard guard(m_lock);
        return m_requests;
    }

private:
    std::mutex m_lock;
    QList<QMEntryMetadataFetcher::Request> m_requests;
};

// Holds one store per test and makes the records the tests combine: rich-text entries, places,
// weather and a fake weather client. Objects are inserted in the main context, and tests whose
// result depends on stored state save it themselves.
class QMEntryAttachmentsTest : public ::testing::Test {
protected:
    QMTestStore store;

    // The chooser is static and would otherwise pass this test's client on to the next one. Google
    // Test runs this after a failed ASSERT as well.
    void TearDown() override { QMWeatherManager::setServiceClientChooser({}); }

    // The JSON must decode, because the setter with one argument refuses text that does not. The
    // test for broken text uses the form with two arguments instead.
    QMEntry* richEntry(const QString& json)
    {
        QMEntry* entry = newEntry(store);
        entry->setRichTextJSON(json);
        return entry;
    }

    // A missing coordinate is handed on as missing, which gives a place that exists but cannot be
    // located. The time zone is set only when one is named.
    QMLocation* place(std::optional<double> latitude, std::optional<double> longitude, const QString& zone = {})
    {
        QMLocation* location = QMLocation::insertInManagedObjectContext(&store.mainContext());
        location->setLatitude(latitude);
        location->setLongitude(longitude);
        if (!zone.isEmpty())
            location->setTimeZoneName(zone);
        location->setPlaceName(QStringLiteral("Harbour"));
        return location;
    }

    // The weather belongs to no entry yet; the description is what tells it from the fake client's
    // "Sunny".
    QMWeather* storedWeather(const QString& description)
    {
        QMWeather* weather = QMWeather::insertInManagedObjectContext(&store.mainContext());
        weather->setConditionsDescription(description);
        return weather;
    }

    // The same client is chosen for every date. The chooser and the test share it, so the test can
    // set a failure beforehand and read the recorded requests afterwards.
    std::shared_ptr<FakeWeatherClient> installWeatherClient()
    {
        auto client = std::make_shared<FakeWeatherClient>();
        QMWeatherManager::setServiceClientChooser([client](const QDateTime&) { return client; });
        return client;
    }

    // Lets every block already queued on the main context's queue run.
    void drainMainQueue()
    {
        bool reached = false;
        // The marker runs after the blocks that were queued ahead of it. Work which those blocks
        // queue in turn is not covered.
        store.mainContext().perform([&reached] { reached = true; });
        ASSERT_TRUE(runUntil([&] { return reached; }));
    }
};

// ---- Typed views and orderings ----

TEST_F(QMEntryAttachmentsTest, typed_views_keep_one_kind_and_writing_one_leaves_the_others)
{
    QMEntry* entry = newEntry(store);
    QMPhoto* keptPhoto = newAttachment<QMPhoto>(store, QStringLiteral("P1"), entry);
    QMPhoto* droppedPhoto = newAttachment<QMPhoto>(store, QStringLiteral("P2"), entry);
    // Made without an entry, so it belongs to none until setPhotos() takes it in.
    QMPhoto* newPhoto = newAttachment<QMPhoto>(store, QStringLiteral("P3"), nullptr);
    QMAudio* audio = newAttachment<QMAudio>(store, QStringLiteral("A1"), entry);
    QMVideo* video = newAttachment<QMVideo>(store, QStringLiteral("V1"), entry);
    QMPDFAttachment* pdf = newAttachment<QMPDFAttachment>(store, QStringLiteral("F1"), entry);

    EXPECT_EQ(entry->photos(), (QSet<QMPhoto*> { keptPhoto, droppedPhoto }));
    EXPECT_EQ(entry->audios(), QSet<QMAudio*> { audio });
    EXPECT_EQ(entry->videos(), QSet<QMVideo*> { video });
    EXPECT_EQ(entry->pdfAttachments(), QSet<QMPDFAttachment*> { pdf });
    EXPECT_EQ(entry->attachmentsArray().size(), 5);

    // P1 is in both sets and stays, P2 is missing from the new one and is detached, P3 is
    // attached. One out and one in leaves the total at five, which also shows that the audio, the
    // video and the PDF were not touched.
    entry->setPhotos({ keptPhoto, newPhoto });

    EXPECT_EQ(entry->photos(), (QSet<QMPhoto*> { keptPhoto, newPhoto }));
    EXPECT_EQ(droppedPhoto->entry(), nullptr);
    EXPECT_EQ(newPhoto->entry(), entry);
    EXPECT_EQ(audio->entry(), entry);
    EXPECT_EQ(video->entry(), entry);
    EXPECT_EQ(pdf->entry(), entry);
    EXPECT_EQ(entry->attachmentsArray().size(), 5);

    // The published key names reach the same views through key-value access.
    const QVariant photos = entry->valueForUndefinedKey(QMEntryComputedProperties::photos());
    EXPECT_EQ(photos.toList().size(), 2);
    EXPECT_EQ(QMEntryComputedProperties::pdfAttachments(), QStringLiteral("pdfAttachments"));
}

TEST_F(QMEntryAttachmentsTest, key_value_access_follows_the_published_key_names_when_they_change)
{
    QMEntry* entry = newEntry(store);
    QMPhoto* photo = newAttachment<QMPhoto>(store, QStringLiteral("P1"), entry);
    QMAudio* audio = newAttachment<QMAudio>(store, QStringLiteral("A1"), entry);
    QMVideo* video = newAttachment<QMVideo>(store, QStringLiteral("V1"), entry);
    QMPDFAttachment* pdf = newAttachment<QMPDFAttachment>(store, QStringLiteral("F1"), entry);
    QMPhoto* otherPhoto = newAttachment<QMPhoto>(store, QStringLiteral("P2"), nullptr);

    // Pairs the getter and setter of one published name with the single attachment of that kind,
    // so one loop can cover all four kinds.
    struct Case {
        QString (*name)();
        void (*rename)(const QString&);
        platform::ManagedObject* member;
    };
    const Case cases[] = {
        { &QMEntryComputedProperties::photos, &QMEntryComputedProperties::setPhotos, photo },
        { &QMEntryComputedProperties::audios, &QMEntryComputedProperties::setAudios, audio },
        { &QMEntryComputedProperties::videos, &QMEntryComputedProperties::setVideos, video },
        { &QMEntryComputedProperties::pdfAttachments, &QMEntryComputedProperties::setPdfAttachments, pdf },
    };
    for (const Case& c : cases) {
        const QString original = c.name();
        const QString renamed = original + QStringLiteral("Renamed");
        // From here the key "photos", for example, is published as "photosRenamed". Both keys are
        // read while the new name holds: the new one must give the member and the old one nothing,
        // which shows that access compares with the current name and not with a fixed string.
        c.rename(renamed);
        using Members = QList<platform::ManagedObject*>;
        const Members members = entry->valueForUndefinedKey(renamed).value<Members>();
        const Members underOldName = entry->valueForUndefinedKey(original).value<Members>();
        // The names are static and shared by the whole process. They are put back before the
        // assertions, because a failed ASSERT_EQ leaves the test at once and would leave the new
        // name to later tests.
        c.rename(original);
        SCOPED_TRACE(original.toStdString());
        ASSERT_EQ(members.size(), 1);
        EXPECT_EQ(members.first(), c.member);
        EXPECT_TRUE(underOldName.isEmpty());
    }

    // Writing by the new name replaces that kind's set.
    QMEntryComputedProperties::setPhotos(QStringLiteral("pictures"));
    // The value is a list of general managed objects, as key-value access delivers it. P2 replaces
    // the whole set of photos, so P1 loses its entry.
    entry->setValue(QVariant::fromValue(QList<platform::ManagedObject*> { otherPhoto }), QStringLiteral("pictures"));
    QMEntryComputedProperties::setPhotos(QStringLiteral("photos"));
    EXPECT_EQ(entry->photos(), QSet<QMPhoto*> { otherPhoto });
    EXPECT_EQ(photo->entry(), nullptr);
}

TEST_F(QMEntryAttachmentsTest, orderings_by_number_and_with_favourites_first)
{
    // The attachments are made in the order of the first list, and the flags go with them by
    // position. Both results are given as order numbers, which are unique within a case.
    struct Case {
        const char* name;
        QList<qint32> orders; // creation order of the attachments
        QList<bool> favourites; // per attachment
        QList<qint32> byNumber; // orderedAttachments as order numbers
        QList<qint32> favouritesFirst;
    };
    // In the second case the numbers 3 and 1 are favourites. Each part is sorted by number on its
    // own, so the favourites give 1, 3 and the rest 0, 2. In the last case the highest number
    // still comes first because it is the one favourite.
    const QList<Case> cases {
        { "no favourite", { 3, 0, 2, 1 }, { false, false, false, false }, { 0, 1, 2, 3 }, { 0, 1, 2, 3 } },
        { "favourites at 3 and 1", { 0, 3, 2, 1 }, { false, true, false, true }, { 0, 1, 2, 3 }, { 1, 3, 0, 2 } },
        { "one favourite last", { 2, 0, 1 }, { true, false, false }, { 0, 1, 2 }, { 2, 0, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh entry, because the identifiers P0, P1 and so on are used again
        // and the photos of an earlier case must not join in.
        QMEntry* entry = newEntry(store);
        for (qsizetype i = 0; i < c.orders.size(); ++i) {
            QMPhoto* photo = newAttachment<QMPhoto>(store, QStringLiteral("P%1").arg(i), entry);
            photo->setOrderInEntryValue(c.orders.at(i));
            photo->setFavoriteValue(c.favourites.at(i));
        }
        auto numbers = [](const QList<QMAttachment*>& list) {
            QList<qint32> result;
            for (QMAttachment* attachment : list)
                result.append(attachment->orderInEntryValue());
            return result;
        };
        EXPECT_EQ(numbers(entry->orderedAttachments()), c.byNumber);
        EXPECT_EQ(numbers(entry->orderedAttachmentsWithFavoritePriority()), c.favouritesFirst);
    }
}

TEST_F(QMEntryAttachmentsTest, equal_order_numbers_keep_their_relative_place)
{
    QMEntry* entry = newEntry(store);
    QMPhoto* a = newAttachment<QMPhoto>(store, QStringLiteral("A"), entry);
    QMPhoto* b = newAttachment<QMPhoto>(store, QStringLiteral("B"), entry);
    a->setOrderInEntryValue(1);
    b->setOrderInEntryValue(1);
    // Which of the two comes first is not laid down here, so the entry's own array serves as the
    // measure. Equal numbers must leave that order alone in both sortings.
    const QList<QMAttachment*> unordered = entry->attachmentsArray();
    EXPECT_EQ(entry->orderedAttachments(), unordered);
    EXPECT_EQ(entry->orderedAttachmentsWithFavoritePriority(), unordered);
}

// ---- Appending ----

TEST_F(QMEntryAttachmentsTest, appending_to_a_markdown_entry_adds_one_link_line_per_attachment)
{
    QMEntry* entry = newEntry(store, kLine);
    ASSERT_FALSE(entry->usingRichText());
    QMPhoto* first = newAttachment<QMPhoto>(store, QStringLiteral("P1"), nullptr);
    QMPhoto* second = newAttachment<QMPhoto>(store, QStringLiteral("P2"), nullptr);
    // A number left from elsewhere. The append must replace it, so 9 becomes 0.
    first->setOrderInEntryValue(9);

    entry->appendAttachments({ first, second });

    // An empty line parts the old text from the links, and a single line break parts one link from
    // the next.
    EXPECT_EQ(entry->markdownText(), QStringLiteral("Line\n\n![](quillmark-moment://P1)\n![](quillmark-moment://P2)"));
    EXPECT_TRUE(entry->richTextJSON().isEmpty());
    EXPECT_EQ(first->entry(), entry);
    EXPECT_EQ(second->entry(), entry);
    EXPECT_EQ(first->orderInEntryValue(), 0);
    EXPECT_EQ(second->orderInEntryValue(), 1);

    QMAudio* audio = newAttachment<QMAudio>(store, QStringLiteral("A1"), nullptr);
    // A second append opens with an empty line again, and the numbering goes on from the two
    // photos, so the audio gets 2.
    entry->appendAudios({ audio });
    EXPECT_TRUE(entry->markdownText().endsWith(QStringLiteral("P2)\n\n") + attachmentLink(audio)))
        << entry->markdownText().toStdString();
    EXPECT_EQ(audio->orderInEntryValue(), 2);
}

TEST_F(QMEntryAttachmentsTest, appending_to_a_rich_text_entry_embeds_moments_in_json_and_markdown)
{
    QMEntry* entry = richEntry(QStringLiteral(R"({"contents":[{"text":"Hello\n"}]})"));
    QMPhoto* first = newAttachment<QMPhoto>(store, QStringLiteral("P1"), nullptr);
    QMPhoto* second = newAttachment<QMPhoto>(store, QStringLiteral("P2"), nullptr);

    entry->appendAttachments({ first, second });

    const QString json = entry->richTextJSON();
    EXPECT_TRUE(json.contains(QStringLiteral("Hello"))) << json.toStdString();
    // The identifiers are looked up as whole JSON members, so the same letters elsewhere in the
    // text cannot match. Their positions show that the moments keep the order of the list.
    const qsizetype p1 = json.indexOf(QStringLiteral(R"("identifier":"P1")"));
    const qsizetype p2 = json.indexOf(QStringLiteral(R"("identifier":"P2")"));
    EXPECT_GE(p1, 0) << json.toStdString();
    EXPECT_GT(p2, p1) << json.toStdString();

    const QString markdown = entry->markdownText();
    EXPECT_TRUE(markdown.startsWith(QStringLiteral("Hello"))) << markdown.toStdString();
    // The position must be above zero because "Hello" comes first in the text. A result of -1, for
    // a link that is missing, fails the same check.
    const qsizetype l1 = markdown.indexOf(attachmentLink(first));
    EXPECT_GT(l1, 0) << markdown.toStdString();
    EXPECT_GT(markdown.indexOf(attachmentLink(second)), l1) << markdown.toStdString();

    // The embedded attachments are read back from the entry, so this ties the text to the records
    // and shows that the new links lead to these very photos.
    EXPECT_EQ(entry->embeddedAttachments(), (QList<QMAttachment*> { first, second }));
    EXPECT_EQ(first->orderInEntryValue(), 0);
    EXPECT_EQ(second->orderInEntryValue(), 1);
}

// The new objects go below the last paragraph, whatever the number of
// paragraphs and embedded objects before them.
TEST_F(QMEntryAttachmentsTest, appending_to_rich_text_puts_the_moments_after_the_last_paragraph)
{
    // Three paragraphs with empty lines between them, all in one text run, so the right place
    // cannot be found by counting the items in the contents.
    QMEntry* entry = richEntry(QStringLiteral(R"({"contents":[{"text":"Hello\n\nMiddle\n\nWorld\n"}]})"));
    QMPhoto* photo = newAttachment<QMPhoto>(store, QStringLiteral("P1"), nullptr);

    entry->appendAttachments({ photo });

    const QString json = entry->richTextJSON();
    const qsizetype world = json.indexOf(QStringLiteral("World"));
    // This has to stop the test: with "World" missing its position would be -1, and the comparison
    // below would hold for a moment placed anywhere.
    ASSERT_GE(world, 0) << json.toStdString();
    EXPECT_GT(json.indexOf(QStringLiteral(R"("identifier":"P1")")), world) << json.toStdString();
    EXPECT_EQ(entry->embeddedAttachments(), QList<QMAttachment*> { photo });
}

TEST_F(QMEntryAttachmentsTest, appending_an_empty_list_changes_nothing)
{
    QMEntry* entry = newEntry(store, photoEmbed(QStringLiteral("P1")));
    QMPhoto* photo = newAttachment<QMPhoto>(store, QStringLiteral("P1"), entry);
    // Saving clears the pending changes, so hasChanges() below speaks only of what happens
    // afterwards. The new order number is set on the photo and does not mark the entry.
    QMTestStore::save(store.mainContext());
    // Out of step with the text: any renumbering would make it 0.
    photo->setOrderInEntryValue(5);

    entry->appendAttachments({});

    EXPECT_FALSE(entry->hasChanges());
    EXPECT_EQ(entry->markdownText(), photoEmbed(QStringLiteral("P1")));
    EXPECT_EQ(photo->orderInEntryValue(), 5) << "the order is not renumbered";
}

TEST_F(QMEntryAttachmentsTest, rich_text_that_does_not_decode_is_not_replaced_by_an_append)
{
    // The text breaks off after the key, so it is not valid JSON.
    const QString broken = QStringLiteral(R"({"contents":[{"text":)");
    // Stored as both forms, as a sync would: the rich-text setter refuses it.
    QMEntry* entry = newEntry(store);
    entry->setRichTextJSON(broken, QStringLiteral("kept"));
    QMPhoto* photo = newAttachment<QMPhoto>(store, QStringLiteral("P1"), nullptr);
    // Has to be in place before the append, whose message it collects.
    storeside::LogCapture log;

    // The return value tells the caller that nothing was added. Both stored forms must stay as
    // they were, the broken one included, since it may be the only copy of what the user wrote.
    EXPECT_FALSE(entry->appendAttachments({ photo }));

    EXPECT_EQ(entry->richTextJSON(), broken);
    EXPECT_EQ(entry->markdownText(), QStringLiteral("kept"));
    // Refused whole: attached but never embedded, it was media the text did
    // not show, and the next embedding of such media wrote a body of the
    // media alone over the stored one.
    EXPECT_EQ(photo->entry(), nullptr) << "the attachment is not the entry's";
    EXPECT_TRUE(log.messages().join(u'\n').contains(QStringLiteral("Can't append attachments")));
}

// ---- Removing and replacing ----

TEST_F(QMEntryAttachmentsTest, removing_from_markdown_drops_its_links_and_links_to_missing_attachments)
{
    QMEntry* entry = newEntry(store);
    QMPhoto* removed = newAttachment<QMPhoto>(store, QStringLiteral("P1"), entry);
    QMPhoto* kept = newAttachment<QMPhoto>(store, QStringLiteral("P2"), entry);
    // The text links P1 twice, P2 once, and GONE, for which no attachment exists.
    entry->setMarkdownText(QStringLiteral("A ") + photoEmbed(QStringLiteral("P1")) + QStringLiteral(" B ")
        + photoEmbed(QStringLiteral("P2")) + QStringLiteral(" C ") + photoEmbed(QStringLiteral("GONE"))
        + QStringLiteral(" ") + photoEmbed(QStringLiteral("P1")));
    ASSERT_FALSE(entry->usingRichText());

    entry->removeAttachment(removed);

    // Only the links go and the spaces around them stay, so "A " and " B " meet with two spaces
    // between the letters. After C, the space before GONE and the one before the second P1 are
    // left.
    EXPECT_EQ(
        entry->markdownText(), QStringLiteral("A  B ") + photoEmbed(QStringLiteral("P2")) + QStringLiteral(" C  "));
    EXPECT_EQ(removed->entry(), nullptr);
    EXPECT_EQ(kept->entry(), entry);
}

TEST_F(QMEntryAttachmentsTest, removing_from_rich_text_drops_it_from_json_and_markdown)
{
    QMEntry* entry = richEntry(QStringLiteral(R"({"contents":[{"text":"Hello\n"}]})"));
    QMPhoto* removed = newAttachment<QMPhoto>(store, QStringLiteral("P1"), nullptr);
    QMAudio* kept = newAttachment<QMAudio>(store, QStringLiteral("A1"), nullptr);
    // Two separate appends put a photo and an audio into the text, so the removal has to pick out
    // one embedded object and leave its neighbour.
    entry->appendAttachments({ removed });
    entry->appendAttachments({ kept });
    // Shows that the photo really was in the text; without this the check for its absence would
    // prove nothing.
    ASSERT_TRUE(entry->richTextJSON().contains(QStringLiteral(R"("identifier":"P1")")));

    entry->removeAttachment(removed);

    EXPECT_FALSE(entry->richTextJSON().contains(QStringLiteral(R"("identifier":"P1")")))
        << entry->richTextJSON().toStdString();
    EXPECT_TRUE(entry->richTextJSON().contains(QStringLiteral(R"("identifier":"A1")")));
    EXPECT_FALSE(entry->markdownText().contains(attachmentLink(removed))) << entry->markdownText().toStdString();
    // The audio must remain linked as well as attached, so the removal has not rebuilt the text
    // without it.
    EXPECT_EQ(entry->embeddedAttachments(), QList<QMAttachment*> { kept }) << entry->markdownText().toStdString();
    EXPECT_TRUE(entry->markdownText().contains(QStringLiteral("Hello")));
    EXPECT_EQ(removed->entry(), nullptr);
    EXPECT_EQ(kept->entry(), entry);
}

TEST_F(QMEntryAttachmentsTest, removal_records_the_analytics_event_even_when_refused)
{
    QMPrefs* prefs = QMPrefs::sharedPrefs();
    // Another test in the same process may already have set the shared preferences, so they are
    // created only when there are none.
    if (!prefs) {
        auto created = QMPrefs::createWithSuiteName<QMPrefs>(
            QStringLiteral("com.quillmark.tests.attachments"), QStringLiteral("QM"));
        ASSERT_TRUE(created.ok());
        QMPrefs::setSharedPrefs(*created);
        prefs = QMPrefs::sharedPrefs();
    }
    // The preferences outlive this test, so the old setting is kept and put back once the removals
    // are done.
    const bool savedReporting = prefs->reportUsageMetrics();
    prefs->setReportUsageMetrics(true);
    QList<QMPathlogEvent> events;
    // The subscription is held in a variable for the length of the test. The list it appends to is
    // declared before it and so is destroyed after it.
    QMAnalyticsSubscription subscription = QMAnalyticsEventPublisher::shared()->subscribe(
        [&events](const QMPathlogEvent& event) { events.append(event); });

    QMEntry* entry = newEntry(store, QStringLiteral("x"));
    QMEntry* other = newEntry(store, QStringLiteral("y"));
    QMPDFAttachment* pdf = newAttachment<QMPDFAttachment>(store, QStringLiteral("F1"), entry);
    QMVideo* othersVideo = newAttachment<QMVideo>(store, QStringLiteral("V1"), other);
    entry->removeAttachment(pdf);
    // The video belongs to the other entry, so this removal is refused. The event is recorded all
    // the same, which makes it a count of attempts and not of deletions.
    entry->removeAttachment(othersVideo);

    prefs->setReportUsageMetrics(false);
    // This photo is the entry's own, so the removal is an allowed one. With reporting off it must
    // still add no event.
    entry->removeAttachment(newAttachment<QMPhoto>(store, QStringLiteral("P9"), entry));
    prefs->setReportUsageMetrics(savedReporting);

    // Two events for three calls: the PDF and the refused video. The check stops the test if the
    // number is wrong, because the lines below read both positions.
    ASSERT_EQ(events.size(), 2) << "nothing is recorded while usage reporting is off";
    for (const QMPathlogEvent& event : events)
        EXPECT_EQ(event.name, QStringLiteral("mac_attachment_delete"));
    // The type comes from the kind of the attachment, and it is the sole property sent: no
    // identifier and no text of the entry goes along.
    EXPECT_EQ(events.at(0).properties,
        (QMap<QString, QString> { { QStringLiteral("attachment_type"), QStringLiteral("pdf") } }));
    EXPECT_EQ(events.at(1).properties,
        (QMap<QString, QString> { { QStringLiteral("attachment_type"), QStringLiteral("video") } }));
}

TEST_F(QMEntryAttachmentsTest, another_entrys_attachment_is_neither_removed_nor_replaced)
{
    QMEntry* entry = newEntry(store, QStringLiteral("mine ") + photoEmbed(QStringLiteral("P1")));
    QMEntry* other = newEntry(store);
    QMPhoto* mine = newAttachment<QMPhoto>(store, QStringLiteral("P1"), entry);
    QMPhoto* theirs = newAttachment<QMPhoto>(store, QStringLiteral("P2"), other);
    QMPhoto* loose = newAttachment<QMPhoto>(store, QStringLiteral("P3"), nullptr);
    QMPhoto* replacement = newAttachment<QMPhoto>(store, QStringLiteral("N1"), nullptr);
    const QString before = entry->markdownText();
    storeside::LogCapture log;

    // The first photo belongs to another entry and the second to none. Both count as not this
    // entry's own, which is why the removal message is expected twice.
    entry->removeAttachment(theirs);
    entry->removeAttachment(loose);
    entry->replaceAttachment(theirs, replacement);

    EXPECT_EQ(entry->markdownText(), before);
    EXPECT_EQ(theirs->entry(), other);
    EXPECT_EQ(loose->entry(), nullptr);
    // A refused replacement must not take in the new photo either, or the entry would own a
    // picture that its text does not show.
    EXPECT_EQ(replacement->entry(), nullptr);
    EXPECT_EQ(mine->entry(), entry);
    const QStringList messages = log.messages();
    EXPECT_EQ(messages.count(QStringLiteral("Attempted to remove an attachment that belongs to another entry.")), 2);
    EXPECT_EQ(messages.count(QStringLiteral("Attempted to replace an attachment that belongs to another entry.")), 1);
}

TEST_F(QMEntryAttachmentsTest, replacing_in_markdown_puts_the_new_link_in_place)
{
    QMEntry* entry = newEntry(store);
    QMPhoto* old = newAttachment<QMPhoto>(store, QStringLiteral("P1"), entry);
    QMPhoto* kept = newAttachment<QMPhoto>(store, QStringLiteral("P2"), entry);
    QMPhoto* rotated = newAttachment<QMPhoto>(store, QStringLiteral("N1"), nullptr);
    entry->setMarkdownText(QStringLiteral("x ") + photoEmbed(QStringLiteral("P1")) + QStringLiteral(" y ")
        + photoEmbed(QStringLiteral("GONE")) + QStringLiteral(" z ") + photoEmbed(QStringLiteral("P2")));

    entry->replaceAttachment(old, rotated);

    // N1 stands exactly where P1 stood. The link to GONE, which has no attachment, is dropped in
    // the same pass, and its two spaces remain between y and z.
    EXPECT_EQ(entry->markdownText(),
        QStringLiteral("x ") + photoEmbed(QStringLiteral("N1")) + QStringLiteral(" y  z ")
            + photoEmbed(QStringLiteral("P2")));
    EXPECT_EQ(old->entry(), nullptr);
    EXPECT_EQ(rotated->entry(), entry);
    EXPECT_EQ(kept->entry(), entry);
}

TEST_F(QMEntryAttachmentsTest, replacing_in_rich_text_swaps_the_moment_in_json_and_markdown)
{
    QMEntry* entry = richEntry(QStringLiteral(R"({"contents":[{"text":"Before\n"}]})"));
    QMPhoto* old = newAttachment<QMPhoto>(store, QStringLiteral("P1"), nullptr);
    QMPhoto* rotated = newAttachment<QMPhoto>(store, QStringLiteral("N1"), nullptr);
    // The old photo goes in through an append, so that the JSON and the markdown both hold it
    // before the swap.
    entry->appendAttachments({ old });

    entry->replaceAttachment(old, rotated);

    const QString json = entry->richTextJSON();
    EXPECT_FALSE(json.contains(QStringLiteral(R"("identifier":"P1")"))) << json.toStdString();
    EXPECT_TRUE(json.contains(QStringLiteral(R"("identifier":"N1")"))) << json.toStdString();
    EXPECT_TRUE(entry->markdownText().contains(attachmentLink(rotated))) << entry->markdownText().toStdString();
    EXPECT_FALSE(entry->markdownText().contains(attachmentLink(old)));
    EXPECT_EQ(old->entry(), nullptr);
    EXPECT_EQ(rotated->entry(), entry);
    // Exactly one embedded attachment is left: the swap neither keeps the old moment beside the
    // new one nor adds the new one twice.
    EXPECT_EQ(entry->embeddedAttachments(), QList<QMAttachment*> { rotated });
}

// ---- Entries holding a photo-library photo ----

TEST_F(QMEntryAttachmentsTest, entries_containing_photo_match_photos_with_that_library_identifier_only)
{
    QMEntry* withPhoto = newEntry(store, kLine);
    QMEntry* withVideo = newEntry(store, kLine);
    QMEntry* withOtherPhoto = newEntry(store, kLine);
    QMEntry* withBoth = newEntry(store, kLine);
    // Attachments as the store holds them: their entity name recorded.
    auto fromLibrary = [](QMAttachment* attachment, const QString& libraryID) {
        attachment->setQm_entityName(attachment->entity()->name());
        attachment->setAppleLocalIdentifier(libraryID);
    };
    fromLibrary(newAttachment<QMPhoto>(store, QStringLiteral("P1"), withPhoto), QStringLiteral("LIB-1"));
    fromLibrary(newAttachment<QMVideo>(store, QStringLiteral("V1"), withVideo), QStringLiteral("LIB-1"));
    fromLibrary(newAttachment<QMPhoto>(store, QStringLiteral("P2"), withOtherPhoto), QStringLiteral("LIB-2"));
    fromLibrary(newAttachment<QMPhoto>(store, QStringLiteral("P3"), withBoth), QStringLiteral("LIB-2"));
    fromLibrary(newAttachment<QMPhoto>(store, QStringLiteral("P4"), withBoth), QStringLiteral("LIB-1"));
    QMTestStore::save(store.mainContext());

    const QList<QMEntry*> found = QMEntryQueries::entriesContainingPhoto(QStringLiteral("LIB-1"), store.mainContext());
    // The set ignores order, which the query is not held to here. It would also hide an entry
    // listed twice, so the size is checked separately.
    EXPECT_EQ(QSet<QMEntry*>(found.begin(), found.end()), (QSet<QMEntry*> { withPhoto, withBoth }));
    EXPECT_EQ(found.size(), 2);
    EXPECT_TRUE(QMEntryQueries::entriesContainingPhoto(QStringLiteral("LIB-9"), store.mainContext()).isEmpty());

    std::unique_ptr<QMManagedObjectContext> background = store.newPrivateContext();
    // LIB-2 is held by P2 and P3, so two entries match. Only the number is compared, because
    // objects from this context are not the ones made in the main context.
    EXPECT_EQ(QMEntryQueries::entriesContainingPhoto(QStringLiteral("LIB-2"), *background).size(), 2)
        << "a private context is entered synchronously";
}

// ---- Date, place and weather from an attachment ----

TEST_F(QMEntryAttachmentsTest, takes_date_zone_place_and_weather_from_the_attachment)
{
    // The client must be installed before the update, which asks for the weather as soon as it has
    // a date and a place.
    std::shared_ptr<FakeWeatherClient> client = installWeatherClient();
    QMEntry* entry = newEntry(store, kLine);
    QMPhoto* photo = newAttachment<QMPhoto>(store, QStringLiteral("P1"), entry);
    const QDateTime taken = QDateTime(QDate(2023, 6, 1), QTime(9, 30), Qt::UTC);
    photo->setDate(taken);
    QMLocation* photoPlace = place(48.85, 2.35, QStringLiteral("Europe/Paris"));
    photo->setLocation(photoPlace);

    // Date, time zone and place are there when this returns. The weather comes later through the
    // client, so the test runs the queue until it arrives.
    entry->updateMetdataWithAttachment(photo);

    EXPECT_EQ(entry->creationDate(), taken);
    EXPECT_EQ(entry->timeZone().id(), QByteArray("Europe/Paris"));
    ASSERT_NE(entry->location(), nullptr);
    EXPECT_NE(entry->location(), photoPlace) << "the entry gets a place of its own";
    EXPECT_EQ(entry->location()->latitude(), 48.85);
    ASSERT_TRUE(runUntil([&] { return entry->weather() != nullptr; }));
    EXPECT_EQ(entry->weather()->conditionsDescription(), QStringLiteral("Sunny"));
    // One request, made with the photo's own date and coordinates.
    EXPECT_EQ(client->requestedDates, QList<QDateTime> { taken });
    EXPECT_EQ(client->requestedCoordinates, (QList<std::pair<double, double>> { { 48.85, 2.35 } }));
}

TEST_F(QMEntryAttachmentsTest, missing_facts_or_a_failed_lookup_keep_the_entrys_weather)
{
    struct Case {
        const char* name;
        bool withDate;
        std::optional<double> latitude;
        bool withPlace;
        bool lookupFails;
        bool expectLookup;
    };
    // A lookup needs a date and a place with usable coordinates. The last case has a longitude of
    // 20 but no latitude, and that must stop the request before it reaches the client.
    const QList<Case> cases {
        { "lookup fails", true, 10.0, true, true, true },
        { "no date", false, 10.0, true, false, false },
        { "no place", true, std::nullopt, false, false, false },
        { "place without latitude", true, std::nullopt, true, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new client for each case, so the recorded requests start empty and a failure set for
        // one case does not carry over.
        std::shared_ptr<FakeWeatherClient> client = installWeatherClient();
        if (c.lookupFails)
            client->failure = QMError::fromRecord(QStringLiteral("FakeWeather"), 7);
        QMEntry* entry = newEntry(store, kLine);
        entry->setCreationDate(QDateTime(QDate(2020, 1, 1), QTime(8, 0), Qt::UTC));
        // The entry has a date, a place and weather of its own. A photo without a date or a place
        // must not cause a lookup made up from the entry's facts.
        entry->setLocation(place(1.0, 2.0), false, true);
        QMWeather* recorded = storedWeather(QStringLiteral("Rain"));
        entry->setWeather(recorded);
        QMPhoto* photo = newAttachment<QMPhoto>(store, QStringLiteral("P1"), entry);
        if (c.withDate)
            photo->setDate(QDateTime(QDate(2021, 5, 5), QTime(12, 0), Qt::UTC));
        if (c.withPlace)
            photo->setLocation(place(c.latitude, 20.0));
        storeside::LogCapture log;

        entry->updateMetdataWithAttachment(photo);
        // That nothing changed can be judged only after a queued reply has had its chance to run.
        // Without this wait a late overwrite would go unnoticed.
        drainMainQueue();

        EXPECT_EQ(client->requestedDates.size(), c.expectLookup ? 1 : 0);
        EXPECT_EQ(entry->weather(), recorded);
    }
}

TEST_F(QMEntryAttachmentsTest, a_recent_entry_without_any_place_captures_the_current_one)
{
    RecordedFetches fetches;
    // Counts the requests for the current place that carry exactly this date. Each entry in the
    // test gets a different date, so the date tells which entry asked.
    auto capturesFor = [&](const QDateTime& date) {
        qsizetype count = 0;
        for (const QMEntryMetadataFetcher::Request& request : fetches.requests()) {
            if (request.kind == QMEntryMetadataFetcher::Kind::CurrentLocation && request.date == date)
                ++count;
        }
        return count;
    };
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Three hours lies outside the two-hour limit and ninety minutes lies inside it, both far
    // enough from the limit that the running time of the test does not matter.
    const QDateTime old = now.addSecs(-3 * 3600);
    const QDateTime recent = now.addSecs(-90 * 60);

    QMEntry* oldEntry = newEntry(store, kLine);
    QMPhoto* oldPhoto = newAttachment<QMPhoto>(store, QStringLiteral("P1"), oldEntry);
    oldPhoto->setDate(old);
    oldEntry->updateMetdataWithAttachment(oldPhoto);

    QMEntry* placedEntry = newEntry(store, kLine);
    placedEntry->setLocation(place(1.0, 2.0), false, true);
    QMPhoto* placedPhoto = newAttachment<QMPhoto>(store, QStringLiteral("P2"), placedEntry);
    // One second later than the recent date: still within the limit, but a request for this entry
    // can be told from one for the entry without a place.
    placedPhoto->setDate(recent.addSecs(1));
    placedEntry->updateMetdataWithAttachment(placedPhoto);

    QMEntry* recentEntry = newEntry(store, kLine);
    QMPhoto* recentPhoto = newAttachment<QMPhoto>(store, QStringLiteral("P3"), recentEntry);
    recentPhoto->setDate(recent);
    recentEntry->updateMetdataWithAttachment(recentPhoto);

    // The entry that must ask is updated last and its request is waited for, so the two checks for
    // zero come after all three updates. Exactly one request is expected, so asking twice fails
    // too.
    ASSERT_TRUE(runUntil([&] { return capturesFor(recent) == 1; }));
    EXPECT_EQ(capturesFor(old), 0) << "two hours or more before now: no capture";
    EXPECT_EQ(capturesFor(recent.addSecs(1)), 0) << "an entry that has a place keeps it";
    // Asking for the current place does not get in the way of the date, which still comes from the
    // photo.
    EXPECT_EQ(recentEntry->creationDate(), recent);
}

} // namespace
