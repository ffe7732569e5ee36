// Task lists: check-box lists from task lines, clicks flipping one task, the page script and boxes
// per rendered page.
#include "core/services/Export/QMTextRenderPipeTaskList.h"

#include "core/services/Export/QMTextRenderer.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/tests/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Tests the pipe that turns task lines into check boxes and the way back, where a click arrives as
// a URL and changes the entry. processPipedText() numbers the boxes and puts index, total and
// entry UUID on each; handleActionURLIfPossible() reads the same three values and flips that task
// if they still fit the stored text. taskItem() spells out the markup expected for one box. The
// last two tests put the pipe into a QMTextRenderer and look at the finished page.
QString taskItem(int index, int count, const char* uuid, bool checked)
{
    // The single arg() calls fill the lowest marker left, so index and count must come in this
    // order. For an unchecked box the last marker becomes empty and the space before it stays in
    // the markup.
    return QStringLiteral(
        "<li><input class='task-list-item' type='checkbox' name='task-item' taskIndex='%1' taskCount='%2' "
        "entryUUID='%3' %4>")
        .arg(index)
        .arg(count)
        .arg(QString::fromLatin1(uuid), checked ? QStringLiteral("checked") : QString());
}

class QMTextRenderPipeTaskListTest : public ::testing::Test {
protected:
    // Saves at once, so that a later hasChanges() check sees only what the pipe itself did.
    QMEntry* makeEntry(const QString& uuid, const QString& markdown)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
        entry->setUuid(uuid);
        entry->setMarkdownText(markdown);
        QMTestStore::save(store.mainContext());
        return entry;
    }

    QMTestStore store;
    QMTextRenderPipeTaskList pipe;
};

} // namespace

TEST_F(QMTextRenderPipeTaskListTest, task_lines_become_check_box_lists)
{
    // The entry's own text is empty: boxes are counted in the text passed in, and the entry
    // supplies only its UUID.
    QMEntry* entry = makeEntry(QStringLiteral("E1"), QString());
    const QString listStart = QStringLiteral("<ul class='checkboxes'>");
    // Numbering runs through the whole text, not through one list. Two tasks split by a blank line
    // become two lists, yet their boxes are 0 of 2 and 1 of 2. Line breaks stay between items and
    // after a list, but none is added before the closing list tag. The last row shows what a task
    // line needs: a hyphen in the first column, a space, x or a blank or X in brackets, and
    // another space.
    const struct {
        const char* name;
        QString text;
        QString html;
    } cases[] = {
        { "two adjacent lines", QStringLiteral("- [x] a\n- [ ] b"),
            listStart + taskItem(0, 2, "E1", true) + "a</li>\n" + taskItem(1, 2, "E1", false) + "b</li></ul>" },
        { "upper-case mark, nothing after the space", QStringLiteral("- [X] "),
            listStart + taskItem(0, 1, "E1", true) + "</li></ul>" },
        { "three lines, one list", QStringLiteral("- [ ] a\n- [ ] b\n- [x] c\n"),
            listStart + taskItem(0, 3, "E1", false) + "a</li>\n" + taskItem(1, 3, "E1", false) + "b</li>\n"
                + taskItem(2, 3, "E1", true) + "c</li></ul>\n" },
        { "a blank line splits", QStringLiteral("- [ ] a\n\n- [ ] b"),
            listStart + taskItem(0, 2, "E1", false) + "a</li></ul>\n\n" + listStart + taskItem(1, 2, "E1", false)
                + "b</li></ul>" },
        { "a text line splits", QStringLiteral("Before\n- [ ] a\nmiddle\n- [x] b\nafter"),
            "Before\n" + listStart + taskItem(0, 2, "E1", false) + "a</li></ul>\nmiddle\n" + listStart
                + taskItem(1, 2, "E1", true) + "b</li></ul>\nafter" },
        { "indented, starred, plussed and unspaced lines stay",
            QStringLiteral("  - [ ] a\n* [ ] b\n+ [x] c\n- [ ]d\n- [y] e"),
            QStringLiteral("  - [ ] a\n* [ ] b\n+ [x] c\n- [ ]d\n- [y] e") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pipe.processPipedText(c.text, entry), c.html);
    }
    // A box has to name its entry, so without an entry, or with one whose UUID is empty, the text
    // passes through unchanged.
    EXPECT_EQ(pipe.processPipedText(QStringLiteral("- [ ] a"), nullptr), QStringLiteral("- [ ] a"));
    QMEntry* anonymous = makeEntry(QString(), QString());
    EXPECT_EQ(pipe.processPipedText(QStringLiteral("- [ ] a"), anonymous), QStringLiteral("- [ ] a"));
    // The renderer's own test has a pipe of priority 1 running before Markdown. This one needs
    // that place, because it looks for raw task lines.
    EXPECT_EQ(pipe.priority(), 1u);
}

TEST_F(QMTextRenderPipeTaskListTest, a_click_flips_one_task_of_the_displayed_entry_only)
{
    QMEntry* shown = makeEntry(QStringLiteral("SHOWN"), QStringLiteral("- [X] a\n- [ ] b\ntext"));
    QMEntry* other = makeEntry(QStringLiteral("OTHER"), QStringLiteral("- [ ] secret"));
    // The UUIDs of the entries on the page; the handler changes no entry outside this set.
    const QSet<QString> displayed { QStringLiteral("SHOWN") };
    const auto url = [](const char* query) {
        return std::optional<QUrl>(QUrl(QStringLiteral("task-list-item-changed://toggle?") + QLatin1String(query)));
    };
    // The rows build on each other and must keep their order. The first clears task a, the second
    // checks task b, the rows that must change nothing repeat that text, and the last checks a
    // again. A flip writes a lower-case x, even where the text began with an upper-case one.
    // "handled" says that the URL belongs to this pipe, not that a task changed: a stale count or
    // a bad index still gives true.
    const struct {
        const char* name;
        std::optional<QUrl> url;
        bool handled;
        QString shownAfter;
    } cases[] = {
        { "first task unchecked", url("taskIndex=0&taskCount=2&entryUUID=SHOWN"), true,
            QStringLiteral("- [ ] a\n- [ ] b\ntext") },
        { "second task checked", url("taskIndex=1&taskCount=2&entryUUID=SHOWN"), true,
            QStringLiteral("- [ ] a\n- [x] b\ntext") },
        { "stale count", url("taskIndex=0&taskCount=3&entryUUID=SHOWN"), true,
            QStringLiteral("- [ ] a\n- [x] b\ntext") },
        { "index past the end", url("taskIndex=2&taskCount=2&entryUUID=SHOWN"), true,
            QStringLiteral("- [ ] a\n- [x] b\ntext") },
        { "negative index", url("taskIndex=-1&taskCount=2&entryUUID=SHOWN"), true,
            QStringLiteral("- [ ] a\n- [x] b\ntext") },
        { "missing count", url("taskIndex=0&entryUUID=SHOWN"), true, QStringLiteral("- [ ] a\n- [x] b\ntext") },
        { "a later item without value removes", url("taskIndex=0&taskCount=2&entryUUID=SHOWN&taskIndex"), true,
            QStringLiteral("- [ ] a\n- [x] b\ntext") },
        { "another scheme", QUrl(QStringLiteral("https://x/?taskIndex=0&taskCount=2&entryUUID=SHOWN")), false,
            QStringLiteral("- [ ] a\n- [x] b\ntext") },
        { "no URL", std::nullopt, false, QStringLiteral("- [ ] a\n- [x] b\ntext") },
        { "the script's form", QMTextRenderPipeTaskList::actionURL(0, 2, QStringLiteral("SHOWN")), true,
            QStringLiteral("- [x] a\n- [x] b\ntext") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pipe.handleActionURLIfPossible(c.url, &store.mainContext(), displayed), c.handled);
        EXPECT_EQ(shown->markdownText(), c.shownAfter);
        // A flip has to be saved by the pipe itself, and a refused click must leave nothing
        // pending.
        EXPECT_FALSE(store.mainContext().hasChanges()) << "saved or untouched";
    }

    // A page that shows one entry cannot change another one.
    storeside::LogCapture log;
    EXPECT_TRUE(pipe.handleActionURLIfPossible(
        url("taskIndex=0&taskCount=1&entryUUID=OTHER"), &store.mainContext(), displayed));
    EXPECT_EQ(other->markdownText(), QStringLiteral("- [ ] secret"));
    // An empty set allows no entry at all; it does not mean "no restriction".
    EXPECT_TRUE(
        pipe.handleActionURLIfPossible(url("taskIndex=0&taskCount=1&entryUUID=OTHER"), &store.mainContext(), {}));
    EXPECT_EQ(other->markdownText(), QStringLiteral("- [ ] secret"));
    // Without a context there is nothing to look the entry up in, and the URL counts as not
    // handled.
    EXPECT_FALSE(pipe.handleActionURLIfPossible(
        url("taskIndex=0&taskCount=1&entryUUID=OTHER"), nullptr, { QStringLiteral("OTHER") }));
    EXPECT_EQ(other->markdownText(), QStringLiteral("- [ ] secret"));
    // The same URL works once the entry is in the set, so the set alone caused the first two
    // refusals.
    EXPECT_TRUE(pipe.handleActionURLIfPossible(
        url("taskIndex=0&taskCount=1&entryUUID=OTHER"), &store.mainContext(), { QStringLiteral("OTHER") }));
    EXPECT_EQ(other->markdownText(), QStringLiteral("- [x] secret"));

    // The entry has one task and the URL claims nine, which must leave exactly one message naming
    // both numbers.
    pipe.handleActionURLIfPossible(
        url("taskIndex=0&taskCount=9&entryUUID=OTHER"), &store.mainContext(), { QStringLiteral("OTHER") });
    EXPECT_EQ(log.messages()
                  .filter(QStringLiteral("Entry was modified since entry view was , number of tasks changed (9) != "
                                         "(1), can't modify task list."))
                  .size(),
        1)
        << qPrintable(log.messages().join('\n'));
}

TEST_F(QMTextRenderPipeTaskListTest, the_page_script_reports_clicks_with_the_action_url)
{
    const std::optional<QString> script = pipe.javascript();
    ASSERT_TRUE(script);
    // Scheme, class name and the three query names are shared by the script, the box markup and
    // the URL handler; renaming one in a single place breaks the clicks.
    EXPECT_TRUE(script->contains(QStringLiteral("task-list-item-changed")));
    EXPECT_TRUE(script->contains(QStringLiteral("'task-list-item'")));
    for (const char* name : { "taskIndex", "taskCount", "entryUUID" })
        EXPECT_TRUE(script->contains(QLatin1String(name))) << name;
}

TEST_F(QMTextRenderPipeTaskListTest, a_rendered_page_carries_the_boxes_and_the_script_once)
{
    QMEntry* entry = makeEntry(QStringLiteral("E1"), QString());
    auto taskList = std::make_shared<QMTextRenderPipeTaskList>();
    QMTextRenderer renderer(QMTextRenderOptions {}, { taskList });
    const QString page = renderer.renderToHTML(QStringLiteral("- [x] done\n- [ ] open"), entry);
    // Counts both quote styles, since the test is about the number of boxes and not how their
    // attributes are written.
    EXPECT_EQ(page.count(QStringLiteral("type=\"checkbox\"")) + page.count(QStringLiteral("type='checkbox'")), 2)
        << qPrintable(page);
    EXPECT_EQ(page.count(QStringLiteral("<script type='text/javascript'>")), 1) << qPrintable(page);
    EXPECT_TRUE(page.contains(*taskList->javascript()));
    // Without an entry nothing becomes a box, and the script still comes.
    const QString bare = renderer.renderToHTML(QStringLiteral("- [x] done"), nullptr);
    // Searches the whole page, so a script that contained this word would fail the check too.
    EXPECT_FALSE(bare.contains(QStringLiteral("checkbox"))) << qPrintable(bare);
}

TEST_F(QMTextRenderPipeTaskListTest, a_rendered_page_keeps_the_task_of_its_own_boxes_only)
{
    QMEntry* entry = makeEntry(QStringLiteral("E1"), QString());
    QMTextRenderer renderer(QMTextRenderOptionMarkdown, { std::make_shared<QMTextRenderPipeTaskList>() });
    // A ready-made box typed into the text that names another entry. The blank line after it lets
    // the task lines start a block of their own.
    const QString forged
        = QStringLiteral("<input class='task-list-item' type='checkbox' name='task-item' taskIndex='0' "
                         "taskCount='1' entryUUID='E2'>\n\n");
    const QString page = renderer.renderToHTML(forged + QStringLiteral("- [x] done\n- [ ] open"), entry);
    // Here the attributes come out in double quotes, although the pipe writes single ones.
    EXPECT_EQ(page.count(QStringLiteral("entryUUID=\"E1\"")), 2) << qPrintable(page);
    // The second real task is still 1 of 2, so the typed box was neither counted nor numbered.
    EXPECT_TRUE(page.contains(QStringLiteral("taskIndex=\"1\" taskCount=\"2\" entryUUID=\"E1\""))) << qPrintable(page);
    EXPECT_FALSE(page.contains(QStringLiteral("E2"))) << qPrintable(page);
}
