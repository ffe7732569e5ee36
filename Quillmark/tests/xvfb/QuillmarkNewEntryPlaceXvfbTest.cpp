// A new entry made in the program (New Entry, then typing) takes its place
// from the desktop's position service: the program reaches a fake of that
// service on the bus it knows as the system bus, through QtPositioning as
// on any desktop, and asks the place service of its settings for the
// names. The bar under the entry shows the place while the program runs,
// and the store read after the program quit keeps it. Without a position
// service the entry simply has no place.

#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "core/model/HTTP/tests/FakeHTTPServer.h"
#include "core/entities/Places/Records/QMLocation.h"

#include "platform/testsupport/PrivateSessionBus.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QFile>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace platform::uitest;
using runningcopies::RunningCopies;
using testsupport::FakeHTTPReply;
using testsupport::FakeHTTPRequest;
using testsupport::FakeHTTPServer;

namespace new_entry_place_test {

const QString fakePositionService = QStringLiteral(QM_FAKE_GEOCLUE_PROGRAM);

// A bus of the test's own, here the program's system bus.
using PrivateBus = testsupport::PrivateSessionBus;

// One reading of the store. The count covers all entries, while the other fields describe the
// entry whose text matched; they keep these defaults when none matches or the match has no place.
struct StoredPlace {
    int entries = 0;
    bool hasPlace = false;
    QString placeName;
    QString locality;
    QString country;
    double latitude = 0;
    double longitude = 0;
};

class NewEntryPlace : public RunningCopies {
protected:
    // Counts before filtering by text, so the total also serves callers whose text is not in the
    // store yet. If several entries match, a later one with a place overwrites the fields of an
    // earlier one.
    StoredPlace storedPlace(const QString& text) const
    {
        StoredPlace found;
        readStore([&](QMManagedObjectContext& context) {
            for (QMEntry* entry : entriesIn(context)) {
                ++found.entries;
                if (!entry->markdownText().contains(text))
                    continue;
                if (QMLocation* place = entry->location()) {
                    found.hasPlace = true;
                    found.placeName = place->placeName();
                    found.locality = place->localityName();
                    found.country = place->country();
                    found.latitude = place->latitudeValue();
                    found.longitude = place->longitudeValue();
                }
            }
        });
        return found;
    }

    // Points the program's place lookups at the given server through a settings file in the test's
    // home. Truncating replaces any earlier content, and the file is closed on return, before the
    // program is started.
    bool writeServiceKeys(const QUrl& placeService) const
    {
        QFile keys(QDir(home).filePath(QStringLiteral("service-keys.json")));
        if (!keys.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        keys.write(QStringLiteral(R"({"placeSearchServiceURL": "%1"})").arg(placeService.toString()).toUtf8());
        return true;
    }

    // The running copy's new entry with `text` typed into it.
    void writeNewEntry(const QString& window, const QString& text)
    {
        // The text is not typed yet, so the new entry is recognised by the total alone: with 2
        // entries stored, the wait ends at 3. Typing starts after that, so the words go into the
        // new entry and not into whatever was shown before.
        const int before = storedPlace(text).entries;
        ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+n") }));
        ASSERT_TRUE(waitUntil([&] { return storedPlace(text).entries == before + 1; }, 30000)) << "no new entry";
        ASSERT_TRUE(journalwindowtest::typeText(text));
    }

    // Ends the program from its own keyboard shortcut rather than by a signal, and waits for the
    // process to end before the exit code is read. A store read after this shows what the program
    // left behind.
    void quit(QProcess* running, const QString& window)
    {
        ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+q") }));
        EXPECT_TRUE(platform::uitest::processEnds(*running, 60000)) << "the program did not quit";
        EXPECT_EQ(running->exitCode(), 0);
    }
};

TEST_F(NewEntryPlace, a_new_entry_takes_the_position_and_the_place_names_of_the_services)
{
    QM_REQUIRE_XVFB();
    // Declared before the fake service and the server, so it is destroyed after them and the bus
    // outlasts its user.
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no bus";
    QProcess positions;
    positions.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    positions.start(
        fakePositionService, { bus.address, QStringLiteral("47.3712"), QStringLiteral("8.5422"), QStringLiteral("3") });
    // The fake's first output is taken as its sign of being ready. Waiting for it here keeps the
    // program from asking for a position before there is a service to answer.
    ASSERT_TRUE(positions.waitForStarted(10000) && positions.waitForReadyRead(10000)) << "no position service";

    FakeHTTPServer places;
    // Answers reverse lookups with one result at the same coordinates the fake position reports;
    // other paths get a 404, so a lookup sent elsewhere yields no name.
    places.setHandler([](const FakeHTTPRequest& request) {
        if (!request.target.startsWith("/places/reverse"))
            return FakeHTTPReply { 404, "{}" };
        return FakeHTTPReply { 200, R"({"results": [{"name": "Lindenhof", "locality": "Zürich",
            "administrativeArea": "Zürich", "country": "Switzerland", "latitude": 47.3712, "longitude": 8.5422}]})" };
    });
    ASSERT_TRUE(writeServiceKeys(places.baseURL()));

    // The variable replaces the machine's own system bus for this process, so the position comes
    // from the fake whatever the desktop offers.
    QProcess* running = start({},
        { { QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.address },
            { QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral("xdg")) } });
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty());
    const QString text = QStringLiteral("Lunch under the lime trees");
    writeNewEntry(window, text);

    StoredPlace stored;
    // Position and names arrive some time after the typing, hence the polling. Each try is kept in
    // the outer variable, so the failure message reports the last state read.
    EXPECT_TRUE(waitUntil([&] { return (stored = storedPlace(text)).placeName == QStringLiteral("Lindenhof"); }, 60000))
        << "the new entry's place: " << (stored.hasPlace ? stored.placeName.toStdString() : "none");
    ASSERT_FALSE(places.requests().isEmpty()) << "the place service was never asked";
    // The request target is a path with a query, from which the coordinates are parsed back as
    // numbers. The tolerance of 1e-6 allows for a different decimal spelling of 47.3712.
    const QUrlQuery asked(QUrl(QString::fromUtf8(places.requests().first().target)));
    EXPECT_NEAR(asked.queryItemValue(QStringLiteral("latitude")).toDouble(), 47.3712, 1e-6);
    EXPECT_NEAR(asked.queryItemValue(QStringLiteral("longitude")).toDouble(), 8.5422, 1e-6);

    // The bar under the entry shows the place.
    const Screenshot shot = saveScreenshot(
        grabScreenImage(windowGeometry(window)), QStringLiteral("main-window"), QStringLiteral("new-entry-place"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    quit(running, window);
    stored = storedPlace(text);
    ASSERT_TRUE(stored.hasPlace) << "the place did not last";
    EXPECT_EQ(stored.placeName, QStringLiteral("Lindenhof"));
    EXPECT_EQ(stored.locality, QStringLiteral("Zürich"));
    EXPECT_EQ(stored.country, QStringLiteral("Switzerland"));
    EXPECT_NEAR(stored.latitude, 47.3712, 1e-6);
    EXPECT_NEAR(stored.longitude, 8.5422, 1e-6);
    testsupport::stopProcess(positions);
}

TEST_F(NewEntryPlace, without_a_position_service_a_new_entry_has_no_place)
{
    QM_REQUIRE_XVFB();
    // A bus where nobody answers for the position service: access refused.
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no bus";
    FakeHTTPServer places;
    // The address is set here too, so that a lookup made without a position would reach this
    // server and appear in its request list.
    ASSERT_TRUE(writeServiceKeys(places.baseURL()));
    QProcess* running = start({},
        { { QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.address },
            { QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral("xdg")) } });
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty());
    const QString text = QStringLiteral("Indoors all day");
    writeNewEntry(window, text);
    ASSERT_TRUE(waitUntil([&] { return storedPlace(text).entries > 0 && !storedPlace(text).hasPlace; }, 30000));
    quit(running, window);
    // Read after the quit, so a place that came late in the run would show up here as well.
    const StoredPlace stored = storedPlace(text);
    EXPECT_FALSE(stored.hasPlace) << "a place came from nowhere: " << stored.placeName.toStdString();
    EXPECT_TRUE(places.requests().isEmpty()) << "the place service was asked without a position";
}

} // namespace new_entry_place_test
