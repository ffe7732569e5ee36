// On an X server: a journal window with nothing selected shows the day's
// prompt that the store schedules for today; a click on "Answer" writes an
// entry for it; once answered, the prompt button's menu opens the recent
// prompts beside it, and a click on an earlier day's prompt writes an entry
// for that one. Screenshots (855 and 1440 px wide, dark, 2x and a large
// font, the list alone dark, at 2x and in a large font) go to
// docs/screenshots/journal-window/. A tap on the large daily-prompt widget
// opens the same list at the window's left edge.

#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/JournalWindow/QMXDetailAreaViewController.h"
#include "Quillmark/JournalWindow/QMXJournalSummaryViewController.h"
#include "Quillmark/Shell/QMXJournalWindow.h"
#include "Quillmark/Shell/QMXUserActivityDispatcher.h"
#include "Quillmark/Shell/QMXWindowWiring.h"
#include "Quillmark/Templates/QMXRecentPromptsViewController.h"
#include "Quillmark/Windows/QMXWindowManager.h"
#include "Quillmark/Windows/QMXMainWindow.h"
#include "QMXKit/Layout/QMXTextScale.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Controls/QMXButtons.h"
#include "QMXKit/Popovers/QMXPopover.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/entities/Templates/QMPrompt.h"
#include "core/entities/Templates/QMPromptSchedule.h"
#include "core/entities/Templates/QMSuggestedTemplateAndPromptManager.h"

#include "platform/ui/WindowFrames.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/TextContrast.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace daily_prompt_window_test {

using journalwindowtest::SharedStore;

// The area name under which every saveScreenshot call of these tests files its picture.
const QString screenshotArea = QStringLiteral("journal-window");
// Has to match the prompt label exactly, as summaryOf waits for this very text; the answer's entry
// has to contain it too.
const QString todaysText = QStringLiteral("What is one small thing that went well this week?");
const QString earlierText = QStringLiteral("Which sound do you remember from today?");

// A journal with an entry, and prompts scheduled today, yesterday and three
// days ago; answers the prompt of three days ago's id.
QString fill(QMManagedObjectContext& context)
{
    // Everything goes into the default journal, so the summary has a journal name and an entry to
    // show besides the prompts.
    QMJournal* journal = QMJournal::defaultJournalInContext(context);
    journal->setName(QStringLiteral("Travels"));
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    entry->setJournal(journal);
    entry->setMarkdownText(QStringLiteral("# Harbour walk\nThe tide was out and the boats lay on the mud."));
    // A fixed moment in UTC, so this entry is the same on every run, unlike the prompts, which are
    // dated from the clock.
    entry->setCreationDate(QDateTime(QDate(2024, 6, 3), QTime(8, 15), QTimeZone::utc()), QTimeZone::utc());
    const struct {
        // The number makes both the ids and the date: 0, 1 and 3 give prompts P0, P1 and P3 with
        // schedules S0, S1 and S3. The day two days ago is left without a prompt.
        int daysAgo;
        QString text;
    } prompts[] = { { 0, todaysText }, { 1, QStringLiteral("Who made you laugh lately?") }, { 3, earlierText } };
    for (const auto& p : prompts) {
        QMPrompt* prompt = QMPrompt::insertInManagedObjectContext(&context);
        prompt->setId(QStringLiteral("P%1").arg(p.daysAgo));
        prompt->setContent(p.text);
        QMPromptSchedule* schedule = QMPromptSchedule::insertInManagedObjectContext(&context);
        schedule->setId(QStringLiteral("S%1").arg(p.daysAgo));
        // The schedule's day is text, counted back from the local date. With the clock on 10 June
        // 2024, 3 days ago becomes "2024-06-07". The date comes from QMClock, so the prompts
        // follow the clock of the core code.
        schedule->setDate(
            QMClock::currentDateLocal().date().addDays(-p.daysAgo).toString(QStringLiteral("yyyy-MM-dd")));
        schedule->setPrompt(prompt);
    }
    // Saved before any window or list is made, so these start from prompts already in the store.
    EXPECT_TRUE(context.save().ok());
    // Must stay the id that the last prompt above gets from its daysAgo of 3, since the tests
    // count that prompt's answers by it.
    return QStringLiteral("P3");
}

int answersTo(QMManagedObjectContext& context, const QString& promptID)
{
    // Queries anew on every call, which lets the waits below poll it until a click has made its
    // entry.
    return int(QMEntryQueries::entriesCreatedWithPromptID(promptID, context).size());
}

QMenu* shownMenuWith(const QString& title)
{
    // An open menu is a top-level widget of its own, so the search goes over all of them and keeps
    // to visible menus. It is told from others by one action's exact text; null means not open
    // yet, and the caller polls.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(widget);
        if (!menu || !menu->isVisible())
            continue;
        for (QAction* action : menu->actions()) {
            if (action->text() == title)
                return menu;
        }
    }
    return nullptr;
}

// Keeps the shared preferences, the prompt manager and the window frame from carrying over between
// tests. The store is no member: each test body makes its own, so closeWindows has to be called at
// the end of the body, while that store still exists.
class DailyPromptWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The three preferences are set before each test because they outlive it. With new windows
        // for entries turned off, an answer is shown in the journal window itself, which the first
        // test relies on.
        QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
        QMXPrefs::s().setShouldShowDailyPrompt(true);
        QMXPrefs::s().setShouldOpenEntryInNewWindow(false);
        // The manager keeps the day's prompt across stores: each test's
        // comes from its own.
        QMSuggestedTemplateAndPromptManager::manager().setDailyPrompt(nullptr);
    }
    void TearDown() override
    {
        // Runs after the body, when its local store is already gone, so the manager does not hold
        // on to a prompt of that store.
        QMSuggestedTemplateAndPromptManager::manager().setDailyPrompt(nullptr);
        // A frame saved under this name would otherwise give the next window its place and size.
        platform::WindowFrames::removeFrame(QMXMainWindowFrameDefaultsName);
    }
    // The window's summary once it shows today's prompt.
    QMXJournalSummaryViewController* summaryOf(MainWindowController& controller)
    {
        QMXDetailAreaViewController* detail = controller.rootViewController()->detailController();
        // The summary is what the detail column shows with nothing selected, so clearing the
        // selection brings it back even while an entry is on display. That is why the first test
        // can call this again after answering.
        detail->selectionManager()->clearAllSelection();
        if (!waitUntil([&] { return detail->displayMode() == QMXDetailAreaJournalSummary; }))
            return nullptr;
        QMXJournalSummaryViewController* summary = detail->journalSummaryViewController();
        // The statistics come later and move the prompt down: wait for both.
        if (!waitUntil([&] {
                // The prompt's text is compared as well as its visibility, so a prompt of another
                // day does not end the wait.
                return summary->promptStackView()->isVisible() && summary->promptLabel()->text() == todaysText
                    && summary->journalStatsStackView()->isVisible();
            })) {
            // Records what the window did show and lets the helper return null; the caller's
            // ASSERT then ends the test.
            ADD_FAILURE() << "header " << summary->journalNameLabel()->text().toStdString() << ", prompt "
                          << (summary->prompt() ? summary->prompt()->content().toStdString() : std::string("none"))
                          << ", shown " << summary->promptStackView()->isVisible();
            return nullptr;
        }
        return summary;
    }
    // The manager's journal window, as in the application, so entries it
    // opens reach it.
    MainWindowController* openWindow(int width)
    {
        QMXWindowManager& manager = QMXWindowManager::shared();
        QMXWindowWiring::install(manager);
        manager.setReadiness({ [] { return true; }, [](std::function<void()> block) { block(); } });
        auto* journalWindow = dynamic_cast<QMXJournalWindow*>(manager.addMainWindowController());
        if (!journalWindow)
            return nullptr;
        MainWindowController* controller = journalWindow->controller();
        // Set as soon as the controller exists, so that no later way of closing the window saves
        // its state.
        controller->setSaveDefaultsOnClose(false);
        controller->showWindow();
        // Width and height are given unscaled and pass through QMXScaled, so a look with a large
        // font names the same width as one without.
        controller->window()->resize(QMXScaled(width), QMXScaled(QMXMainWindowDefaultHeight));
        // Null covers a window that did not become active too, since real clicks and keys could
        // not be relied on then.
        return showAndActivate(controller->window()) ? controller : nullptr;
    }
    void closeWindows()
    {
        // To be called while the test's store is alive. The controllers go first, then the objects
        // they left to deleteLater, which processEvents alone would not delete here, and then the
        // pending work is served.
        QMXWindowManager::shared().removeAllControllers();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Statistics still being counted read the store through the main
        // queue; serve them for a moment before the store goes.
        QDeadlineTimer grace(800);
        while (!grace.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

// The three prompts are followed through their ids: P0 is answered from the summary's button and
// P3 from the list's third row, while P1 only has to be listed. Each click is judged by the number
// of entries for its prompt, and the last check makes sure that the second answer did not count
// for the first prompt.
TEST_F(DailyPromptWindowTest, todays_prompt_is_answered_and_the_recent_prompts_answer_an_earlier_one)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    const QString earlierID = fill(store.context());
    MainWindowController* opened = openWindow(QMXMainWindowDefaultWidth);
    ASSERT_TRUE(opened);
    MainWindowController& controller = *opened;

    // The prompt comes from the store's schedule for today.
    QMXJournalSummaryViewController* summary = summaryOf(controller);
    ASSERT_TRUE(summary) << "no prompt of today in the summary";
    EXPECT_EQ(summary->answerLabel()->text(), QStringLiteral("Answer"));

    // "Answer": an entry for today's prompt, saved and shown in the window.
    ASSERT_TRUE(journalwindowtest::clickOn(summary->promptButton()));
    // Exactly one: a click that made two entries would not satisfy the wait and would end as a
    // failure.
    ASSERT_TRUE(waitUntil([&] { return answersTo(store.context(), QStringLiteral("P0")) == 1; }))
        << "the click made no entry for the prompt";
    // value(0) would give null for an empty list; the wait just above has made sure that there is
    // one entry.
    QMEntry* answer = QMEntryQueries::entriesCreatedWithPromptID(QStringLiteral("P0"), store.context()).value(0);
    // An entry keeps a temporary ID until it is saved, so a permanent one shows more than the
    // count does.
    EXPECT_FALSE(answer->objectID().isTemporaryID()) << "saved";
    EXPECT_TRUE(answer->markdownText().contains(todaysText));
    QMXDetailAreaViewController* detail = controller.rootViewController()->detailController();
    EXPECT_TRUE(waitUntil([&] { return detail->displayMode() != QMXDetailAreaJournalSummary; })) << "the entry shows";

    // Back on the summary the prompt reads as answered; its button's menu
    // leads to the recent prompts.
    summary = summaryOf(controller);
    ASSERT_TRUE(summary);
    // The label changes only when the summary has taken note of the answer. The same button opens
    // the menu afterwards, whereas before it made an entry, so the click must not come earlier.
    ASSERT_TRUE(waitUntil([&] { return summary->answerLabel()->text().contains(QStringLiteral("Answered")); }));
    ASSERT_TRUE(journalwindowtest::clickOn(summary->promptButton()));
    QMenu* menu = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (menu = shownMenuWith(QStringLiteral("Recent Prompts"))) != nullptr; }));
    QStringList titles;
    for (QAction* action : menu->actions())
        titles.append(action->text());
    // Order and number both count, because the next line takes the last action to be Recent
    // Prompts.
    EXPECT_EQ(titles,
        (QStringList {
            QStringLiteral("View Entry"), QStringLiteral("Answer Again"), QStringLiteral("Recent Prompts") }));
    QAction* recent = menu->actions().last();
    ASSERT_TRUE(journalwindowtest::clickAt(menu->mapToGlobal(menu->actionGeometry(recent).center())));
    ASSERT_TRUE(waitUntil([&] {
        return summary->recentPromptsPopover() && summary->recentPromptsPopover()->isShown();
    })) << "no recent prompts";
    QMXPopover* popover = summary->recentPromptsPopover();
    auto* list = qobject_cast<QMXRecentPromptsViewController*>(popover->contentViewController());
    ASSERT_TRUE(list);
    // An ASSERT, as rows 0 and 2 are read straight after it.
    ASSERT_EQ(list->numberOfRows(), 3);
    // The newest prompt comes first: row 0 is today's, just answered, row 1 yesterday's and row 2
    // the one of three days ago.
    EXPECT_TRUE(list->cellAtRow(0)->isAnswered());
    EXPECT_FALSE(list->cellAtRow(2)->isAnswered());
    QWidget* shownList = popover->popoverWindow();
    // The button's rectangle in screen coordinates, to be compared with the popover, which is a
    // window of its own.
    const QRect button(summary->promptButton()->mapToGlobal(QPoint(0, 0)), summary->promptButton()->size());
    // QRect's right is the last pixel inside, left + width - 1. A button at 100 that is 80 wide
    // ends at 179, so the list may start at 177 or further right; the 2 pixels are slack.
    EXPECT_GE(shownList->frameGeometry().left(), button.right() - 2) << "beside the prompt button, on its right";
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the screen keeps changing";
    // The popover may reach beyond the journal window, so the picture takes in the rectangle
    // around both.
    const QRect both = shownList->frameGeometry().united(controller.window()->frameGeometry());
    const Screenshot shot = saveScreenshot(grabScreenImage(both), screenshotArea, QStringLiteral("recent-prompts"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // A click on three days ago's prompt answers it.
    ASSERT_TRUE(journalwindowtest::clickOn(list->cellAtRow(2)));
    // The list's own row has to lead to the prompt it shows, so the count is taken for P3's id and
    // not for entries in general.
    ASSERT_TRUE(waitUntil([&] { return answersTo(store.context(), earlierID) == 1; }))
        << "the click on the row made no entry for its prompt";
    EXPECT_TRUE(QMEntryQueries::entriesCreatedWithPromptID(earlierID, store.context())
                    .value(0)
                    ->markdownText()
                    .contains(earlierText));
    EXPECT_EQ(answersTo(store.context(), QStringLiteral("P0")), 1) << "today's prompt was not answered again";
    closeWindows();
}

// No click starts this one: the activity that the widget would send is built by hand and given to
// the dispatcher. Then the keyboard is used instead of the pointer, so the list's other way of
// answering is covered as well.
TEST_F(DailyPromptWindowTest, a_tap_on_the_large_prompt_widget_opens_the_recent_prompts_in_the_window)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    const QString earlierID = fill(store.context());
    MainWindowController* opened = openWindow(QMXMainWindowDefaultWidth);
    ASSERT_TRUE(opened);
    QMXJournalWindow* window = nullptr;
    // openWindow gives back only the controller, while the dispatcher wants the window object that
    // the manager holds, so it is found by comparing controllers.
    for (QMXManagedJournalWindow* managed : QMXWindowManager::shared().journalWindowControllers()) {
        if (auto* journal = dynamic_cast<QMXJournalWindow*>(managed); journal && journal->controller() == opened)
            window = journal;
    }
    ASSERT_TRUE(window);

    platform::UserActivity activity(QMXWidgetDailyPromptActivityType);
    // The size of the widget travels in the user info; the type alone does not say that the large
    // one was tapped.
    activity.setUserInfo(QVariantMap { { QMXWidgetFamilyUserInfoKey, QStringLiteral("systemLarge") } });
    ASSERT_TRUE(QMXUserActivityDispatcher::handleUserActivity(activity, window));
    QWidget* root = opened->rootViewController()->view();
    QMXPopover* popover = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Popovers that exist but are not shown are passed over, as finding one among the root
        // view's children does not mean it is open.
        for (QMXPopover* shown : root->findChildren<QMXPopover*>()) {
            if (shown->isShown())
                popover = shown;
        }
        return popover != nullptr;
    })) << "no recent prompts";
    auto* list = qobject_cast<QMXRecentPromptsViewController*>(popover->contentViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->numberOfRows(), 3);
    const QRect frame = opened->window()->geometry();
    const QRect shown = popover->popoverWindow()->frameGeometry();
    // The top left corner has to be inside the window and left of its middle. For a window at 0
    // that is 855 wide, the middle is 427.
    EXPECT_TRUE(frame.contains(shown.topLeft()) && shown.left() < frame.center().x()) << "at the window's left edge";

    // Return on the chosen row answers its prompt.
    InteractionTableView* table = list->promptsTableView();
    // A real key press goes to the widget with the focus, so Return must not be sent before the
    // table has it.
    ASSERT_TRUE(waitUntil([&] { return table->hasFocus(); })) << "the list has the keyboard";
    // Row 2 is the prompt of three days ago, the one whose id fill returned.
    table->setCurrentIndex(table->model()->index(2, 0));
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Return")));
    ASSERT_TRUE(waitUntil([&] { return answersTo(store.context(), earlierID) == 1; })) << "Return made no entry";
    closeWindows();
}

// The list alone, as it draws itself in each look.
using ListLook = DesktopLook;

class RecentPromptsLookTest : public DailyPromptWindowTest, public testing::WithParamInterface<ListLook> { };

// Works without a journal window: the list's view is shown by itself and drawn into an image, and
// the checks read that image and the labels in it. The look's scope is declared before the store
// and the list, so it is in force when the view is created and is undone only after both are gone.
TEST_P(RecentPromptsLookTest, the_rows_show_their_whole_prompt_and_read)
{
    QM_REQUIRE_XVFB();
    const ListLook look = GetParam();
    const DesktopLookScope desktopLook(look);
    SharedStore store;
    fill(store.context());
    std::unique_ptr<QMXRecentPromptsViewController> list(QMXRecentPromptsViewController::controller());
    QWidget* view = list->view();
    view->show();
    // Sizes and wrapping are settled only once the view has been shown, so nothing is measured
    // before that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the screen keeps changing";
    ASSERT_EQ(list->numberOfRows(), 3);

    const QImage picture = renderedAt(view, look.ratio, view->palette().color(QPalette::Window));
    const Screenshot shot = saveScreenshot(picture, screenshotArea, QString::fromLatin1(look.name));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // Each row is as tall as its wrapped prompt; the unanswered ones read at 4.5:1.
    for (int row = 0; row < list->numberOfRows(); ++row) {
        QMXRecentPromptCellView* cell = list->cellAtRow(row);
        QLabel* label = cell->promptLabel();
        // heightForWidth is what the wrapped text needs at the label's present width; a smaller
        // height would cut off its last lines.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << row;
        if (cell->isAnswered())
            continue;
        // A copy with a ratio of 1 is addressed in plain pixels, and so the label's rectangle is
        // multiplied by the look's ratio. At 2x a label at (10, 20) of 300 by 40 is looked for at
        // (20, 40) with 600 by 80.
        QImage flat = picture;
        flat.setDevicePixelRatio(1);
        const QRect area(label->mapTo(view, QPoint(0, 0)) * look.ratio, label->size() * look.ratio);
        QStringList weak;
        // All weak runs are collected before the check, so one failure names every piece of text
        // that is too faint.
        for (const TextRun& run : textRunsIn(flat, area)) {
            if (run.ratio < 4.5)
                weak.append(describeRun(run));
        }
        EXPECT_TRUE(weak.isEmpty()) << row << ": " << weak.join(QLatin1Char('\n')).toStdString();
    }
}

// The fields are name, dark, font points and pixel ratio. The name is also the file name of the
// picture, so a changed name leaves the earlier picture behind under its old one.
INSTANTIATE_TEST_SUITE_P(Looks, RecentPromptsLookTest,
    testing::Values(ListLook { "recent-prompts-list", false, 0, 1 },
        ListLook { "recent-prompts-list-dark", true, 0, 1 }, ListLook { "recent-prompts-list-2x", false, 0, 2 },
        ListLook { "recent-prompts-list-large-font", false, 16, 1 }),
    [](const testing::TestParamInfo<ListLook>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name, so the
        // hyphens of the file name are replaced.
        QString name = QString::fromLatin1(info.param.name);
        return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
    });

// Adds a window width to what DesktopLook holds, since here a whole window is drawn and not just
// the list.
struct Look {
    const char* name;
    // Unscaled, as openWindow takes it.
    int width;
    bool dark;
    double points;
    // Image pixels for each widget pixel; every rectangle looked up in the picture is multiplied
    // by it.
    int ratio;
};

class DailyPromptLookTest : public DailyPromptWindowTest, public testing::WithParamInterface<Look> { };

// One picture serves the checks of colour and contrast, while the checks of fit read the widgets'
// geometry, which does not depend on the ratio. The window is closed at the end of the body,
// before the store and then the look's scope are undone.
TEST_P(DailyPromptLookTest, the_prompt_and_its_button_fit_and_read)
{
    QM_REQUIRE_XVFB();
    const Look look = GetParam();
    const DesktopLookScope desktopLook(DesktopLook { look.name, look.dark, look.points, look.ratio });
    SharedStore store;
    fill(store.context());
    MainWindowController* opened = openWindow(look.width);
    ASSERT_TRUE(opened);
    MainWindowController& controller = *opened;
    QWidget* window = controller.window();
    QMXJournalSummaryViewController* summary = summaryOf(controller);
    // summaryOf also waits for the statistics, which move the prompt down; without that the
    // picture and the positions read later could disagree.
    ASSERT_TRUE(summary);
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the screen keeps changing";

    const QImage picture = renderedAt(window, look.ratio);
    const Screenshot shot = saveScreenshot(picture, screenshotArea, QString::fromLatin1(look.name));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // The header shows the journal's own colour in a light look: some of the
    // picture's name pixels are that blue.
    if (!look.dark) {
        QLabel* name = summary->journalNameLabel();
        // The label's place is taken relative to the window, because the picture was drawn from
        // the window's top left corner.
        const QRect nameArea(name->mapTo(window, QPoint(0, 0)) * look.ratio, name->size() * look.ratio);
        const QColor journalColour = name->palette().color(QPalette::WindowText);
        int matching = 0;
        // Runs up to and including bottom, because QRect's bottom is the last row inside: a top of
        // 10 and a height of 20 give 29.
        for (int y = nameArea.top(); y <= nameArea.bottom(); ++y) {
            for (int x = nameArea.left(); x <= nameArea.right(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                // Each channel may be off by up to 11, which allows for small differences in
                // drawing. The smoothed edges of letters blend into the background and mostly fall
                // outside, so the count asks for no more than a little over 20 pixels.
                if (std::abs(pixel.red() - journalColour.red()) < 12
                    && std::abs(pixel.green() - journalColour.green()) < 12
                    && std::abs(pixel.blue() - journalColour.blue()) < 12)
                    ++matching;
            }
        }
        EXPECT_GT(matching, 20) << "the journal's name is not drawn in its colour";
    }

    // The prompt, its label and its button lie whole inside the page.
    QWidget* page = summary->view();
    // Mapped to the page and not to the window, so a part that runs over the page's edge is caught
    // even where the window still has room.
    for (QWidget* part : std::initializer_list<QWidget*> { summary->promptLabel(), summary->promptButton() }) {
        const QRect onPage(part->mapTo(page, QPoint(0, 0)), part->size());
        EXPECT_TRUE(page->rect().contains(onPage)) << part->metaObject()->className();
    }
    // The label's size hint is the width its text asks for, so a button narrower than that could
    // not show the word whole.
    EXPECT_GE(summary->promptButton()->width(), summary->answerLabel()->sizeHint().width()) << "Answer is not cut";

    // The prompt and the answer button's text reach 4.5:1.
    QImage flat = picture;
    // As in the list's test, the copy is addressed in plain pixels, to match rectangles already
    // multiplied by the ratio.
    flat.setDevicePixelRatio(1);
    QStringList weak;
    for (QWidget* part : std::initializer_list<QWidget*> { summary->promptLabel(), summary->promptButton() }) {
        const QRect area(part->mapTo(window, QPoint(0, 0)) * look.ratio, part->size() * look.ratio);
        for (const TextRun& run : textRunsIn(flat, area)) {
            if (run.ratio < 4.5)
                weak.append(describeRun(run));
        }
    }
    // Prompt and button are gathered in one list, so a failure describes the weak text of both.
    EXPECT_TRUE(weak.isEmpty()) << weak.join(QLatin1Char('\n')).toStdString();
    closeWindows();
}

// The fields are name, width, dark, font points and ratio. Each look after the first two changes
// one thing against a plain one of the same width, so a failure points to darkness, ratio or font
// size.
INSTANTIATE_TEST_SUITE_P(Looks, DailyPromptLookTest,
    testing::Values(Look { "daily-prompt-855", QMXMainWindowDefaultWidth, false, 0, 1 },
        Look { "daily-prompt-1440", 1440, false, 0, 1 },
        Look { "daily-prompt-855-dark", QMXMainWindowDefaultWidth, true, 0, 1 },
        Look { "daily-prompt-1440-2x", 1440, false, 0, 2 },
        Look { "daily-prompt-855-large-font", QMXMainWindowDefaultWidth, false, 16, 1 }),
    [](const testing::TestParamInfo<Look>& info) {
        QString name = QString::fromLatin1(info.param.name);
        return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
    });

} // namespace daily_prompt_window_test
