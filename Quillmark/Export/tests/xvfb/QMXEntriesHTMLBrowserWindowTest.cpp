// A page of several entries from different years, rendered with their
// years-ago labels and shown in the page browser in a real window. Writes
// docs/screenshots/export/several-entries-page.png.

#include "Quillmark/Export/QMXEntriesHTMLBrowser.h"

#include "QMCore/DataModel/tests/QMTestStore.h"
#include "QMCore/Entries/Entry/QMEntry.h"
#include "QMCore/Export/QMMultiEntryTextRenderer.h"
#include "QMCore/Journals/QMJournal.h"
#include "QMCore/Places/Records/QMLocation.h"
#include "QMCore/Tags/QMTag.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace {

// Fills a test store with three entries dated today, two and five years back, renders them into
// one HTML page and shows that page in the browser widget. The HTML is checked before a widget
// exists, and a failure there ends the test, as later checks would have nothing useful to look at.
// The event loop then runs for a short time, after which the widget's plain text is checked and
// the screenshot is written.
TEST(EntriesHTMLBrowserWindow, shows_a_page_of_entries_from_several_years)
{
    QM_REQUIRE_XVFB();
    QMTestStore store;
    QMManagedObjectContext& context = store.mainContext();
    QMJournal* journal = QMJournal::journalWithName(QStringLiteral("Travel"), context);
    journal->setColor(QColor(0x4A, 0x90, 0xC2));
    // The dates count back from the current day because the labels are relative; fixed dates would
    // get other labels as years pass.
    const QDate today = QDate::currentDate();
    const struct {
        int yearsAgo;
        const char* uuid;
        const char* text;
        const char* place;
        const char* tag;
    } rows[] = {
        { 0, "11111111111111111111111111111111", "Back in Lisbon\nThe tram up to the castle, then *pastéis* by the river.",
          "Lisbon", "lisbon" },
        { 2, "22222222222222222222222222222222",
          "Night train to Vienna\nSlept badly, woke up to snow on the hills.\n\n- coffee at the station\n- a walk along the canal",
          "Vienna", "trains" },
        { 5, "33333333333333333333333333333333", "First trip alone\n> Everything is new, and I love it.", "Kyoto", "<script>" },
    };
    QList<QMEntry*> entries;
    for (const auto& row : rows) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setUuid(QString::fromLatin1(row.uuid));
        entry->setJournal(journal);
        // A row with 5 gives this day five years ago at 10:30 UTC. From 29 February, addYears
        // falls back to 28 February when the target year has no such day.
        entry->setCreationDate(QDateTime(today.addYears(-row.yearsAgo), QTime(10, 30), QTimeZone::utc()));
        entry->setTimeZone(QTimeZone::utc());
        // The texts hold "é" as UTF-8, which fromLatin1 would split into two wrong characters; the
        // uuids are plain ASCII.
        entry->setMarkdownText(QString::fromUtf8(row.text));
        QMLocation* place = QMLocation::insertInManagedObjectContext(&context);
        place->setLocalityName(QString::fromUtf8(row.place));
        entry->setLocation(place);
        entry->setTags({ QMTag::tagWithName(QString::fromUtf8(row.tag), context) });
        entries.append(entry);
    }
    QMMultiEntryTextRenderer renderer(QMTextRenderOptionMarkdown | QMTextRenderOptionBoldTitle | QMTextRenderOptionHeaderFooter
                                      | QMTextRenderOptionYearsAgoLabel);
    const QString html = renderer.renderEntriesToHTML(entries);
    ASSERT_TRUE(html.contains(QStringLiteral("Two Years Ago"))) << html.toStdString();
    // The tag must be escaped in the markup here; the later plain-text check sees it turned back
    // into "<script>".
    ASSERT_TRUE(html.contains(QStringLiteral("&lt;script&gt;")));

    QMXEntriesHTMLBrowser browser;
    browser.resize(640, 720);
    browser.showPage(html);
    browser.show();
    QDeadlineTimer deadline(400);
    // Qt events and the platform's main queue are separate, so each pass serves both, for 400 ms
    // in total.
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        platform::DispatchQueue::drainMainQueue();
    }
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("Five Years Ago")));
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("<script>"))) << "the tag shows as text";
    const Screenshot shot = screenshotOfWindow(&browser, QStringLiteral("export"), QStringLiteral("several-entries-page"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
}

} // namespace
