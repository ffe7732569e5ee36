// The journal summary: which header each journal set gets, what it shows
// and hides, the statistics rows and their texts, and the prompt area.

#include "Quillmark/JournalWindow/QMXJournalSummaryViewController.h"

#include "QMXKit/Controls/QMXButtons.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMJournalStats.h"
#include "core/entities/Templates/QMPrompt.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/PalettedTest.h"
#include "platform/ui/testing/TextContrast.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace journal_summary_test {

// Fixture for the tests that build a page. SetUp fills a store with two visible journals, fetches
// its trash and adds one prompt; showSummary() then builds a page for the journal set a test
// names. The locale and the daily prompt preference outlive a single test, so SetUp sets both each
// time.
class QMXJournalSummaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected figures are written for this locale, such as 1,234 with a comma. TearDown
        // puts the C locale back.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QMXPrefs::s().setShouldShowDailyPrompt(true);
        work = makeJournal(QStringLiteral("Work"));
        home = makeJournal(QStringLiteral("Home"));
        // The trash is asked of the context, not made here. A failed assert ends SetUp early and
        // the test body is skipped, but TearDown still runs, and its resets do nothing on the
        // empty pointers.
        trash = QMJournal::trashJournalInContext(context());
        ASSERT_NE(trash, nullptr);
        prompt = QMPrompt::insertInManagedObjectContext(&context());
        prompt->setId(QStringLiteral("P1"));
        prompt->setContent(QStringLiteral("What made you smile today?"));
        QMTestStore::save(context());
        filter = QMFilteredEntriesResultsController::create(&context());
    }
    void TearDown() override
    {
        // The page goes before the results controller it was given. settle() then runs whatever is
        // still queued while the store is alive, since the fixture's members are destroyed only
        // after TearDown.
        summary.reset();
        filter.reset();
        settle();
        QLocale::setDefault(QLocale::c());
    }

    QMManagedObjectContext& context() { return store.mainContext(); }
    // Does not save; SetUp saves once, after both journals and the prompt are in place.
    QMJournal* makeJournal(const QString& name)
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context());
        journal->setName(name);
        journal->setHiddenValue(false);
        return journal;
    }
    // Runs work that is already queued. A block from the main queue can post an event, and its
    // handler can queue another block, so one pass may leave work behind; three passes cover short
    // chains. It does not wait for timers or for a window to appear.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            platform::DispatchQueue::drainMainQueue();
            QCoreApplication::processEvents();
        }
    }
    // Builds a new page and destroys the one from the call before, so a reference kept from an
    // earlier call dangles. The journals are set on the shared filter before the page receives it,
    // and the prompt is always given, so a hidden prompt area has some other cause. The view is
    // sized but not shown; tests that measure or draw it must show it themselves.
    QMXJournalSummaryViewController& showSummary(const std::optional<QSet<QMJournal*>>& journals)
    {
        filter->criteria()->setJournals(journals);
        summary = std::make_unique<QMXJournalSummaryViewController>();
        summary->setFilter(filter);
        summary->view()->resize(700, 500);
        summary->setPrompt(prompt);
        settle();
        return *summary;
    }

    // Declared first and so destroyed last, after the page and the controller declared below. The
    // raw journal and prompt pointers are of use only while it lives.
    QMTestStore store;
    QMJournal* work = nullptr;
    QMJournal* home = nullptr;
    QMJournal* trash = nullptr;
    QMPrompt* prompt = nullptr;
    std::shared_ptr<QMFilteredEntriesResultsController> filter;
    std::unique_ptr<QMXJournalSummaryViewController> summary;
};

TEST_F(QMXJournalSummaryTest, header_kinds_follow_the_journal_set_in_order)
{
    using K = QMXJournalSummaryHeaderKind;
    // An absent set and an empty one both mean all entries. The trash has its own header only when
    // it is alone: with two other journals it counts as one more, and the set of three gets the
    // header for several.
    const struct {
        const char* label;
        std::optional<QSet<QMJournal*>> journals;
        K kind;
    } cases[] = {
        { "no restriction", std::nullopt, K::allEntries },
        { "an empty set", QSet<QMJournal*> {}, K::allEntries },
        { "the trash alone", QSet<QMJournal*> { trash }, K::trash },
        { "one journal", QSet<QMJournal*> { work }, K::oneJournal },
        { "two journals", QSet<QMJournal*> { work, home }, K::severalJournals },
        { "three with the trash", QSet<QMJournal*> { work, home, trash }, K::severalJournals },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMXJournalSummaryHeaderKindFor(c.journals), c.kind) << c.label;
}

TEST_F(QMXJournalSummaryTest, each_header_kind_shows_its_name_button_description_and_prompt)
{
    // Only Work gets a description. Home stays without one, so the two rows with a single journal
    // differ in the description alone.
    work->setJournalDescription(QStringLiteral("Notes from the office"));
    QMTestStore::save(context());
    // With the preference on and a prompt set in each row, the prompt column depends on the
    // journals alone: the area is hidden for all entries and for any set holding the trash. The
    // trash still counts in the name, hence "3 Journals".
    const struct {
        const char* label;
        std::optional<QSet<QMJournal*>> journals;
        const char* name;
        bool menuButton;
        bool description;
        bool promptArea;
    } cases[] = {
        { "all entries", std::nullopt, "All Entries", true, false, false },
        { "trash", QSet<QMJournal*> { trash }, "Trash", false, false, false },
        { "one with a description", QSet<QMJournal*> { work }, "Work", true, true, true },
        { "one without", QSet<QMJournal*> { home }, "Home", true, false, true },
        { "two journals", QSet<QMJournal*> { work, home }, "2 Journals", true, false, true },
        { "three with the trash", QSet<QMJournal*> { work, home, trash }, "3 Journals", true, false, false },
    };
    for (const auto& c : cases) {
        QMXJournalSummaryViewController& page = showSummary(c.journals);
        EXPECT_EQ(page.journalNameLabel()->text(), QString::fromLatin1(c.name)) << c.label;
        // The page is never shown here, so isVisible() would be false for each widget. isHidden()
        // tells whether the widget itself was hidden, whatever its window does.
        EXPECT_EQ(!page.journalContextualMenuButton()->isHidden(), c.menuButton) << c.label;
        EXPECT_EQ(!page.journalDescriptionLabel()->isHidden(), c.description) << c.label;
        EXPECT_EQ(!page.promptStackView()->isHidden(), c.promptArea) << c.label;
        EXPECT_EQ(!page.promptButton()->isHidden(), c.promptArea) << c.label;
    }
    EXPECT_EQ(showSummary(QSet<QMJournal*> { work }).journalDescriptionLabel()->text(),
        QStringLiteral("Notes from the office"));
}

// A name and a description that look like markup are drawn as written:
// "Trips <b>" showed as "Trips", and the description's picture was drawn.
TEST_F(QMXJournalSummaryTest, a_name_and_description_that_look_like_markup_show_as_written)
{
    const QString name = QStringLiteral("Trips 'x\" <b>");
    // The picture need not exist: its stated 300 by 80 size is enough to change the label's size
    // if the text is read as markup.
    const QString description = QStringLiteral("<img src=\"/nonexistent/a.png\" width=300 height=80>notes");
    work->setName(name);
    work->setJournalDescription(description);
    QMTestStore::save(context());
    QMXJournalSummaryViewController& page = showSummary(QSet<QMJournal*> { work });
    page.view()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.view()));
    for (QLabel* label : { page.journalNameLabel(), page.journalDescriptionLabel() }) {
        const QString text = label->text();
        // text() returns the string as it was set, whichever way the label draws it, so this check
        // cannot reveal markup. The size comparison below does that.
        EXPECT_TRUE(text == name || text == description) << text.toStdString();
        // Laid out as a label of the same text told to show plain text.
        QLabel plain(text);
        // All that shapes the size hint is copied from the real label, so a difference can come
        // only from how the text is read.
        plain.setTextFormat(Qt::PlainText);
        plain.setFont(label->font());
        plain.setWordWrap(label->wordWrap());
        plain.setMargin(label->margin());
        plain.setIndent(label->indent());
        plain.setContentsMargins(label->contentsMargins());
        EXPECT_EQ(label->sizeHint(), plain.sizeHint()) << text.toStdString();
    }
}

// The journal's menu button and the prompt's button are laid out for the
// desktop's font: at a large font they grow and their titles stay whole,
// clear of the rounded ends.
TEST_F(QMXJournalSummaryTest, at_a_large_font_the_menu_and_prompt_buttons_grow_and_keep_their_titles_whole)
{
    // Held in a named object so that the look lasts through the test body, and made before the
    // page so that the buttons are laid out with it from the start.
    const platform::uitest::DesktopLookScope largeFont(platform::uitest::otherLooks[2]);
    QMXJournalSummaryViewController& page = showSummary(QSet<QMJournal*> { work });
    page.view()->show();
    settle();
    // A valid design size is one the button must exceed in both directions. The prompt button has
    // none: a default QSize is invalid, so its growth check is skipped.
    const struct {
        const char* name;
        const QMXFlatButton* button;
        QSize design;
    } buttons[] = {
        { "menu", page.journalContextualMenuButton(), QSize(44, 22) },
        { "prompt", page.promptButton(), QSize() },
    };
    for (const auto& b : buttons) {
        ASSERT_TRUE(b.button) << b.name;
        ASSERT_TRUE(b.button->isVisible()) << b.name;
        const QFontMetrics metrics(b.button->font());
        // The title needs a corner radius free on both sides. With a radius of 11, a title 40 wide
        // needs a button at least 62 wide.
        EXPECT_LE(metrics.horizontalAdvance(b.button->title()) + 2 * b.button->cornerRadius(), b.button->width())
            << b.name;
        EXPECT_LE(metrics.height(), b.button->height()) << b.name;
        if (b.design.isValid()) {
            EXPECT_GT(b.button->width(), b.design.width()) << b.name;
            EXPECT_GT(b.button->height(), b.design.height()) << b.name;
        }
    }
}

TEST_F(QMXJournalSummaryTest, the_prompt_area_follows_the_preference_and_the_prompt)
{
    QMXJournalSummaryViewController& page = showSummary(QSet<QMJournal*> { work });
    EXPECT_FALSE(page.promptStackView()->isHidden());
    EXPECT_EQ(page.promptLabel()->text(), QStringLiteral("What made you smile today?"));
    EXPECT_EQ(page.promptLabel()->font().pointSize(), 15);
    EXPECT_EQ(page.answerLabel()->text(), QStringLiteral("Answer"));

    QMXPrefs::s().setShouldShowDailyPrompt(false);
    // After a change of preference the test asks the page to update; after setPrompt() below it
    // makes no such call and expects the area to follow at once.
    page.updatePromptArea();
    EXPECT_TRUE(page.promptStackView()->isHidden());
    // Turned on again first, so that the missing prompt is the only reason left for the area to
    // hide.
    QMXPrefs::s().setShouldShowDailyPrompt(true);
    page.setPrompt(nullptr);
    EXPECT_TRUE(page.promptStackView()->isHidden());
    page.setPrompt(prompt);
    EXPECT_FALSE(page.promptStackView()->isHidden());

    // Unanswered: the menu holds only the recent prompts.
    std::unique_ptr<QMenu> menu(page.createPromptMenu());
    // Fatal, because first() on an empty list is undefined.
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Recent Prompts"));
    EXPECT_EQ(menu->title(), QStringLiteral("Prompt Menu"));
}

TEST_F(QMXJournalSummaryTest, zero_rows_hide_and_counts_read_in_the_locale)
{
    QMXJournalSummaryViewController& page = showSummary(QSet<QMJournal*> { work });
    // The braces zero each figure, so the places, tags and videos not set below stay at zero and
    // their rows must hide.
    QMJournalStatValues values {};
    values[size_t(QMJournalStat::entryCount)] = 1234;
    values[size_t(QMJournalStat::daysWithEntriesCount)] = 321;
    // The photos row takes its text from the count without drawings, yet with three photos in
    // total it stays shown. It therefore reads "0" where the other zero rows hide.
    values[size_t(QMJournalStat::photoCount)] = 3; // every photo a drawing
    values[size_t(QMJournalStat::photoCountExcludingDrawings)] = 0;
    values[size_t(QMJournalStat::drawingCount)] = 3;
    values[size_t(QMJournalStat::audioCount)] = 2;
    // In seconds: 5400 / 3600 gives the "1.5 Hours" expected below.
    values[size_t(QMJournalStat::audioDuration)] = 5400;
    page.updateStatsLabels(values);

    using R = QMXJournalSummaryRow;
    // The text is checked for hidden rows too: their labels must still read "0".
    const struct {
        R row;
        bool shown;
        const char* text;
    } rows[] = {
        { R::entries, true, "1,234" },
        { R::days, true, "321" },
        { R::places, false, "0" },
        { R::tags, false, "0" },
        { R::photos, true, "0" },
        { R::drawings, true, "3" },
        { R::videos, false, "0" },
        { R::audio, true, "2" },
        { R::audioDuration, true, "1.5 Hours" },
    };
    EXPECT_FALSE(page.journalStatsStackView()->isHidden());
    for (const auto& r : rows) {
        EXPECT_EQ(!page.statsRow(r.row)->isHidden(), r.shown) << int(r.row);
        EXPECT_EQ(page.statsValueLabel(r.row)->text(), QString::fromLatin1(r.text)) << int(r.row);
    }

    // The audio count is still 2, so the duration row must hide on its own zero.
    values[size_t(QMJournalStat::audioDuration)] = 0;
    page.updateStatsLabels(values);
    EXPECT_TRUE(page.statsRow(R::audioDuration)->isHidden());
}

TEST_F(QMXJournalSummaryTest, in_a_narrow_pane_the_figures_wrap_and_need_no_sideways_scrolling)
{
    QMXJournalSummaryViewController& page = showSummary(QSet<QMJournal*> { work });
    QMJournalStatValues values {};
    // Seven figures fill six rows, as both photo counts belong to the photos row. Drawings and
    // audio stay at zero and out of the layout.
    for (const QMJournalStat stat : { QMJournalStat::entryCount, QMJournalStat::daysWithEntriesCount,
             QMJournalStat::placeCount, QMJournalStat::tagCount, QMJournalStat::photoCount,
             QMJournalStat::photoCountExcludingDrawings, QMJournalStat::videoCount })
        values[size_t(stat)] = 12;
    page.updateStatsLabels(values);
    auto* scroll = qobject_cast<QScrollArea*>(page.view());
    ASSERT_NE(scroll, nullptr);
    // The same page is used for both widths, so the second round also checks that a page already
    // laid out wide flows again when it narrows.
    for (const int width : { 700, 330 }) {
        SCOPED_TRACE(width);
        scroll->resize(width, 500);
        scroll->show();
        settle();
        // Holds the distinct top positions of the rows: one value means that all six stand on one
        // line.
        QSet<int> lines;
        using R = QMXJournalSummaryRow;
        for (const R row : { R::entries, R::days, R::places, R::tags, R::photos, R::videos }) {
            QWidget* shown = page.statsRow(row);
            ASSERT_FALSE(shown->isHidden()) << int(row);
            // Mapped to the viewport, the part of the page in sight, so the check fails for a row
            // that is cut off at any edge.
            const QRect inPage(shown->mapTo(scroll->viewport(), QPoint(0, 0)), shown->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(inPage)) << int(row) << " at " << inPage.x();
            lines.insert(inPage.y());
        }
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        // Checks both ways: at 700 the rows must share one line, at 330 they must take more than
        // one.
        EXPECT_EQ(lines.size() > 1, width < 700) << "the figures wrap only where they must";
    }
}

TEST_F(QMXJournalSummaryTest, captions_read_in_the_singular_for_one_and_the_plural_otherwise)
{
    QMXJournalSummaryViewController& page = showSummary(QSet<QMJournal*> { work });
    using R = QMXJournalSummaryRow;
    const struct {
        R row;
        QMJournalStat stat;
        const char* one;
        const char* many;
    } rows[] = {
        { R::entries, QMJournalStat::entryCount, "ENTRY", "ENTRIES" },
        { R::days, QMJournalStat::daysWithEntriesCount, "DAY", "DAYS" },
        { R::places, QMJournalStat::placeCount, "PLACE", "PLACES" },
        { R::tags, QMJournalStat::tagCount, "TAG", "TAGS" },
        { R::photos, QMJournalStat::photoCountExcludingDrawings, "PHOTO", "PHOTOS" },
        { R::drawings, QMJournalStat::drawingCount, "DRAWING", "DRAWINGS" },
        { R::videos, QMJournalStat::videoCount, "VIDEO", "VIDEOS" },
        { R::audio, QMJournalStat::audioCount, "AUDIO", "AUDIO" },
    };
    // The return to one after two shows that a plural caption is changed back on the same page.
    for (const quint64 count : { quint64(1), quint64(2), quint64(1) }) {
        QMJournalStatValues values {};
        for (const auto& r : rows)
            values[size_t(r.stat)] = count;
        // The table lists only the photo count without drawings, so the total is set apart.
        values[size_t(QMJournalStat::photoCount)] = count;
        page.updateStatsLabels(values);
        for (const auto& r : rows) {
            SCOPED_TRACE(r.many);
            EXPECT_EQ(page.statsValueLabel(r.row)->text(), QString::number(count));
            EXPECT_EQ(page.statsCaptionLabel(r.row)->text(), QString::fromLatin1(count == 1 ? r.one : r.many));
        }
    }
}

// The captions under the counts are small text: drawn in light, dark and
// the toolkit's own palette, each reaches 4.5:1 on the page's pixels.
class QMXJournalSummaryCaptionContrast : public QMXJournalSummaryTest,
                                         public testing::WithParamInterface<platform::uitest::PaletteChoice> {
protected:
    // The palette belongs to the whole application. It is saved and replaced before the base
    // SetUp, so the page is built under the palette being tested.
    void SetUp() override
    {
        saved = QApplication::palette();
        QApplication::setPalette(GetParam().palette());
        QMXJournalSummaryTest::SetUp();
    }
    // The reverse order: the page is gone before the old palette returns.
    void TearDown() override
    {
        QMXJournalSummaryTest::TearDown();
        QApplication::setPalette(saved);
    }
    QPalette saved;
};

TEST_P(QMXJournalSummaryCaptionContrast, the_entry_and_day_captions_reach_four_and_a_half_to_one)
{
    QMXJournalSummaryViewController& page = showSummary(QSet<QMJournal*> { work });
    QMJournalStatValues values {};
    // Both counts are above zero so that their rows show, and they differ so that one caption is
    // plural, "ENTRIES", and the other singular, "DAY".
    values[size_t(QMJournalStat::entryCount)] = 12;
    values[size_t(QMJournalStat::daysWithEntriesCount)] = 1;
    page.updateStatsLabels(values);
    QWidget* view = page.view();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    settle();
    const QImage picture = view->grab().toImage();
    // The picture is in device pixels and the widgets in logical ones. At a ratio of 2, a caption
    // at (20, 30) sized 50 by 12 is found at (40, 60) sized 100 by 24.
    const qreal ratio = picture.devicePixelRatio();
    for (const QMXJournalSummaryRow row : { QMXJournalSummaryRow::entries, QMXJournalSummaryRow::days }) {
        QLabel* caption = page.statsCaptionLabel(row);
        ASSERT_TRUE(caption->isVisible()) << caption->text().toStdString();
        const QRect area(caption->mapTo(view, QPoint(0, 0)) * ratio, caption->size() * ratio);
        const QList<platform::uitest::TextRun> runs = platform::uitest::textRunsIn(picture, area);
        // Without this, a caption that drew nothing would pass, as the loop below would have no
        // runs to check.
        EXPECT_FALSE(runs.isEmpty()) << caption->text().toStdString() << " shows";
        for (const platform::uitest::TextRun& run : runs)
            EXPECT_GE(run.ratio, 4.5) << caption->text().toStdString() << ": "
                                      << platform::uitest::describeRun(run).toStdString();
    }
}

// Each choice holds the address of a palette function; SetUp calls it when the test runs.
INSTANTIATE_TEST_SUITE_P(Palettes, QMXJournalSummaryCaptionContrast,
    testing::Values(platform::uitest::PaletteChoice { "light", &platform::uitest::lightDesktopPalette },
        platform::uitest::PaletteChoice { "dark", &platform::uitest::darkDesktopPalette },
        platform::uitest::PaletteChoice { "toolkit_default", &platform::uitest::toolkitDefaultPalette }),
    platform::uitest::paletteCaseName);

// Uses no fixture, so it sets the default locale itself and puts the C locale back at the end.
TEST(QMXJournalSummaryTexts, durations_and_counts)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Hours have at most two decimals and no trailing zeros: 4500 / 3600 is 1.25, and 60 / 3600 is
    // 0.0167, shown as 0.02. Exactly one hour takes the singular.
    const struct {
        quint64 seconds;
        const char* text;
    } durations[] = { { 5400, "1.5 Hours" }, { 3600, "1 Hour" }, { 7200, "2 Hours" }, { 60, "0.02 Hours" },
        { 4500, "1.25 Hours" } };
    for (const auto& d : durations)
        EXPECT_EQ(QMXJournalSummaryDurationText(d.seconds), QString::fromLatin1(d.text)) << d.seconds;
    EXPECT_EQ(QMXJournalSummaryCountText(1234567), QStringLiteral("1,234,567"));
    EXPECT_EQ(QMXJournalSummaryCountText(0), QStringLiteral("0"));
    // The new default must count at once, so the text function may not keep the locale of an
    // earlier call. German groups thousands with a point.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(QMXJournalSummaryCountText(1234), QStringLiteral("1.234"));
    QLocale::setDefault(QLocale::c());
}

} // namespace journal_summary_test
