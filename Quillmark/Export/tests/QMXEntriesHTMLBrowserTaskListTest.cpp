// Task lists in the entries page browser: boxes show as links, a click
// toggles that task of the entry it belongs to, and boxes or links written
// into an entry's own text change nothing.

#include "Quillmark/Export/QMXEntriesHTMLBrowser.h"

#include "QMCore/DataModel/tests/QMTestStore.h"
#include "QMCore/Entries/Entry/QMEntry.h"
#include "QMCore/Export/QMTextRenderPipeTaskList.h"
#include "QMCore/Export/QMTextRenderer.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// An anchor without an address, such as a named target, is not counted as a link.
bool isLink(const QTextFragment& fragment)
{
    return fragment.charFormat().isAnchor() && !fragment.charFormat().anchorHref().isEmpty();
}

// Runs a real store, renderer and browser together, so a test covers the way from markdown to a
// mouse click and back to the saved markdown.
class EntriesHTMLBrowserTaskList : public ::testing::Test {
protected:
    QMEntry* makeEntry(const QString& uuid, const QString& markdown)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
        entry->setUuid(uuid);
        entry->setMarkdownText(markdown);
        // Saved at once, so that a later hasChanges() tells only of what a click did.
        QMTestStore::save(store.mainContext());
        return entry;
    }

    // Shows the page of `entries` as the application would.
    void show(const QList<QMEntry*>& entries)
    {
        QSet<QString> uuids;
        for (QMEntry* entry : entries)
            uuids.insert(entry->uuid());
        // The browser must change the test's own store; without this it would turn to the shared
        // data model.
        browser.setTaskListContext(&store.mainContext());
        browser.resize(600, 500);
        // The function renders from the entries each time it is called, so the page made after a
        // toggle shows their new markdown. `uuids` holds exactly the entries on the page.
        browser.showEntriesPage([this, entries] { return renderer.renderEntriesToHTML(entries); }, uuids);
        browser.show();
        // The window has to be exposed before clickLink can rely on positions in it. A failed
        // assertion here leaves only this helper, not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    }

    // The links of the shown document in order, with the text they show.
    QList<std::pair<QString, QString>> links() const
    {
        QList<std::pair<QString, QString>> found;
        // Walks blocks and their fragments in document order, so the index of a link here is the
        // number clickLink takes.
        for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (isLink(fragment))
                    found.append({ fragment.charFormat().anchorHref(), fragment.text() });
            }
        }
        return found;
    }

    // Clicks the `n`th link of the document with the mouse.
    void clickLink(int n)
    {
        int seen = 0;
        for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                // `seen` goes up only for links, because the first condition skips other fragments
                // before the count. For n = 1 the first link compares 0 with 1 and is passed over;
                // the second compares 1 with 1 and is clicked.
                if (!isLink(fragment) || seen++ != n)
                    continue;
                QTextCursor cursor(browser.document());
                cursor.setPosition(fragment.position());
                // The cursor's rectangle is a thin line at the left edge of the link, in viewport
                // coordinates. Three pixels to its right is a point on the box itself. Nothing
                // scrolls here, so the link must already be in view.
                const QRect rect = browser.cursorRect(cursor);
                const QPoint inside(rect.right() + 3, rect.center().y());
                QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, inside);
                return;
            }
        }
        FAIL() << "no link " << n;
    }

    // Declared before the browser and so destroyed after it: the browser holds a pointer to the
    // store's context and a function that uses the renderer.
    QMTestStore store;
    // The task-list pipe is what writes the task inputs that the browser turns into links.
    QMTextRenderer renderer { QMTextRenderOptionMarkdown, { std::make_shared<QMTextRenderPipeTaskList>() } };
    QMXEntriesHTMLBrowser browser;
};

TEST_F(EntriesHTMLBrowserTaskList, a_click_on_a_box_toggles_that_entry_only_and_shows_the_new_state)
{
    // Two entries with two tasks each, one of them checked, so a toggle in the wrong entry or at
    // the wrong index shows up in the text.
    QMEntry* first = makeEntry(QStringLiteral("FIRST"), QStringLiteral("Shopping\n\n- [ ] milk\n- [x] bread"));
    QMEntry* second = makeEntry(QStringLiteral("SECOND"), QStringLiteral("- [ ] call\n- [ ] write"));
    show({ first, second });

    // Taken before any click, as a toggle replaces the document.
    const QList<std::pair<QString, QString>> before = links();
    ASSERT_EQ(before.size(), 4) << qPrintable(browser.toHtml());
    const QStringList shown { before[0].second, before[1].second, before[2].second, before[3].second };
    EXPECT_EQ(shown, (QStringList { QStringLiteral("\u2610"), QStringLiteral("\u2611"), QStringLiteral("\u2610"),
                                    QStringLiteral("\u2610") }));
    EXPECT_EQ(QUrl(before[0].first), QMTextRenderPipeTaskList::actionURL(0, 2, QStringLiteral("FIRST")));
    // Indexes start again at 0 in each entry: the fourth link of the page is task 1 of 2 in
    // SECOND.
    EXPECT_EQ(QUrl(before[3].first), QMTextRenderPipeTaskList::actionURL(1, 2, QStringLiteral("SECOND")));

    clickLink(0);
    // Only the mark of the first task changes; the paragraph above the list and the other task
    // stay as written.
    EXPECT_EQ(first->markdownText(), QStringLiteral("Shopping\n\n- [x] milk\n- [x] bread"));
    EXPECT_EQ(second->markdownText(), QStringLiteral("- [ ] call\n- [ ] write"));
    EXPECT_FALSE(store.mainContext().hasChanges()) << "the toggle is saved";
    ASSERT_EQ(links().size(), 4);
    EXPECT_EQ(links()[0].second, QStringLiteral("\u2611")) << "the page is made again";

    // Clicks in the page made again after the first toggle. "bread" was checked, so this covers
    // the other direction, from [x] to [ ].
    clickLink(1);
    EXPECT_EQ(first->markdownText(), QStringLiteral("Shopping\n\n- [x] milk\n- [ ] bread"));
    EXPECT_EQ(second->markdownText(), QStringLiteral("- [ ] call\n- [ ] write"));
}

TEST_F(EntriesHTMLBrowserTaskList, boxes_and_links_written_in_an_entry_change_nothing)
{
    QMEntry* victim = makeEntry(QStringLiteral("VICTIM"), QStringLiteral("- [ ] keep me"));
    // Written with the class and attributes of a real task box and the other entry's UUID, so that
    // only its place in an entry's own text sets it apart.
    const QString forgedBox = QStringLiteral(
        "<ul class='checkboxes'><li><input class='task-list-item' type='checkbox' name='task-item' taskIndex='0' "
        "taskCount='1' entryUUID='VICTIM' >forged</li></ul>\n\n");
    // The same action address in both forms a writer can type, an HTML anchor and a markdown link.
    const QString forgedLink = QStringLiteral(
        "<a href='task-list-item-changed:toggle?taskIndex=0&taskCount=1&entryUUID=VICTIM'>link</a> and "
        "[md](task-list-item-changed:toggle?taskIndex=0&taskCount=1&entryUUID=VICTIM)\n");
    QMEntry* author = makeEntry(QStringLiteral("AUTHOR"), forgedBox + forgedLink);
    // VICTIM is on the page, so the check for displayed entries would not stop a forged action
    // against it; the forgeries must fail to become links at all.
    show({ author, victim });

    // Only the victim's own box is a box; the author's forgeries are no links.
    const QList<std::pair<QString, QString>> found = links();
    ASSERT_EQ(found.size(), 1) << qPrintable(browser.toHtml());
    EXPECT_EQ(QUrl(found[0].first), QMTextRenderPipeTaskList::actionURL(0, 1, QStringLiteral("VICTIM")));
    // The label may stay as text, but no box may stand in front of it.
    EXPECT_FALSE(browser.toPlainText().contains(QStringLiteral("\u2610forged")));

    // Even a forged action reaching the browser acts only for a shown entry.
    QMEntry* hidden = makeEntry(QStringLiteral("HIDDEN"), QStringLiteral("- [ ] private"));
    // Emits the signal directly, which reaches followLink without any link in the page. HIDDEN is
    // in the same store but was made after show() and is not among the displayed UUIDs, so its
    // task must stay unchecked.
    emit browser.anchorClicked(QMTextRenderPipeTaskList::actionURL(0, 1, QStringLiteral("HIDDEN")));
    EXPECT_EQ(hidden->markdownText(), QStringLiteral("- [ ] private"));
    EXPECT_EQ(victim->markdownText(), QStringLiteral("- [ ] keep me"));
}

// Checks the rewriting alone; the function is static and works on strings, so no store or widget
// is needed.
TEST(EntriesHTMLBrowserTaskBoxes, only_complete_task_boxes_become_links)
{
    // %1 takes the optional "checked" attribute and %2 the task index. The "t" after the tag shows
    // that text following a box is kept.
    const QString box = QStringLiteral("<input class=\"task-list-item\" type=\"checkbox\"%1 name=\"task-item\" "
                                       "taskIndex=\"%2\" taskCount=\"2\" entryUUID=\"E1\">t");
    // Both places are filled by one arg() call, so a percent escape in the address is not mistaken
    // for a place marker.
    const QString link = QStringLiteral("<a class=\"taskbox\" href=\"%1\">%2</a>&nbsp;t");
    const auto href = [](int index) {
        // Encodes in the same two steps as the browser, percent-encoding and then HTML escaping,
        // because the results are compared as exact text.
        return QMTextRenderPipeTaskList::actionURL(index, 2, QStringLiteral("E1")).toString(QUrl::FullyEncoded).toHtmlEscaped();
    };
    const struct {
        const char* label;
        QString html;
        QString expected;
    } cases[] = {
        { "unchecked", box.arg(QString(), "0"), link.arg(href(0), QStringLiteral("\u2610")) },
        { "checked", box.arg(QStringLiteral(" checked"), "1"), link.arg(href(1), QStringLiteral("\u2611")) },
        { "a plain check box goes", QStringLiteral("<input type=\"checkbox\" checked>t"), QStringLiteral("t") },
        { "a box without its entry goes", QStringLiteral("<input class=\"task-list-item\" type=\"checkbox\">t"),
          QStringLiteral("t") },
        { "other text stays", QStringLiteral("<p>a &lt;input&gt;</p>"), QStringLiteral("<p>a &lt;input&gt;</p>") },
    };
    // The label is printed on failure, to tell which case of the table it was.
    for (const auto& c : cases)
        EXPECT_EQ(QMXEntriesHTMLBrowser::pageWithTaskBoxLinks(c.html), c.expected) << c.label;
}

} // namespace
