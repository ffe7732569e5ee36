// Tiles from a tile server on 127.0.0.1: asked for once, announced when
// they arrive, then answered from memory; kept on disk so another loader
// over the same folder asks nothing; a missing tile is not asked again; the
// map paints what arrived and its plain background without a template.

#include "QMXKit/Map/QMMMapView.h"
#include "QMXKit/Map/QMMTileLoader.h"
#include "QMXKit/Map/tests/FakeTileServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class QMMTileLoaderTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    maptest::FakeTileServer server;
    QMMTileURLTemplate urlTemplate = *QMMTileURLTemplate::parse(server.urlTemplate());
};

TEST_F(QMMTileLoaderTest, a_tile_is_fetched_once_then_answered_from_memory_and_disk)
{
    QMMTileLoader loader(folder.path());
    QSignalSpy loaded(&loader, &QMMTileLoader::tileLoaded);
    const QMMTileKey key { 3, 5, 2 };
    EXPECT_FALSE(loader.tile(urlTemplate, key));
    // Asking again while it is out sends nothing more.
    EXPECT_FALSE(loader.tile(urlTemplate, key));
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_EQ(loaded.first().value(0).toString(), urlTemplate.text());
    EXPECT_EQ(loaded.first().value(1).toInt(), 3);
    EXPECT_EQ(loaded.first().value(2).toInt(), 5);
    EXPECT_EQ(loaded.first().value(3).toInt(), 2);
    const std::optional<QImage> image = loader.tile(urlTemplate, key);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(256, 256));
    EXPECT_EQ(image->pixelColor(10, 10).rgb(), maptest::tileColor(3, 5, 2).rgb());
    EXPECT_EQ(server.requestCount(QStringLiteral("/3/5/2.png")), 1);

    // A second loader over the same folder reads the disk.
    QMMTileLoader again(folder.path());
    const std::optional<QImage> fromDisk = again.tile(urlTemplate, key);
    ASSERT_TRUE(fromDisk);
    EXPECT_EQ(fromDisk->pixelColor(10, 10).rgb(), maptest::tileColor(3, 5, 2).rgb());
    EXPECT_EQ(server.totalRequests(), 1);
}

TEST_F(QMMTileLoaderTest, a_missing_tile_is_not_asked_for_again)
{
    server.missing.insert(QStringLiteral("/2/1/1.png"));
    QMMTileLoader loader(folder.path());
    QSignalSpy loaded(&loader, &QMMTileLoader::tileLoaded);
    EXPECT_FALSE(loader.tile(urlTemplate, QMMTileKey { 2, 1, 1 }));
    EXPECT_FALSE(loader.tile(urlTemplate, QMMTileKey { 2, 0, 1 }));
    ASSERT_TRUE(loaded.wait(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader.requestsInFlight() == 0; }, 5000));
    EXPECT_EQ(loaded.size(), 1);
    EXPECT_FALSE(loader.tile(urlTemplate, QMMTileKey { 2, 1, 1 }));
    // A request starts while the tile is asked for, or never.
    EXPECT_EQ(loader.requestsInFlight(), 0);
    EXPECT_EQ(server.requestCount(QStringLiteral("/2/1/1.png")), 1);
    EXPECT_TRUE(loader.tile(urlTemplate, QMMTileKey { 2, 0, 1 }));
}

TEST_F(QMMTileLoaderTest, tiles_older_than_a_week_are_pruned_from_the_disk)
{
    const QDateTime now = QDateTime::currentDateTime();
    struct Case {
        const char* path;
        qint64 ageSeconds;
        bool kept;
    };
    const Case cases[] = {
        { "t1/3/5/2", 3600, true },
        { "t1/3/5/3", 6 * 24 * 3600, true },
        { "t1/3/6/2", 8 * 24 * 3600, false },
        { "t2/9/1/1", 30 * 24 * 3600, false },
    };
    for (const Case& c : cases) {
        const QString path = folder.filePath(QString::fromLatin1(c.path));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("png");
        file.flush();
        ASSERT_TRUE(file.setFileTime(now.addSecs(-c.ageSeconds), QFileDevice::FileModificationTime));
    }
    QMMTileLoader::pruneCache(folder.path(), now);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(QFileInfo::exists(folder.filePath(QString::fromLatin1(c.path))), c.kept);
    }
    // The template folder left without tiles goes with them.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("t2"))));
    EXPECT_TRUE(QFileInfo::exists(folder.path()));
}

TEST_F(QMMTileLoaderTest, the_map_paints_arrived_tiles_and_a_plain_background_without_a_template)
{
    QMMTileLoader loader(folder.path());
    QMMMapView map;
    map.setTileLoader(&loader);
    map.setTileURLTemplate(QString());
    map.setShowsZoomControls(false);
    map.resize(256, 256);
    map.setZoomLevel(0, false);
    map.setCenterCoordinate({ 0, 0 }, false);
    const QImage plain = map.grab().toImage();
    const QColor background = plain.pixelColor(5, 128);
    EXPECT_EQ(plain.pixelColor(250, 200), background);
    EXPECT_EQ(server.totalRequests(), 0);

    map.setTileURLTemplate(server.urlTemplate());
    QSignalSpy loaded(&loader, &QMMTileLoader::tileLoaded);
    (void)map.grab();
    ASSERT_TRUE(loaded.wait(5000));
    const QImage tiled = map.grab().toImage();
    EXPECT_EQ(tiled.pixelColor(128, 128).rgb(), maptest::tileColor(0, 0, 0).rgb());
    EXPECT_NE(tiled.pixelColor(128, 128), background);
}

TEST_F(QMMTileLoaderTest, a_refused_template_asks_nothing)
{
    QMMTileLoader loader(folder.path());
    QMMMapView map;
    map.setTileLoader(&loader);
    map.setTileURLTemplate(QStringLiteral("http://{z}.127.0.0.1/{x}/{y}.png"));
    EXPECT_FALSE(map.tileURLTemplate());
    map.resize(256, 256);
    // Painting asks for the tiles it shows there and then.
    (void)map.grab();
    EXPECT_EQ(loader.requestsInFlight(), 0);
    EXPECT_EQ(server.totalRequests(), 0);
}

} // namespace
