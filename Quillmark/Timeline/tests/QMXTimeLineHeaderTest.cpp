// Above and instead of the timeline's list: the Trash header and its
// button (its note readable in light and dark palettes), the empty state's texts, the question strip and the review and
// feedback prompts with the preferences their answers set.

#include "TimelineFixture.h"

#include "Quillmark/Timeline/QMXDaySummaryPopover.h"
#include "Quillmark/Timeline/QMXMainTimelineHeaderAlertView.h"
#include "Quillmark/Timeline/QMXTimeLineEntryView.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Timeline/QMXTrashHeaderView.h"

#include "QMXKit/Extensions/QMXResponderActions.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/ui/Responder.h"
#include "platform/ui/ResponderChain.h"
#include "platform/ui/AppearanceFollower.h"
#include "platform/ui/testing/LinkRecorder.h"
#include "platform/ui/testing/TextContrast.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

namespace {

// Stands for the window: answers the delete-all command the Trash header sends.
class WindowResponder : public QWidget, public platform::Responder {
public:
    WindowResponder()
    {
        registerAction(QMXResponderActions::handlePermanentlyDeleteAllEntries,
            [this](const platform::ActionSender&) { ++deleteAllRequests; });
    }
    int deleteAllRequests = 0;
};

class QMXTimeLineHeaderTest : public TimelineFixture {
protected:
    void SetUp() override
    {
        TimelineFixture::SetUp();
        timeline.reset(QMXTimeLineViewController::controllerWithFilter(filter));
        timeline->view()->resize(420, 500);
        timeline->view()->show();
        drainMainQueue();
    }
    void TearDown() override
    {
        timeline.reset();
        TimelineFixture::TearDown();
    }
    void showJournal(QMJournal* journal)
    {
        filter->criteria()->setJournals(QSet<QMJournal*> { journal });
        drainMainQueue();
    }
    std::unique_ptr<QMXTimeLineViewController> timeline;
};

TEST_F(QMXTimeLineHeaderTest, the_trash_header_shows_only_for_the_trash_and_its_button_needs_an_entry)
{
    QMJournal* trash = QMJournal::trashJournalInContext(context());
    save();
    struct Step {
        const char* name;
        std::function<void()> change;
        bool header;
        bool button;
        QString title;
        bool emptyState;
    };
    QMEntry* moved = nullptr;
    const QList<Step> steps = {
        { "a journal with entries", [] {}, false, false, {}, false },
        { "the empty Trash", [&] { showJournal(trash); }, true, false, QStringLiteral("Empty"), true },
        { "an entry in the Trash",
            [&] {
                moved = entries.value(QStringLiteral("JAN10"));
                moved->setJournal(trash);
                save();
                drainMainQueue();
            },
            true, true, {}, false },
        { "another journal again", [&] { showJournal(work); }, false, false, {}, false },
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(!timeline->trashHeaderView()->isHidden(), step.header) << step.name;
        EXPECT_EQ(timeline->trashHeaderView()->emptyTrashButton()->isEnabled(), step.button) << step.name;
        EXPECT_EQ(!timeline->emptyTimelineView()->isHidden(), step.emptyState) << step.name;
        if (!step.title.isEmpty()) {
            EXPECT_EQ(timeline->placeholderTitleTextField()->text(), step.title) << step.name;
            EXPECT_EQ(
                timeline->placeholderMessageTextField()->text(), QStringLiteral("Trashed entries will appear here"));
        }
    }
}

TEST_F(QMXTimeLineHeaderTest, an_empty_journal_says_so)
{
    QMJournal* empty = QMJournal::insertInManagedObjectContext(&context());
    empty->setName(QStringLiteral("Nothing yet"));
    save();
    showJournal(empty);
    EXPECT_FALSE(timeline->emptyTimelineView()->isHidden());
    EXPECT_TRUE(timeline->table()->isHidden());
    EXPECT_EQ(timeline->placeholderTitleTextField()->text(), QStringLiteral("Empty timeline"));
    EXPECT_EQ(timeline->placeholderMessageTextField()->text(),
        QStringLiteral("Entries will appear here when added to your journal"));
}

TEST_F(QMXTimeLineHeaderTest, empty_trash_asks_the_window_only_while_the_trash_is_shown)
{
    auto* window = new WindowResponder;
    timeline->view()->setParent(window);
    QMJournal* trash = QMJournal::trashJournalInContext(context());
    entries.value(QStringLiteral("JAN10"))->setJournal(trash);
    save();
    timeline->emptyTrashWasClicked();
    EXPECT_EQ(window->deleteAllRequests, 0) << "not while a journal is shown";
    showJournal(trash);
    ASSERT_TRUE(timeline->trashHeaderView()->emptyTrashButton()->isEnabled());
    QTest::mouseClick(timeline->trashHeaderView()->emptyTrashButton(), Qt::LeftButton);
    EXPECT_EQ(window->deleteAllRequests, 1);
    timeline->view()->setParent(nullptr);
    delete window;
}

TEST(QMXMainTimelineHeaderAlertViewTest, shows_the_texts_and_runs_only_the_given_actions)
{
    QMXMainTimelineHeaderAlertView strip;
    QStringList ran;
    QMXMainTimelineHeaderAlert alert;
    alert.title = QStringLiteral("Question?");
    alert.yesTitle = QStringLiteral("Sure");
    alert.yesAction = [&] { ran.append(QStringLiteral("yes")); };
    strip.setAlert(alert);
    EXPECT_EQ(strip.titleLabel()->text(), QStringLiteral("Question?"));
    EXPECT_EQ(strip.noButton()->text(), QString()) << "no title: an empty button";
    EXPECT_EQ(strip.yesButton()->text(), QStringLiteral("Sure"));
    QTest::mouseClick(strip.noButton(), Qt::LeftButton);
    QTest::mouseClick(strip.dismissButton(), Qt::LeftButton);
    EXPECT_TRUE(ran.isEmpty()) << "absent actions do nothing";
    QTest::mouseClick(strip.yesButton(), Qt::LeftButton);
    EXPECT_EQ(ran, QStringList { QStringLiteral("yes") });
    strip.setAlert(std::nullopt);
    EXPECT_EQ(strip.titleLabel()->text(), QStringLiteral("Question?")) << "none keeps what was shown";
    QTest::mouseClick(strip.yesButton(), Qt::LeftButton);
    EXPECT_EQ(ran.size(), 2);
    EXPECT_FALSE(strip.dismissButton()->accessibleName().isEmpty());
}

TEST_F(QMXTimeLineHeaderTest, prompt_answers_set_the_preferences)
{
    platform::uitest::LinkRecorder links({ QStringLiteral("https") });
    struct Case {
        const char* name;
        bool feedback; // start with the feedback prompt
        const char* button;
        bool hiddenAfter;
        bool reviewEligible;
        bool feedbackEligible;
        QString titleAfter;
        bool opensContactPage;
    };
    const Case cases[] = {
        { "review, no", false, "no", false, false, true, QStringLiteral("Would you mind giving us some feedback?"),
            false },
        { "review, yes", false, "yes", true, false, true, {}, false },
        { "review, dismiss", false, "dismiss", true, false, false, {}, false },
        { "feedback, no", true, "no", true, true, false, {}, false },
        { "feedback, yes", true, "yes", true, true, false, {}, true },
        { "feedback, dismiss", true, "dismiss", true, false, false, {}, false },
    };
    for (const Case& c : cases) {
        QMXPrefs::s().setIsEligibleForReviewPrompt(true);
        QMXPrefs::s().setIsEligibleForFeedbackPrompt(true);
        QMXPrefs::s().setReviewPromptShownSessionCount(4);
        links.opened.clear();
        if (c.feedback)
            timeline->showFeedbackPromptAlert();
        else
            timeline->showReviewPromptAlert();
        QMXMainTimelineHeaderAlertView* strip = timeline->alertView();
        ASSERT_FALSE(strip->isHidden()) << c.name;
        QWidget* button = QString::fromLatin1(c.button) == QLatin1String("no")
            ? static_cast<QWidget*>(strip->noButton())
            : QString::fromLatin1(c.button) == QLatin1String("yes") ? static_cast<QWidget*>(strip->yesButton())
                                                                    : static_cast<QWidget*>(strip->dismissButton());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(strip->isHidden(), c.hiddenAfter) << c.name;
        EXPECT_EQ(QMXPrefs::s().isEligibleForReviewPrompt(), c.reviewEligible) << c.name;
        EXPECT_EQ(QMXPrefs::s().isEligibleForFeedbackPrompt(), c.feedbackEligible) << c.name;
        if (!c.titleAfter.isEmpty()) {
            EXPECT_EQ(strip->titleLabel()->text(), c.titleAfter) << c.name;
        }
        if (QString::fromLatin1(c.name) == QLatin1String("review, no")) {
            EXPECT_EQ(QMXPrefs::s().reviewPromptShownSessionCount(), 1);
        }
        EXPECT_EQ(links.opened.contains(QUrl(QStringLiteral("https://quillmark.app/contact/"))), c.opensContactPage)
            << c.name;
    }
}

} // namespace

namespace {

TEST(QMXDaySummaryPopoverTest, shows_the_day_and_its_count_as_they_arrive)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QMXDaySummaryPopover view;
    EXPECT_EQ(view.entriesDateTextField()->text(), QString()) << "no date yet";
    EXPECT_EQ(view.entryCountTextField()->text(), QStringLiteral("0 Entries"));
    const QDateTime noon(QDate(2024, 3, 5), QTime(12, 0), QTimeZone::systemTimeZone());
    view.setEntryDate(noon);
    EXPECT_EQ(view.entriesDateTextField()->text(), QLocale().toString(QDate(2024, 3, 5), QLocale::LongFormat));
    EXPECT_EQ(view.entryCountTextField()->text(), QStringLiteral("0 Entries")) << "the count follows later";
    view.setEntryCount(1234);
    EXPECT_EQ(view.entryCountTextField()->text(), QStringLiteral("1,234 Entries"));
    view.setEntryDate(std::nullopt);
    EXPECT_EQ(view.entriesDateTextField()->text(), QString()) << "an absent date clears the text";
    QLocale::setDefault(QLocale::system());
}

TEST_F(QMXTimeLineHeaderTest, resting_on_an_entrys_date_shows_its_days_count)
{
    struct Case {
        const char* uuid;
        int count;
    };
    // Two entries on 5 March; the later one, listed first, shows the date.
    const Case cases[] = { { "MAR05B", 2 }, { "MAR15", 1 }, { "JAN10", 1 } };
    for (const Case& c : cases) {
        QMEntry* entry = entries.value(QString::fromLatin1(c.uuid));
        ASSERT_TRUE(entry) << c.uuid;
        int row = -1;
        for (int i = 0; i < timeline->model()->rowCount(); ++i) {
            if (timeline->model()->entryAtRow(i) == entry)
                row = i;
        }
        ASSERT_GE(row, 0) << c.uuid;
        timeline->table()->scrollTo(timeline->model()->index(row));
        const QRect rect = timeline->table()->visualRect(timeline->model()->index(row));
        const QPoint onDate = QMXTimeLineEntryView::dateColumnRect(rect).center().toPoint();
        QMouseEvent move(QEvent::MouseMove, onDate, timeline->table()->viewport()->mapToGlobal(onDate), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(timeline->table()->viewport(), &move);
        ASSERT_TRUE(timeline->daySummaryPopover() && timeline->daySummaryPopover()->isShown()) << c.uuid;
        EXPECT_EQ(timeline->daySummaryView()->entryCountTextField()->text(), QStringLiteral("%1 Entries").arg(c.count))
            << c.uuid;
        EXPECT_EQ(timeline->daySummaryView()->entryDate(), entry->creationDate()) << c.uuid;
        // Off the date (over the text of the entry) it goes.
        const QPoint onText(rect.right() - 20, rect.center().y());
        QMouseEvent away(QEvent::MouseMove, onText, timeline->table()->viewport()->mapToGlobal(onText), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(timeline->table()->viewport(), &away);
        EXPECT_FALSE(timeline->daySummaryPopover()->isShown()) << c.uuid;
    }
    // The entry under a shown date has none of its own: nothing shows.
    int row = -1;
    for (int i = 0; i < timeline->model()->rowCount(); ++i) {
        if (timeline->model()->entryAtRow(i) == entries.value(QStringLiteral("MAR05A")))
            row = i;
    }
    ASSERT_GE(row, 0);
    timeline->table()->scrollTo(timeline->model()->index(row));
    const QPoint onDate
        = QMXTimeLineEntryView::dateColumnRect(timeline->table()->visualRect(timeline->model()->index(row)))
              .center()
              .toPoint();
    QMouseEvent move(QEvent::MouseMove, onDate, timeline->table()->viewport()->mapToGlobal(onDate), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(timeline->table()->viewport(), &move);
    EXPECT_FALSE(timeline->daySummaryPopover()->isShown());
}

} // namespace

// The Trash header's note in the secondary colour, as the window keeps it
// readable, in the toolkit's own light palette, a light and a dark desktop
// one and the GTK theme's Adwaita-dark: 4.5:1 on the rendered pixels.
TEST(QMXTrashHeaderView, its_note_reads_in_every_palette)
{
    const auto restore = qScopeGuard([saved = QApplication::palette()] { QApplication::setPalette(saved); });
    platform::keepSecondaryTextReadable();
    const struct {
        const char* name;
        QPalette (*palette)();
    } palettes[] = { { "toolkit", &platform::uitest::toolkitDefaultPalette },
        { "light", &platform::uitest::lightDesktopPalette }, { "dark", &platform::uitest::darkDesktopPalette },
        { "adwaita dark", &platform::uitest::adwaitaDarkPalette } };
    for (const auto& look : palettes) {
        SCOPED_TRACE(look.name);
        QApplication::setPalette(look.palette());
        QWidget window;
        window.setAutoFillBackground(true);
        auto* header = new QMXTrashHeaderView(&window);
        header->resize(520, header->sizeHint().height());
        window.resize(header->size());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto* note = header->findChild<QLabel*>(QStringLiteral("trashHeaderNote"));
        ASSERT_NE(note, nullptr);
        const QImage picture = window.grab().toImage();
        const qreal ratio = picture.devicePixelRatio();
        const QList<platform::uitest::TextRun> runs = platform::uitest::textRunsIn(
            picture, QRect(note->mapTo(&window, QPoint(0, 0)) * ratio, note->size() * ratio));
        ASSERT_FALSE(runs.isEmpty());
        for (const platform::uitest::TextRun& run : runs)
            EXPECT_GE(run.ratio, 4.5) << platform::uitest::describeRun(run).toStdString();
    }
}
