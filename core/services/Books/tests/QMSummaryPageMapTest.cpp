// The summary page's map image against a fake map server on 127.0.0.1.

#include "core/services/Books/QMMapMarkerClustering.h"
#include "core/services/Books/QMSummaryPageMap.h"

#include "core/model/HTTP/tests/FakeHTTPServer.h"
#include "core/model/Store/tests/LogCapture.h"

#include <QBuffer>
#include <QHostAddress>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace summarymaptest {

using Coordinates = QMSummaryPageMap::Coordinates;

// The tests look for this text in the request, where it must be, and in every captured log line,
// where it must not be.
constexpr char kToken[] = "pk.test-map-token-0123456789";
// 5.5 x 8.5 inches.
const QSizeF kBookPage(396, 612);
const QMLocationCoordinate2D kParis { 48.8566, 2.3522 };

// The fetch blocks its thread, so the server answers from a thread of its own.
class MapServerThread : public QThread {
public:
    // Returns once the server is up, so server() and baseURL() can be used straight away. The wait
    // checks m_server, so it also ends if the thread has announced itself before the wait begins.
    MapServerThread()
    {
        start();
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return m_server != nullptr; });
    }
    ~MapServerThread() override
    {
        // The event loop has to end and the thread has to be joined before the members go, as
        // destroying a running QThread aborts the program.
        quit();
        wait();
    }
    testsupport::FakeHTTPServer& server() { return *m_server; }
    QUrl baseURL() const { return m_baseURL; }

protected:
    void run() override
    {
        // The server is created inside run() so that it belongs to this thread and is served by
        // the event loop below. It lives until exec() returns, which keeps the pointer in m_server
        // valid up to the destructor.
        testsupport::FakeHTTPServer server;
        {
            std::lock_guard lock(m_mutex);
            // The address is stored before the pointer and under the same lock. Whoever sees
            // m_server set therefore also sees the finished address, and baseURL() needs no lock.
            m_baseURL = server.baseURL();
            m_server = &server;
        }
        m_ready.notify_all();
        exec();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    // Not owned: it points to the local server in run().
    testsupport::FakeHTTPServer* m_server = nullptr;
    QUrl m_baseURL;
};

// Encodes a real PNG in memory, so that the fetch has to decode the reply as it would a map.
QByteArray pngOfSize(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class QMSummaryPageMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default reply is 6 by 4 pixels, unlike the size asked for, so an image of that size
        // must have come from the reply. Tests that need another answer replace the handler.
        m_thread.server().setHandler([](const testsupport::FakeHTTPRequest&) {
            return testsupport::FakeHTTPReply { 200, pngOfSize(6, 4), "image/png" };
        });
    }

    QMSummaryPageMapSettings settings() const
    {
        QMSummaryPageMapSettings settings;
        settings.serviceURL = m_thread.baseURL();
        settings.accessToken = QString::fromLatin1(kToken);
        settings.timeout = std::chrono::milliseconds(5000);
        return settings;
    }

    QMSummaryPageMap map(const Coordinates& coordinates, bool useMaps = true) const
    {
        return map(coordinates, settings(), useMaps);
    }
    QMSummaryPageMap map(
        const Coordinates& coordinates, const QMSummaryPageMapSettings& settings, bool useMaps = true) const
    {
        QMSummaryPageMap::Page page;
        page.coordinates = coordinates;
        // The debug callback keeps a pointer to the fixture and adds each line to m_debugLines, so
        // the returned object must not outlive the test.
        return QMSummaryPageMap(
            page, kBookPage, useMaps, settings, nullptr, [this](const QString& line) { m_debugLines.append(line); });
    }

    // The request targets in the order they arrived; tests take front() or back() and rely on that
    // order.
    QList<QByteArray> targets() const
    {
        QList<QByteArray> targets;
        for (const testsupport::FakeHTTPRequest& request : m_thread.server().requests())
            targets.append(request.target);
        return targets;
    }

    // Mutable because the const helpers call server(), which is not const, and because the debug
    // callback appends to the list below.
    mutable MapServerThread m_thread;
    mutable QStringList m_debugLines;
};

TEST_F(QMSummaryPageMapTest, one_place_is_shown_at_its_position_with_the_highest_zoom)
{
    const std::optional<QImage> image = map({ kParis }).fetchMapImage();

    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(6, 4));
    ASSERT_EQ(m_thread.server().requests().size(), 1);
    EXPECT_EQ(m_thread.server().requests().front().method, "GET");
    // Longitude comes before latitude in the URL, the reverse of the coordinate's own order, and
    // both have six decimals. The 14 after the position is the zoom. The image's 828 by 1280 has
    // close to the proportions of the 396 by 612 page.
    EXPECT_EQ(targets().front(),
        QByteArray("/styles/v1/mapbox/streets-v11/static/pin-s+45C0FE(2.352200,48.856600)/"
                   "2.352200,48.856600,14/828x1280@2x?access_token=")
            + kToken);
}

TEST_F(QMSummaryPageMapTest, distant_places_let_the_service_fit_them_and_near_places_are_positioned)
{
    // One place is 1.37 degrees of longitude from Paris and the other 0.14. For the far one the
    // URL says "auto" and adds a padding; for the near one it holds a position and has no padding.
    const struct {
        const char* name;
        QMLocationCoordinate2D other;
        bool automatic;
    } cases[] = {
        // About 100 km east of Paris.
        { "100_km", { 48.8566, 3.7175 }, true },
        // About 10 km east of Paris.
        { "10_km", { 48.8566, 2.4887 }, false },
    };
    for (const auto& c : cases) {
        // The server keeps the requests of earlier cases, so the count is compared with the one
        // before this fetch.
        const qsizetype before = m_thread.server().requests().size();
        ASSERT_TRUE(map({ kParis, c.other }).fetchMapImage()) << c.name;
        ASSERT_EQ(m_thread.server().requests().size(), before + 1) << c.name;
        const QString target = QString::fromLatin1(targets().back());
        EXPECT_EQ(target.contains(QStringLiteral("/auto/828x1280@2x?")), c.automatic) << c.name << target.toStdString();
        EXPECT_EQ(target.endsWith(QStringLiteral("&padding=50")), c.automatic) << c.name << target.toStdString();
        EXPECT_EQ(target.count(QStringLiteral("pin-s+45C0FE(")), 2) << c.name;
    }
}

TEST_F(QMSummaryPageMapTest, nothing_is_requested_without_places_settings_or_maps)
{
    // Each changed copy lacks just one setting, so a case fails for that reason alone.
    QMSummaryPageMapSettings noToken = settings();
    noToken.accessToken.clear();
    QMSummaryPageMapSettings noHost = settings();
    noHost.serviceURL = QUrl();
    const struct {
        const char* name;
        Coordinates coordinates;
        QMSummaryPageMapSettings settings;
        bool useMaps;
    } cases[] = {
        { "no_places", {}, settings(), true },
        { "only_null_island", { { 0, 0 }, { 0, 0 } }, settings(), true },
        { "no_token", { kParis }, noToken, true },
        { "no_host", { kParis }, noHost, true },
        { "maps_off", { kParis }, settings(), false },
        { "defaults", { kParis }, QMSummaryPageMapSettings(), true },
    };
    for (const auto& c : cases)
        EXPECT_FALSE(map(c.coordinates, c.settings, c.useMaps).fetchMapImage()) << c.name;
    // An empty result could also come from a failed fetch. That no request arrived shows the fetch
    // gave up before using the network.
    EXPECT_TRUE(m_thread.server().requests().isEmpty());
}

TEST_F(QMSummaryPageMapTest, a_reply_that_is_no_image_gives_no_map_and_a_warning_without_the_token)
{
    // The reply arrives in full but its body is JSON, so the failure lies in decoding the image
    // and not in the transfer.
    m_thread.server().setHandler([](const testsupport::FakeHTTPRequest&) {
        return testsupport::FakeHTTPReply { 401, R"({"message":"Not Authorized - Invalid Token"})",
            "application/json" };
    });
    // The capture has to exist before the fetch, or the warning would be missed.
    storeside::LogCapture log;

    EXPECT_FALSE(map({ kParis }).fetchMapImage());

    EXPECT_EQ(m_thread.server().requests().size(), 1);
    const QStringList messages = log.messages();
    ASSERT_EQ(messages.filter(QStringLiteral("Failed to generate map for URL ")).size(), 1)
        << messages.join('\n').toStdString();
    const QString warning = messages.filter(QStringLiteral("Failed to generate map for URL ")).front();
    EXPECT_TRUE(warning.contains(QStringLiteral("/styles/v1/mapbox/streets-v11/static/pin-s+45C0FE(")));
    // The warning ends with the error, and "nil" stands for none, since the transfer itself went
    // through. The time-out test below expects the opposite.
    EXPECT_TRUE(warning.endsWith(QStringLiteral(": nil"))) << warning.toStdString();
    EXPECT_FALSE(warning.contains(QString::fromLatin1(kToken)));
}

TEST_F(QMSummaryPageMapTest, a_server_that_never_answers_ends_in_the_time_out)
{
    QTcpServer silent; // accepts connections (through the backlog) and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QMSummaryPageMapSettings quick = settings();
    quick.serviceURL = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
    // Short enough to keep the test quick; the usual 5 seconds would be spent waiting in full.
    quick.timeout = std::chrono::milliseconds(150);
    storeside::LogCapture log;

    EXPECT_FALSE(map({ kParis }, quick).fetchMapImage());

    const QStringList warnings = log.messages().filter(QStringLiteral("Failed to generate map for URL "));
    ASSERT_EQ(warnings.size(), 1);
    // A time-out is an error of the transfer, so its text stands where the previous test finds
    // "nil".
    EXPECT_FALSE(warnings.front().endsWith(QStringLiteral(": nil"))) << warnings.front().toStdString();
    EXPECT_FALSE(warnings.front().contains(QString::fromLatin1(kToken)));
}

TEST_F(QMSummaryPageMapTest, no_logged_line_holds_the_token)
{
    storeside::LogCapture log;
    // Two places 100 km apart make the fetch succeed, so this covers the lines logged on success;
    // the failure warnings are checked in the tests above.
    ASSERT_TRUE(map({ kParis, { 48.8566, 3.7175 } }).fetchMapImage());

    // Asserts that the line exists first, because a search for the token in an empty log would
    // pass without proving anything.
    ASSERT_EQ(m_debugLines.filter(QStringLiteral("Grabbing Map - Distance (")).size(), 1);
    const QString grabbing = m_debugLines.filter(QStringLiteral("Grabbing Map - Distance (")).front();
    // The request carries the token ahead of "&padding=50". In the logged URL the padding follows
    // the question mark directly, so the token's whole parameter has been taken out.
    EXPECT_TRUE(grabbing.contains(QStringLiteral("/auto/828x1280@2x?padding=50)"))) << grabbing.toStdString();
    for (const QString& line : m_debugLines + log.messages())
        EXPECT_FALSE(line.contains(QString::fromLatin1(kToken))) << line.toStdString();
}

TEST_F(QMSummaryPageMapTest, many_places_become_at_most_80_markers_and_markers_are_capped_at_100)
{
    // A grid of 40 by 40 places a quarter of a degree apart, 1600 in all, far above both limits.
    Coordinates many;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
            many.append({ 40.0 + i * 0.25, -5.0 + j * 0.25 });
    ASSERT_TRUE(map(many).fetchMapImage());
    ASSERT_EQ(m_thread.server().requests().size(), 1);
    const qsizetype pins = QString::fromLatin1(targets().front()).count(QStringLiteral("pin-s+"));
    // More than one pin is required too, as folding everything into a single marker would also
    // satisfy the limit of 80.
    EXPECT_GT(pins, 1);
    EXPECT_LE(pins, 80);

    // Markers handed over unclustered are cut at 100.
    const QMSummaryPageMap page = map({});
    // Calling mapImageURL directly skips the clustering that the fetch does first, so its own
    // limit cuts the 1600 places to 100.
    const QUrl url = page.mapImageURL(many, page.mapRegion(many, kBookPage), kBookPage);
    EXPECT_EQ(url.toString().count(QStringLiteral("pin-s+")), 100);
}

TEST_F(QMSummaryPageMapTest, the_region_fits_the_page_and_keeps_every_place_within_its_central_part)
{
    const QMSummaryPageMap page = map({});
    const Coordinates places { kParis, { 51.5072, -0.1276 }, { 41.3874, 2.1686 }, { 52.5200, 13.4050 } };
    const MKCoordinateRegion region = page.mapRegion(places, kBookPage);

    EXPECT_NEAR(region.span.longitudeDelta / region.span.latitudeDelta, 396.0 / 612.0, 1e-9);
    // A region around the same centre with 0.9 of the span, which leaves 5 percent free at each
    // edge. The tiny addition allows for rounding when a place lies exactly on the border.
    const MKCoordinateRegion central { region.center,
        { 0.9 * region.span.latitudeDelta + 1e-9, 0.9 * region.span.longitudeDelta + 1e-9 } };
    for (const QMLocationCoordinate2D& place : places)
        EXPECT_TRUE(QMMKCoordinateRegionContainsCoordinate(central, place)) << place.latitude << "," << place.longitude;

    // One place: the smallest span of the highest zoom, on the short side.
    const MKCoordinateRegion single = page.mapRegion({ kParis }, kBookPage);
    // The value is 360 / 2^14, in line with the highest zoom of 14. It applies to longitude
    // because the page is narrower than high; latitude gets more by 612 / 396, about 0.034.
    EXPECT_NEAR(single.span.longitudeDelta, 0.02197265625, 1e-12);
    EXPECT_NEAR(single.center.latitude, kParis.latitude, 1e-12);
}

TEST_F(QMSummaryPageMapTest, zoom_levels)
{
    const QMSummaryPageMap page = map({});
    // The expected levels agree with log2(360 / wider side) + 2 in whole levels, at most 14. For
    // 45 degrees that is 3 + 2 = 5, for 1 degree 8.49 + 2 gives 10, and for the full 360 it is 2.
    const struct {
        double latSpan;
        double lonSpan;
        int zoom;
    } cases[] = {
        { 1, 1, 10 },
        { 0.02197265625, 0.02197265625, 14 }, // 16, kept at the highest
        { 0.001, 0.001, 14 },
        { 1, 45, 5 }, // the wider side decides
        { 180, 360, 2 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(page.mapZoomLevel({ { 0, 0 }, { c.latSpan, c.lonSpan } }), c.zoom) << c.latSpan << "x" << c.lonSpan;
}

TEST(QMMapMarkerClustering, clusters_never_overlap_and_stay_within_the_limit)
{
    std::vector<MKMapPoint> points;
    // Scattered by remainders instead of random numbers, so each run gets the same points: x from
    // 1000 to 1499 and y from 2000 to 2699.
    for (int i = 0; i < 300; ++i)
        points.push_back({ 1000.0 + (i * 37 % 500), 2000.0 + (i * 91 % 700) });
    points.push_back({ 50000, 50000 }); // outside the rectangle
    const MKMapRect within { { 0, 0 }, { 10000, 10000 } };
    const MKMapSize box { 20, 20 };

    const struct {
        std::size_t maximum;
    } cases[] = { { 80 }, { 5 }, { 1 } };
    for (const auto& c : cases) {
        const std::vector<MKMapPoint> centres = QMClusterMapPoints(points, box, within, c.maximum);
        // The checks below would all pass on an empty result, so it is ruled out first.
        ASSERT_FALSE(centres.empty());
        EXPECT_LE(centres.size(), c.maximum);
        for (std::size_t i = 0; i < centres.size(); ++i) {
            // The point at 50000 must be left out before any averaging, or it would form a marker
            // of its own or pull another one towards it.
            EXPECT_LT(centres[i].x, 10000);
            // Starting at i + 1 compares each pair once. Two boxes overlap when the centres are
            // closer than the box in both directions, so exactly 20 apart in one of them is
            // allowed.
            for (std::size_t j = i + 1; j < centres.size(); ++j)
                EXPECT_FALSE(std::abs(centres[i].x - centres[j].x) < box.width
                    && std::abs(centres[i].y - centres[j].y) < box.height)
                    << c.maximum << ": " << i << " and " << j;
        }
    }
    // Points far apart keep a marker each; points on top of each other share one at their mean.
    const std::vector<MKMapPoint> apart
        = QMClusterMapPoints({ { 10, 10 }, { 500, 500 }, { 504, 506 } }, box, within, 80);
    // The points at 500, 500 and 504, 506 are 4 and 6 apart, less than the box of 20, and merge at
    // (502, 503). The one at 10, 10 keeps its exact place and comes first.
    ASSERT_EQ(apart.size(), 2u);
    EXPECT_DOUBLE_EQ(apart[0].x, 10);
    EXPECT_DOUBLE_EQ(apart[1].x, 502);
    EXPECT_DOUBLE_EQ(apart[1].y, 503);
    // With no point inside the rectangle the result is empty, even though the input is not.
    EXPECT_TRUE(QMClusterMapPoints({ { 50000, 50000 } }, box, within, 80).empty());
}

} // namespace summarymaptest
