// Place search: request query items, replies and failures, no service, briefcase sections and
// titles, and distance-sorted results.
#include "core/model/HTTP/tests/FakeHTTPServer.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/EntryContext/QMPlaceSearchBriefcase.h"
#include "core/entities/EntryContext/QMPlaceSearchSquad.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Geocoding/QMPlaceSearchClient.h"
#include "core/entities/Places/tests/QMFakeLocationServices.h"
#include "core/entities/Places/tests/QMPlacesTestSupport.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

using testsupport::FakeHTTPReply;
using testsupport::FakeHTTPRequest;
using testsupport::FakeHTTPServer;

namespace {

// Tests place search from the HTTP request up to the list a user picks from. The client tests
// check addresses and replies, the briefcase tests check how found places are grouped into titled
// sections, and the squad tests run the whole path: a position or a chosen place starts requests,
// and the replies end up in the briefcase. The squad answers later, so its tests spin until the
// expected rows appear.
const QMLocationCoordinate2D kPlaceSearchCentre { 47.3769, 8.5417 };

// Builds a reply in the service's form from names and coordinates; the address is the name plus "
// Street". Names go into the JSON unescaped, so they must be plain words without quotes or percent
// signs.
QByteArray placeSearchResultsBody(const QList<std::pair<const char*, QMLocationCoordinate2D>>& places)
{
    QByteArray body = R"({"results": [)";
    for (qsizetype i = 0; i < places.size(); ++i) {
        // The comma goes before each entry but the first, which also keeps an empty list valid.
        body += (i ? "," : "")
            + QStringLiteral(R"({"name": "%1", "address": "%1 Street", "latitude": %2, "longitude": %3})")
                  .arg(QString::fromLatin1(places[i].first))
                  .arg(places[i].second.latitude, 0, 'g', 12)
                  .arg(places[i].second.longitude, 0, 'g', 12)
                  .toUtf8();
    }
    return body + "]}";
}

TEST(QMPlaceSearchClient, requests_carry_the_text_and_region_as_query_items_only)
{
    const QUrl base(QStringLiteral("https://places.test/ignored"));
    // The search text carries "&", "/", "?" and "=" to show that it can neither add query items
    // nor change the path. The path of the base address is replaced as well.
    const QUrl search
        = QMPlaceSearchClient::searchURL(base, QStringLiteral("Café & Bar/..?x=1"), kPlaceSearchCentre, 40233.6);
    EXPECT_EQ(search.path(), QStringLiteral("/places/search"));
    const QUrlQuery query(search);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("Café & Bar/..?x=1"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("latitude")).toDouble(), kPlaceSearchCentre.latitude);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("longitude")).toDouble(), kPlaceSearchCentre.longitude);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("span")).toDouble(), 40233.6);
    EXPECT_EQ(query.queryItems().size(), 4);

    const QUrl noRegion = QMPlaceSearchClient::searchURL(base, QStringLiteral("ab"), std::nullopt, 1);
    // Without a centre the span is dropped along with the coordinates, though one was passed: only
    // the text is sent.
    EXPECT_EQ(QUrlQuery(noRegion).queryItems().size(), 1);

    const QUrl nearby = QMPlaceSearchClient::nearbyURL(base, kPlaceSearchCentre, 100);
    EXPECT_EQ(nearby.path(), QStringLiteral("/places/nearby"));
    // Compared as text, since the radius has to be written as a plain number.
    EXPECT_EQ(QUrlQuery(nearby).queryItemValue(QStringLiteral("radius")), QStringLiteral("100"));
}

TEST(QMPlaceSearchClient, replies_give_results_empty_lists_or_failures)
{
    // A place needs a usable coordinate but no name: "B" is dropped and the nameless one at -3.5,
    // 170 is kept, giving 2. Latitude 91 is out of range, so that list is empty, which is still a
    // success. An object in place of the array, or status 500 with a well-formed body, is a
    // failure.
    const struct {
        const char* name;
        FakeHTTPReply reply;
        // Zero and no value mean different things here: zero is an answer with an empty list.
        std::optional<int> results; // none: a failure
    } cases[] = {
        { "two places and one without a coordinate",
            { 200, R"({"results": [{"name": "A", "latitude": 1, "longitude": 2}, {"name": "B"},
                                 {"address": "C St", "latitude": -3.5, "longitude": 170}]})" },
            2 },
        { "empty", { 200, R"({"results": []})" }, 0 },
        { "out of range dropped", { 200, R"({"results": [{"latitude": 91, "longitude": 0}]})" }, 0 },
        { "malformed", { 200, R"({"results": [)" }, std::nullopt },
        { "no results array", { 200, R"({"results": {}})" }, std::nullopt },
        { "server error", { 500, R"({"results": []})" }, std::nullopt },
    };
    FakeHTTPServer server;
    QMPlaceSearchClient client(server.baseURL());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setHandler([&](const FakeHTTPRequest&) { return c.reply; });
        std::optional<QMResult<QList<QMPlaceSearchResult>>> answer;
        int calls = 0;
        client.search(
            QStringLiteral("ab"), kPlaceSearchCentre, 1000, [&](const QMResult<QList<QMPlaceSearchResult>>& results) {
                ++calls;
                answer = results;
            });
        ASSERT_TRUE(fakeplaces::spinUntil([&] { return calls > 0; }));
        // The callback may come once per search, whether it brings results or a failure.
        EXPECT_EQ(calls, 1);
        if (!c.results) {
            EXPECT_FALSE(answer->ok());
            continue;
        }
        ASSERT_TRUE(answer->ok()) << qPrintable(answer->error().description());
        EXPECT_EQ((*answer)->size(), *c.results);
    }
    server.setHandler([](const FakeHTTPRequest&) {
        return FakeHTTPReply { 200,
            R"({"results": [{"name": "A", "address": "A St", "latitude": 1, "longitude": 2}]})" };
    });
    std::optional<QList<QMPlaceSearchResult>> found;
    // The nearby search goes through the same reply format, this time checked field by field.
    client.nearby(
        kPlaceSearchCentre, 100, [&](const QMResult<QList<QMPlaceSearchResult>>& results) { found = *results; });
    ASSERT_TRUE(fakeplaces::spinUntil([&] { return found.has_value(); }));
    EXPECT_EQ(*found, (QList<QMPlaceSearchResult> { { "A", "A St", { 1, 2 } } }));
}

TEST(QMPlaceSearchClient, without_a_service_nothing_is_sent)
{
    // Braces, because with parentheses this line would declare a function instead of a client.
    QMPlaceSearchClient client { QUrl() };
    EXPECT_FALSE(client.isAvailable());
    bool called = false;
    client.search(QStringLiteral("ab"), std::nullopt, 1, [&](const auto&) { called = true; });
    // A callback that had only been queued would run here, so the check below covers late calls
    // too. Without a service the search drops the callback silently, and a caller must not wait
    // for it.
    platform::DispatchQueue::drainMainQueue();
    EXPECT_FALSE(called);
}

TEST(QMPlaceSearchBriefcase, sections_follow_the_kinds_order_with_their_titles_and_identifiers)
{
    QMPlaceSearchBriefcase briefcase;
    EXPECT_EQ(briefcase.countForFolderType(QMPlaceSearchFolder::searchedPlaces), 0);
    // A kind that was never filled counts as 0 but gives no list, so callers have to tell "absent"
    // from "empty".
    EXPECT_FALSE(briefcase.itemsOfType(QMPlaceSearchFolder::searchedPlaces).has_value());

    QMTestStore store;
    QMLocation* saved = QMLocation::insertInManagedObjectContext(&store.mainContext());
    saved->setPlaceName(QStringLiteral("Name"));
    saved->setUserLabel(QStringLiteral("Home"));
    // Built as a saved place from a search and then filed under the nearby saved places, so that
    // its own type and its folder differ.
    QMPlaceSearchFile inNearby = QMPlaceSearchSaved(saved);
    const QMPlaceSearchFile venue
        = QMPlaceSearchMapKitResult({ "Kiosk", "Main St", kPlaceSearchCentre }, QMPlaceSearchFolder::nearbyVenues);
    // Given in the reverse of the expected order: the sections are arranged by kind, not by
    // insertion. The current place has no location behind it.
    briefcase.setFolders({ { QMPlaceSearchFolder::nearbySavedPlaces, { inNearby } },
        { QMPlaceSearchFolder::nearbyVenues, { venue, venue } },
        { QMPlaceSearchFolder::currentPlace, { QMPlaceSearchCurrent(nullptr) } } });
    ASSERT_EQ(briefcase.sectionCount(), 3);
    EXPECT_EQ(briefcase.folderTypeForSection(0), QMPlaceSearchFolder::currentPlace);
    EXPECT_EQ(briefcase.folderTypeForSection(1), QMPlaceSearchFolder::nearbyVenues);
    EXPECT_EQ(briefcase.sectionTitle(0), QStringLiteral("Marked Location"));
    EXPECT_EQ(briefcase.sectionTitle(2), QStringLiteral("Nearby Locations in My Journal"));
    EXPECT_EQ(briefcase.eventTrackingIdentifier(1), QStringLiteral("nearbyVenues"));
    EXPECT_EQ(briefcase.rowCountForSection(1), 2);
    // The row comes first and the section second. The file keeps its own type even though section
    // 2 is the nearby saved places.
    EXPECT_EQ(briefcase.itemForRow(0, 2).type, QMPlaceSearchFolder::searchedSavedPlaces);
    // The user's label wins over the place name "Name".
    EXPECT_EQ(briefcase.itemForRow(0, 2).title(), QStringLiteral("Home"));
    EXPECT_EQ(briefcase.itemForRow(0, 1).title(), QStringLiteral("Kiosk"));
    // A current place without a location gives empty texts, so a list can show it without a check
    // of its own.
    EXPECT_TRUE(briefcase.itemForRow(0, 0).title().isEmpty());
    EXPECT_TRUE(briefcase.itemForRow(0, 0).subtitle().isEmpty());

    QList<std::pair<bool, int>> calls;
    // Each section is announced by a call with a null file before its rows, so a callback must
    // test the pointer. Three sections with 1, 2 and 1 files make 3 + 4 = 7 calls.
    briefcase.enumerateFiles([&](const QMPlaceSearchFile* file, int section) {
        calls.append({ file != nullptr, section });
    });
    EXPECT_EQ(calls,
        (QList<std::pair<bool, int>> {
            { false, 0 }, { true, 0 }, { false, 1 }, { true, 1 }, { true, 1 }, { false, 2 }, { true, 2 } }));
    EXPECT_TRUE(briefcase.containsEssentiallySameLocation(venue.location));
    // 6 is the last raw value with a kind; 7 gives no value.
    EXPECT_FALSE(QMPlaceSearchFolderFromRawValue(7).has_value());
    EXPECT_EQ(QMPlaceSearchFolderFromRawValue(6), QMPlaceSearchFolder::userLocation);
}

TEST(QMPlaceSearchBriefcase, the_location_history_title_names_the_entry_time_or_nothing)
{
    QMPlaceSearchBriefcase briefcase;
    // A fixed format in place of the default keeps the title independent of the machine's language
    // and clock settings.
    briefcase.timeFormatter = [](const QDateTime& date) { return date.toString(QStringLiteral("h:mm AP")); };
    briefcase.setFolders({ { QMPlaceSearchFolder::locationHistory, { QMPlaceSearchFile {} } } });
    // Without a date the title just ends after "at ", with the trailing space left in.
    EXPECT_EQ(briefcase.sectionTitle(0), QStringLiteral("Location History at "));
    briefcase.currentDate = QDateTime(QDate(2024, 3, 5), QTime(15, 45));
    EXPECT_EQ(briefcase.sectionTitle(0), QStringLiteral("Location History at 3:45 PM"));
}

// Joins a squad to a store, a local server and a position source that the test controls. The squad
// gets the server's address through its client, so server and store have to exist before it is
// created in SetUp.
class QMPlaceSearchSquadTest : public ::testing::Test {
protected:
    QMTestStore store;
    FakeHTTPServer server;
    std::shared_ptr<QMPlaceSearchSquad> squad;
    int updates = 0;
    // Holds the block the squad passes when it asks for a position. The test calls it when it
    // wants the position to arrive; until then it is empty.
    QMLocationManager::LocationBlock positionAnswer;

    void SetUp() override
    {
        // Replies depend on the path: nearby requests find one kiosk, other requests find two
        // places. "Far" at an offset of 900 comes before "Near" at 90, so the order must come from
        // the squad and not from the server.
        server.setHandler([](const FakeHTTPRequest& request) {
            if (request.target.startsWith("/places/nearby"))
                return FakeHTTPReply { 200, placeSearchResultsBody({ { "Kiosk", kPlaceSearchCentre } }) };
            return FakeHTTPReply { 200,
                placeSearchResultsBody({ { "Far", placestest::offsetCoordinate(kPlaceSearchCentre, 900) },
                    { "Near", placestest::offsetCoordinate(kPlaceSearchCentre, 90) } }) };
        });
        squad = QMPlaceSearchSquad::create(store.mainContext(), std::make_shared<QMPlaceSearchClient>(server.baseURL()),
            [this](QMLocationManager::LocationBlock block) { positionAnswer = block; });
        squad->updateHandler = [this](QMPlaceSearchSquad&) { ++updates; };
    }

    // The paths and queries received so far, in order of arrival.
    QList<QByteArray> targets()
    {
        QList<QByteArray> sent;
        for (const FakeHTTPRequest& request : server.requests())
            sent.append(request.target);
        return sent;
    }
    // A kind that is missing from the briefcase gives an empty list, so a comparison fails plainly
    // instead of reading an absent value.
    QStringList titles(QMPlaceSearchFolder folder)
    {
        QStringList result;
        for (const QMPlaceSearchFile& file :
            squad->briefcase().itemsOfType(folder).value_or(QList<QMPlaceSearchFile>()))
            result.append(file.title());
        return result;
    }
};

TEST_F(QMPlaceSearchSquadTest, a_position_starts_the_venue_search_and_text_results_sort_by_distance)
{
    // Activation must ask for a position, and the check that follows guards the call of a block
    // that would otherwise be empty.
    squad->activate();
    ASSERT_TRUE(positionAnswer);
    // The answer sets the current location and by itself starts the venue search; no search text
    // is needed for that.
    positionAnswer(QMLocation::locationForCLLocation(
                       QMLocationFix::withCoordinate(kPlaceSearchCentre.latitude, kPlaceSearchCentre.longitude)),
        true);
    EXPECT_TRUE(squad->haveCurrentLocation());
    // The venue reply has to be in before the next steps, so the requests listed below already
    // include it.
    ASSERT_TRUE(fakeplaces::spinUntil(
        [&] { return squad->briefcase().countForFolderType(QMPlaceSearchFolder::nearbyVenues) == 1; }));
    EXPECT_EQ(titles(QMPlaceSearchFolder::nearbyVenues), QStringList { QStringLiteral("Kiosk") });

    // Spaces around the text do not count: " b " is as long as "bar", but one letter remains and
    // that is too short to search, even when a search is forced.
    squad->setSearchTerm(QStringLiteral(" b "));
    squad->forceSearch();
    EXPECT_FALSE(squad->briefcase().itemsOfType(QMPlaceSearchFolder::searchedPlaces).has_value());
    for (const QByteArray& target : targets())
        EXPECT_FALSE(target.startsWith("/places/search")) << target.constData();

    squad->setSearchTerm(QStringLiteral("bar"));
    squad->forceSearch();
    ASSERT_TRUE(fakeplaces::spinUntil(
        [&] { return squad->briefcase().countForFolderType(QMPlaceSearchFolder::searchedPlaces) == 2; }));
    // Sorted by distance from the position, so the nearer place comes first although the server
    // sent it last.
    EXPECT_EQ(
        titles(QMPlaceSearchFolder::searchedPlaces), (QStringList { QStringLiteral("Near"), QStringLiteral("Far") }));
    // The text search was sent after the venue search, so the last request is the one to read.
    const QUrlQuery sent(QUrl(QString::fromUtf8(targets().last())));
    EXPECT_EQ(sent.queryItemValue(QStringLiteral("q")), QStringLiteral("bar"));
    EXPECT_DOUBLE_EQ(sent.queryItemValue(QStringLiteral("span")).toDouble(), 40233.6);
    // How often the handler runs is left open; it is enough that it was told of changes.
    EXPECT_GT(updates, 0);
}

TEST_F(QMPlaceSearchSquadTest, a_selection_searches_at_once_and_lists_the_place_and_the_visit_at_the_date)
{
    // The squad fills just the kinds in this list, so the history has to be named before the date
    // is set.
    squad->briefcaseFolders.append(QMPlaceSearchFolder::locationHistory);
    const QDateTime arrival = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    QMVisit* visit = QMVisit::insertInManagedObjectContext(&store.mainContext());
    visit->setArrivalDate(arrival);
    visit->setDepartureDate(arrival.addSecs(1800));
    QMTestStore::save(store.mainContext());
    // The date is the arrival itself, which must count as being within the visit.
    squad->setCurrentDate(arrival);
    squad->setSearchTerm(QStringLiteral("bar"));

    // The detached object owns the location, and the raw pointer passed on below is good only
    // while this variable lives.
    QMDetachedObject chosen = QMLocation::locationForCLLocation(
        QMLocationFix::withCoordinate(kPlaceSearchCentre.latitude, kPlaceSearchCentre.longitude));
    // No forceSearch follows and the squad was never activated: the selection alone supplies the
    // centre and starts the search for "bar".
    squad->setSelectedLocation(static_cast<QMLocation*>(chosen.get()));
    EXPECT_NE(squad->selectedLocation(), chosen.get()) << "kept as a copy";
    ASSERT_TRUE(squad->currentPlace().has_value());
    // The current place and the history are checked without a wait, so both must be in the
    // briefcase when the setter returns; the text results need the server.
    EXPECT_EQ(squad->briefcase().countForFolderType(QMPlaceSearchFolder::currentPlace), 1);
    const auto history = squad->briefcase().itemsOfType(QMPlaceSearchFolder::locationHistory);
    ASSERT_TRUE(history.has_value());
    // The duration is the departure minus the arrival in seconds, here the 1800 stored above.
    EXPECT_DOUBLE_EQ(history->first().duration, 1800);
    ASSERT_TRUE(fakeplaces::spinUntil(
        [&] { return squad->briefcase().countForFolderType(QMPlaceSearchFolder::searchedPlaces) == 2; }));

    // The same place again (within 5 m) searches nothing new.
    const qsizetype sent = server.requests().size();
    // A difference of 0.00001 degrees of latitude is roughly 1.1 m, well under the limit of 5 m,
    // so this counts as the same place.
    QMDetachedObject again = QMLocation::locationForCLLocation(
        QMLocationFix::withCoordinate(kPlaceSearchCentre.latitude + 0.00001, kPlaceSearchCentre.longitude));
    squad->setSelectedLocation(static_cast<QMLocation*>(again.get()));
    EXPECT_EQ(server.requests().size(), sent);
    // The repeated selection must not add a second current place either.
    EXPECT_EQ(squad->briefcase().countForFolderType(QMPlaceSearchFolder::currentPlace), 1);

    // A kind left out of the folders goes at the next rebuild.
    squad->briefcaseFolders.removeAll(QMPlaceSearchFolder::currentPlace);
    // Changing the list does nothing by itself. The forced search brings the rebuild, which may
    // come later, hence the wait below.
    squad->forceSearch();
    EXPECT_TRUE(fakeplaces::spinUntil(
        [&] { return !squad->briefcase().itemsOfType(QMPlaceSearchFolder::currentPlace).has_value(); }));
}

} // namespace
