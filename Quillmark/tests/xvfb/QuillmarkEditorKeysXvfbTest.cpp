// Keys typed into a new entry of the program on a real X server, read back
// from the store after the program quit: a web address alone on its line,
// ended with Return while the preview service is out of reach (a fake one
// that answers 503), keeps the address and its line break, and every key
// typed after it lands in the text; Ctrl+Tab and Ctrl+Shift+Tab lead out of
// the editor, so the keys typed next no longer reach the entry; Up and Down
// move the caret to the line above or below, the title line included, and
// the letter typed next lands there.

#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "QMXKit/Configuration/QuillmarkConfig.h"

#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/model/HTTP/tests/FakeHTTPServer.h"

#include "platform/defaults/DomainFile.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <gtest/gtest.h>

using namespace platform::uitest;
using runningcopies::RunningCopies;
using testsupport::FakeHTTPReply;
using testsupport::FakeHTTPRequest;
using testsupport::FakeHTTPServer;

namespace editor_keys_test {

class EditorKeys : public RunningCopies {
protected:
    // The shared preferences of the home name the preview service.
    bool presetPreviewService(const QUrl& service) const
    {
        platform::detail::DomainFile suite(QDir(home).filePath(
            QStringLiteral("Preferences/") + QMXGroupIdentifierQuillmarkV2 + QStringLiteral(".plist")));
        QMStatus written;
        suite.apply({ { QStringLiteral("QMLinkPreviewServiceURLString"), service.toString() } }, &written);
        return static_cast<bool>(written);
    }

    // The text (without its styling) of the stored entry that starts with
    // `title`; empty when there is none.
    QString storedText(const QString& title) const
    {
        QString found;
        readStore([&](QMManagedObjectContext& context) {
            for (QMEntry* entry : entriesIn(context)) {
                const std::optional<platform::AttributedString> text
                    = QMEditorRichTextSerialization::attributedStringFromJsonString(entry->richTextJSON());
                const QString plain = text ? text->string() : entry->markdownText();
                if (plain.startsWith(title))
                    found = plain;
            }
        });
        return found;
    }

    int entryCount() const
    {
        int count = 0;
        readStore([&](QMManagedObjectContext& context) { count = int(entriesIn(context).size()); });
        return count;
    }

    // A new entry (Ctrl+N) in the running copy, ready for typing.
    void newEntry(const QString& window)
    {
        const int before = entryCount();
        ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+n") }));
        ASSERT_TRUE(waitUntil([&] { return entryCount() == before + 1; }, 30000)) << "no new entry";
    }

    void quit(QProcess* running, const QString& window)
    {
        ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+q") }));
        EXPECT_TRUE(processEnds(*running, 60000)) << "the program did not quit";
        EXPECT_EQ(running->exitCode(), 0);
    }
};

TEST_F(EditorKeys, an_address_whose_card_cannot_be_made_keeps_its_line_and_every_key_typed_after_it)
{
    QM_REQUIRE_XVFB();
    FakeHTTPServer previews;
    previews.setHandler([](const FakeHTTPRequest&) { return FakeHTTPReply { 503, "offline", "text/plain" }; });
    ASSERT_TRUE(presetPreviewService(QUrl(previews.baseURL().toString() + QStringLiteral("/fetch"))));
    QProcess* running = start({});
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty());
    newEntry(window);

    const QString address = QStringLiteral("http://example.org/offline-page.html");
    // Typed line by line, each ended with Return.
    const auto typeLine = [](const QString& line) {
        return journalwindowtest::typeText(line) && journalwindowtest::pressKeys(QStringLiteral("Return"));
    };
    ASSERT_TRUE(typeLine(QStringLiteral("Link line test")));
    ASSERT_TRUE(typeLine(address));
    // The card's fetch is refused; a moment more for its answer to come in.
    EXPECT_TRUE(waitUntil([&] { return !previews.requests().isEmpty(); }, 30000)) << "the card was never fetched";
    waitUntil([] { return false; }, 1500);
    ASSERT_TRUE(typeLine(QStringLiteral("see you there")));
    ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral("second line")));
    waitUntil([] { return false; }, 500);

    quit(running, window);
    EXPECT_EQ(storedText(QStringLiteral("Link line test")).toStdString(),
        (QStringLiteral("Link line test\n") + address + QStringLiteral("\nsee you there\nsecond line")).toStdString());
}

TEST_F(EditorKeys, ctrl_tab_and_ctrl_shift_tab_lead_out_of_the_editor)
{
    QM_REQUIRE_XVFB();
    QProcess* running = start({});
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty());
    const struct {
        const char* keys;
        QString title;
    } cases[] = {
        { "ctrl+Tab", QStringLiteral("Forward out") },
        { "ctrl+shift+Tab", QStringLiteral("Backward out") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        newEntry(window);
        // Tab itself is typed into the text.
        ASSERT_TRUE(journalwindowtest::typeText(c.title));
        ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Tab")));
        ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral("words")));
        ASSERT_TRUE(journalwindowtest::pressKeys(QString::fromLatin1(c.keys)));
        // Keys for wherever the focus went, not for the entry.
        ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral("qqq")));
        waitUntil([] { return false; }, 500);
    }
    quit(running, window);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(storedText(c.title).toStdString(), (c.title + QStringLiteral("\twords")).toStdString());
    }
}

TEST_F(EditorKeys, up_and_down_move_the_caret_between_lines_and_the_words_typed_after_land_there)
{
    QM_REQUIRE_XVFB();
    QProcess* running = start({});
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty());
    const struct {
        QStringList lines;
        QStringList keys;
        QString stored;
    } cases[] = {
        { { "one", "two", "three" }, { "ctrl+Home", "Down" }, QStringLiteral("one\nZtwo\nthree") },
        { { "Harbour", "gamma", "alphabet soup" }, { "ctrl+End", "Up" },
            QStringLiteral("Harbour\ngammaZ\nalphabet soup") },
        { { "Quay", "first", "second" }, { "ctrl+End", "Up", "Up", "End" }, QStringLiteral("QuayZ\nfirst\nsecond") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.join(u'/').toStdString());
        newEntry(window);
        for (qsizetype i = 0; i < c.lines.size(); ++i) {
            if (i > 0) {
                ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Return")));
            }
            ASSERT_TRUE(journalwindowtest::typeText(c.lines[i]));
        }
        for (const QString& key : c.keys)
            ASSERT_TRUE(journalwindowtest::pressKeys(key));
        ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral("Z")));
        // The last keys reach the entry before the next one is made.
        waitUntil([] { return false; }, 500);
    }
    quit(running, window);
    for (const auto& c : cases)
        EXPECT_EQ(storedText(c.lines.front()).toStdString(), c.stored.toStdString());
}

} // namespace editor_keys_test
