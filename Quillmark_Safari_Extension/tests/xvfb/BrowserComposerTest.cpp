// The browser extension's host in a real window: the toolbar button's
// message shows the composer, the page's answer fills it, Ctrl+Return saves
// the entry into the shared store with the page's title, address and
// selection, and the composer hides until the next click.

#include "Quillmark_Safari_Extension/QMNativeMessaging.h"

#include "QMXKit/DataModel/QMXDataModel.h"

#include "core/entities/Editor/Markdown/QMAttributedStringMarkdownConverter.h"
#include "core/entities/Entries/Entry/QMEntry.h"

#include "platform/testsupport/LetTimePass.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <gtest/gtest.h>

#include <QProcess>

using namespace platform::uitest;

namespace {

QString composerWindow()
{
    const ToolRun search = runTool(QStringLiteral("xdotool"),
        { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
            QStringLiteral("^Add to Quillmark") });
    return QString::fromUtf8(search.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0);
}

std::optional<QRect> geometryOf(const QString& window)
{
    const ToolRun geometry = runTool(
        QStringLiteral("xdotool"), { QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window });
    QHash<QString, int> values;
    for (const QString& line : QString::fromUtf8(geometry.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList pair = line.split(QLatin1Char('='));
        if (pair.size() == 2)
            values.insert(pair[0], pair[1].toInt());
    }
    if (!geometry.ok())
        return std::nullopt;
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
        values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

TEST(BrowserComposerTest, the_page_goes_into_the_composer_and_its_entry_into_the_store)
{
    QM_REQUIRE_XVFB();
    QProcess host;
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host.start(QStringLiteral(QM_SAFARI_EXTENSION_PROGRAM),
        { QStringLiteral("chrome-extension://ccfejdahflbbdpndoaekbfpbfmgfmoeb/") });
    ASSERT_TRUE(host.waitForStarted(20'000));
    const auto stop = qScopeGuard([&] {
        host.closeWriteChannel();
        if (!host.waitForFinished(15'000))
            host.kill();
    });

    // The toolbar button: the composer shows and asks for the page.
    host.write(QMNativeMessageFrame({ QStringLiteral("popoverWillShow"), std::nullopt }));
    QMNativeMessageReader reader;
    QList<QMPageMessage> asked;
    ASSERT_TRUE(waitUntil(
        [&] {
            host.waitForReadyRead(50);
            asked += reader.feed(host.readAllStandardOutput());
            return !asked.isEmpty();
        },
        30'000));
    EXPECT_EQ(asked.first().name, QStringLiteral("getSiteInfo"));
    QString window;
    ASSERT_TRUE(waitUntil([&] { return !(window = composerWindow()).isEmpty(); }, 20'000)) << "the composer shows";

    host.write(QMNativeMessageFrame({ QStringLiteral("siteInfo"),
        QVariantMap { { QStringLiteral("title"), QStringLiteral("Tide tables for the bay") },
            { QStringLiteral("url"), QStringLiteral("https://example.org/tides") },
            { QStringLiteral("selectedText"), QStringLiteral("High water at 6:12") } } }));
    const std::optional<QRect> area = geometryOf(window);
    ASSERT_TRUE(area);
    QImage empty = grabScreenImage(*area);
    QImage filled;
    EXPECT_TRUE(waitUntil(
        [&] {
            filled = grabScreenImage(*area);
            return filled != empty;
        },
        15'000))
        << "the page's text appears";
    // The host asks for the link's preview and gives up on it unseen (the
    // test has no network): the entry is saved once that is over.
    testsupport::letTimePass(std::chrono::milliseconds(500));
    const Screenshot shot
        = saveScreenshot(grabScreenImage(*area), QStringLiteral("browser-extension"), QStringLiteral("composer"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // Ctrl+Return saves; the composer hides. A server without a window
    // manager may hand the first keys to the window that had the focus, so
    // the keys go again until the composer has them.
    bool hidden = false;
    for (int attempt = 0; attempt < 4 && !hidden; ++attempt) {
        runTool(QStringLiteral("xdotool"), { QStringLiteral("windowfocus"), QStringLiteral("--sync"), window });
        runTool(QStringLiteral("xdotool"),
            { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+Return") });
        hidden = waitUntil([] { return composerWindow().isEmpty(); }, 5'000);
    }
    EXPECT_TRUE(hidden) << "the composer hides after the save";

    // The store as another process reads it.
    ASSERT_TRUE(QMXDataModel::prepDataModelWithCreateIfNeeded(false).ok()) << "the host made the shared store";
    platform::ManagedObjectContext& context = QMXDataModel::sharedDataModel()->mainContext();
    QStringList texts;
    ASSERT_TRUE(waitUntil(
        [&] {
            texts.clear();
            context.performAndWait([&] {
                context.refreshAllObjects();
                const auto found = context.executeFetchRequest(QMEntry::fetchRequest());
                for (platform::ManagedObject* object : found ? found->objects : QList<platform::ManagedObject*>())
                    texts.append(QMAttributedStringMarkdownConverter::removeEscapes(
                        static_cast<QMEntry*>(object)->markdownText()));
            });
            return !texts.isEmpty();
        },
        15'000));
    ASSERT_EQ(texts.size(), 1);
    // The page's title, the first line of the new entry, is its title.
    EXPECT_TRUE(texts.first().startsWith(
        QStringLiteral("# Tide tables for the bay\nhttps://example.org/tides\nHigh water at 6:12")))
        << texts.first().toStdString();
}

} // namespace
