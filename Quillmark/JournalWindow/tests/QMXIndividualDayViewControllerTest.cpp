// The individual-day page over a fake day source and fake authorisations:
// its sections and items, what it rebuilds on, its header and its
// permission rows.

#include "JournalWindowTestSupport.h"

#include "Quillmark/DayView/QMXDayPageAuthorizations.h"
#include "Quillmark/DayView/QMXDaySummarySource.h"
#include "Quillmark/DayView/QMXDayViewViews.h"
#include "Quillmark/DayView/QMXIndividualDayViewController.h"
#include "Quillmark/Media/QMXPopoverPhotoPicker.h"

#include "QMXKit/Controls/QMXImageViews.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/EntryContext/QMDaySummary.h"

#include "platform/photos/PhotoLibrary.h"

#include "Quillmark/Toolbar/tests/QtTestPrinters.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace journalwindowtest;

namespace {

using S = QMXIndividualDaySections::SectionType;
using F = QMXIndividualDaySections::ActivityFeedType;
using P = QMXIndividualDaySections::PermissionsType;

// Stands in for the real day source and lets a test decide when a build finishes. build() only
// records the request; deliver() later plays the finished work. The fake keeps the returned handle
// weakly, so the page alone decides how long a build stays wanted.
class FakeSource : public QMXIndividualDaySource {
public:
    // Each call replaces the pending request, so after two builds only the second can be
    // delivered. The context argument is ignored. The handle's int, the build's number, is never
    // read; just its lifetime counts.
    std::shared_ptr<void> build(const QDateTime& date, const std::optional<QSet<QMJournal*>>& journals,
        platform::ManagedObjectContext*, Completion completion) override
    {
        ++builds;
        lastDate = date;
        lastJournals = journals;
        auto handle = std::make_shared<int>(builds);
        pending = { handle, std::move(completion) };
        return handle;
    }
    // Delivers to the latest build unless its handle was dropped.
    bool deliver(QMXIndividualDayData data)
    {
        // An expired handle means the page has dropped this build, and an empty completion means
        // that none was ever asked for. Either way the data goes nowhere and the caller gets
        // false. The completion isn't cleared after use, so one build can be delivered to more
        // than once while its handle lives.
        if (pending.first.expired() || !pending.second)
            return false;
        pending.second(std::make_shared<QMXIndividualDayData>(std::move(data)));
        return true;
    }

    int builds = 0;
    QDateTime lastDate;
    std::optional<QSet<QMJournal*>> lastJournals;
    std::pair<std::weak_ptr<void>, Completion> pending;
};

// Answers the page's access questions from plain fields that a test may change at any moment. With
// all three statuses at their default of 3 the page shows no permission rows. Requests are
// answered before they return, so their effect on the page can be checked straight away.
class FakeAuthorizations : public QMXDayPageAuthorizations {
public:
    int photoStatus() const override { return photo; }
    // Hands over photoAnswer but leaves the photo status as it was, so a test can tell a reaction
    // to the answer from a fresh look at the status.
    void requestPhotoAccess(std::function<void(int)> completion) override { completion(photoAnswer); }
    int locationStatus() const override { return location; }
    void requestAlwaysLocationAccess() override { ++locationRequests; }
    // Holds one observer, and a later one replaces it. Changing the location field calls nothing
    // by itself; a test has to call locationObserver to announce the change.
    void setLocationStatusObserver(std::function<void()> observer) override { locationObserver = std::move(observer); }
    int calendarStatus() const override { return calendar; }
    void requestCalendarAccess(std::function<void(bool, std::optional<QString>)> completion) override
    {
        ++calendarRequests;
        // The status changes before the completion runs, so a page that rebuilds inside the
        // completion already reads the granted value. A refusal leaves the status alone.
        if (calendarAnswer)
            calendar = 3;
        completion(calendarAnswer, calendarError);
    }
    QUrl calendarSettingsURL() const override { return {}; }

    int photo = 3;
    int photoAnswer = 2;
    int location = 3;
    int calendar = 3;
    bool calendarAnswer = false;
    std::optional<QString> calendarError;
    int locationRequests = 0;
    int calendarRequests = 0;
    std::function<void()> locationObserver;
};

class QMXIndividualDayViewControllerTest : public JournalWindowFixture {
protected:
    // The date comes last because setting it starts the first build, which needs the source, the
    // context and the filter in place. Each test therefore begins with one build pending and
    // nothing delivered. The filter comes from the root controller, so makeRoot() must run before
    // the page is wired up.
    void SetUp() override
    {
        JournalWindowFixture::SetUp();
        // A stored preference outlives a single test, so it gets a known value here and again in
        // TearDown().
        QMXPrefs::sharedPrefs().setShowEntriesInDayView(true);
        makeRoot({ work });
        page = std::make_unique<QMXIndividualDayViewController>();
        page->setContext(&context());
        page->setSource(source);
        page->setAuthorizations(authorizations);
        page->setFilter(root->filterController());
        page->view()->resize(640, 900);
        page->setDate(day2024(3, 2));
    }
    // The page goes first because it works with the root's filter and the store's context, which
    // the base fixture looks after.
    void TearDown() override
    {
        page.reset();
        QMXPrefs::sharedPrefs().setShowEntriesInDayView(true);
        JournalWindowFixture::TearDown();
    }
    // A failed ASSERT leaves this helper only and not the calling test, which then runs on with a
    // failure recorded. settle() lets the page finish taking in the data before the caller looks.
    void deliver(QMXIndividualDayData data)
    {
        ASSERT_TRUE(source->deliver(std::move(data)));
        settle();
    }

    // Shared with the page, so a test can still inspect the fakes after the page has been
    // destroyed.
    std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>();
    std::shared_ptr<FakeAuthorizations> authorizations = std::make_shared<FakeAuthorizations>();
    std::unique_ptr<QMXIndividualDayViewController> page;
};

TEST_F(QMXIndividualDayViewControllerTest, an_empty_day_with_every_access_is_one_empty_entries_section)
{
    deliver({});
    // The entries section stays even when it has nothing to list, while the feed and permissions
    // sections exist only when they have items.
    EXPECT_EQ(page->numberOfSections(), 1);
    EXPECT_EQ(page->numberOfItemsInSection(0), 0);
    EXPECT_FALSE(page->sectionHeader()->newEntryLabel()->isHidden());
    EXPECT_EQ(page->sectionHeader()->label()->text(), QStringLiteral("0 Entries"));
}

TEST_F(QMXIndividualDayViewControllerTest, the_window_journals_limit_the_day)
{
    // This is the build that SetUp() started through setDate().
    ASSERT_EQ(source->builds, 1);
    EXPECT_EQ(source->lastDate, day2024(3, 2));
    ASSERT_TRUE(source->lastJournals);
    EXPECT_EQ(*source->lastJournals, QSet<QMJournal*> { work });

    // The same date again builds nothing; another day builds once.
    page->setDate(day2024(3, 2));
    EXPECT_EQ(source->builds, 1);
    page->setDate(day2024(3, 3));
    EXPECT_EQ(source->builds, 2);
}

TEST_F(QMXIndividualDayViewControllerTest, hidden_entries_still_count_in_the_header)
{
    QMXIndividualDayData data;
    data.entries = { workEntries.at(1) };
    deliver(data);
    EXPECT_EQ(page->numberOfItemsInSection(0), 1);

    QMXPrefs::sharedPrefs().setShowEntriesInDayView(false);
    // The same delivered data is laid out again without a new build. The items drop to 0 while the
    // header still says "1 Entry", so the header counts the data and not the rows shown.
    page->reloadData();
    EXPECT_EQ(page->numberOfItemsInSection(0), 0);
    EXPECT_EQ(page->sectionHeader()->label()->text(), QStringLiteral("1 Entry"));
    EXPECT_EQ(page->sectionHeader()->accessoryImageName(), QStringLiteral("today-arrow-down"));

    // The toggle writes the preference, and the explicit reload then shows the rows again.
    page->sectionHeaderToggleEntries();
    EXPECT_TRUE(QMXPrefs::sharedPrefs().showEntriesInDayView());
    page->reloadData();
    EXPECT_EQ(page->numberOfItemsInSection(0), 1);
}

TEST_F(QMXIndividualDayViewControllerTest, the_media_item_is_chosen_by_count)
{
    // The picture slots stop at four while the label gives the full count: 5 pictures fill 4 slots
    // under "+ 5".
    const struct {
        int count;
        int slotCount;
    } cases[] = { { 1, 1 }, { 2, 2 }, { 3, 3 }, { 5, 4 } };
    for (const auto& c : cases) {
        QMXIndividualDayData data;
        data.mediaCount = c.count;
        // Starts a new build for each case, so that every delivery answers a request of its own.
        page->refreshDaySummary();
        deliver(data);
        ASSERT_EQ(page->sections().feedItems, QList<F> { F::media }) << c.count;
        // Section 0 holds the entries, so the first feed item is item 0 of section 1.
        auto* cell = qobject_cast<QMXDayViewMediaCell*>(page->itemWidget(1, 0));
        ASSERT_TRUE(cell) << c.count;
        EXPECT_EQ(cell->contentImageViews().size(), c.slotCount);
        EXPECT_EQ(cell->countLabel()->text(), QStringLiteral("+ %1").arg(c.count));
    }
}

TEST_F(QMXIndividualDayViewControllerTest, pictures_arrive_in_their_slots_once_loaded)
{
    std::function<void(const QList<QImage>&)> waiting;
    QMXIndividualDayData data;
    data.mediaCount = 2;
    // Keeps the page's handler instead of calling it, which holds the pictures back until the test
    // releases them.
    data.onImagesLoaded = [&waiting](std::function<void(const QList<QImage>&)> handler) { waiting = handler; };
    deliver(data);
    auto* cell = qobject_cast<QMXDayViewMediaCell*>(page->itemWidget(1, 0));
    ASSERT_TRUE(cell && waiting);
    // The cell already stands with its empty slots, as its layout needs the count and not the
    // pictures.
    EXPECT_TRUE(cell->contentImageViews()[0]->image().isNull());
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // Pictures go to slots by position, so checking the second slot shows that the whole list was
    // handed out and not just its first picture.
    waiting({ picture, picture });
    EXPECT_FALSE(cell->contentImageViews()[1]->image().isNull());
}

TEST_F(QMXIndividualDayViewControllerTest, permission_rows_follow_the_authorisations)
{
    // The statuses change after SetUp() has started the build and still decide the rows, so the
    // page reads them when the data arrives and not when it asks for it.
    authorizations->photo = 2;
    authorizations->location = 4;
    authorizations->calendar = 0;
    deliver({});
    EXPECT_EQ(page->sections().permissionsItems, (QList<P> { P::media, P::visits, P::events }));
    // Without feed items the permissions section moves up to index 1. The rows come in the order
    // media, visits, events, so item 1 is the visits row, headed "Places".
    auto* row = qobject_cast<QMXDayViewMultilineDisclosureCell*>(page->itemWidget(1, 1));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->hasPermission());
    EXPECT_EQ(row->headerLabel()->text(), QStringLiteral("Places"));
    EXPECT_EQ(row->enableLabel()->text(), QStringLiteral("Enable \"Always\""));
    EXPECT_EQ(row->descriptionLabel()->text(), QStringLiteral("See a list of the places you've been for the day."));

    // A location change rebuilds the day.
    authorizations->location = 3;
    ASSERT_TRUE(authorizations->locationObserver);
    // The rebuild starts inside the observer call, hence no settle() before the count is checked.
    // The row itself goes once the new build has been delivered.
    authorizations->locationObserver();
    EXPECT_EQ(source->builds, 2);
    deliver({});
    EXPECT_EQ(page->sections().permissionsItems, (QList<P> { P::media, P::events }));
}

TEST_F(QMXIndividualDayViewControllerTest, clicking_the_location_row_asks_or_explains)
{
    // With status 0 a click sends the system request and shows no alert. With status 4 the same
    // click sends nothing and explains instead.
    authorizations->location = 0;
    deliver({});
    page->permissionPrompts().rowClicked(P::visits);
    EXPECT_EQ(authorizations->locationRequests, 1);
    EXPECT_TRUE(page->permissionPrompts().lastAlertMessage().isEmpty());

    authorizations->location = 4;
    page->permissionPrompts().rowClicked(P::visits);
    settle();
    EXPECT_EQ(authorizations->locationRequests, 1) << "only a status not yet determined is asked";
    EXPECT_EQ(page->permissionPrompts().lastAlertMessage(), QStringLiteral("Grant Location Access \"Always\""));
}

TEST_F(QMXIndividualDayViewControllerTest, calendar_access_is_asked_once_needed_and_a_grant_rebuilds)
{
    deliver({});
    // The status is 3 here, so the check inside the call ends it before any request is sent.
    page->permissionPrompts().requestCalendarAccessIfNeeded();
    EXPECT_EQ(authorizations->calendarRequests, 0) << "granted in the meantime";

    authorizations->calendar = 0;
    authorizations->calendarAnswer = true;
    const int builds = source->builds;
    // The whole grant runs within this click: the request sets the status to 3, the completion
    // gets true, and the page starts one more build.
    page->permissionPrompts().rowClicked(P::events);
    EXPECT_EQ(authorizations->calendarRequests, 1);
    EXPECT_EQ(source->builds, builds + 1);
    deliver({});
    EXPECT_TRUE(page->sections().permissionsItems.isEmpty()) << "the row goes even on a day without events";

    authorizations->calendar = 2;
    authorizations->calendarAnswer = false;
    authorizations->calendarError = QStringLiteral("no folder");
    page->permissionPrompts().rowClicked(P::events);
    // The alert text is the page's own; the error passed with the refusal does not show in it.
    EXPECT_EQ(page->permissionPrompts().lastAlertMessage(), QStringLiteral("Calendar Access Required"));
    EXPECT_EQ(source->builds, builds + 1) << "a refusal leaves the page as it is";
}

TEST_F(QMXIndividualDayViewControllerTest, a_refused_photo_request_explains_and_a_grant_rebuilds)
{
    authorizations->photo = 2;
    deliver({});
    // The fake answers 2 by default, which counts as a refusal and brings the explanation.
    page->permissionPrompts().rowClicked(P::media);
    EXPECT_EQ(page->permissionPrompts().lastAlertMessage(), QStringLiteral("Photos Permission Required"));
    const int builds = source->builds;
    authorizations->photoAnswer = 3;
    // The photo status still reads 2 after this request, so the rebuild follows from the 3 handed
    // to the completion.
    page->permissionPrompts().rowClicked(P::media);
    EXPECT_EQ(source->builds, builds + 1);
}

TEST_F(QMXIndividualDayViewControllerTest, only_changes_on_the_page_day_rebuild_it)
{
    QMXIndividualDayData data;
    data.entries = { workEntries.at(1) };
    deliver(data);
    // Taken after the delivery, so the checks below count only the builds that the two saves
    // cause.
    const int builds = source->builds;

    homeEntry->setMarkdownText(QStringLiteral("Still at home"));
    QMTestStore::save(context());
    settle();
    EXPECT_EQ(source->builds, builds) << "another day's entry";

    // The delivered data doesn't list this entry, so the page has to recognise it by its new date,
    // one hour into the page's day. The exact count also requires a single rebuild for the save.
    workEntries.at(2)->setCreationDate(day2024(3, 2).addSecs(3600), QTimeZone::utc());
    QMTestStore::save(context());
    settle();
    EXPECT_EQ(source->builds, builds + 1) << "an entry moved into the day";
}

TEST_F(QMXIndividualDayViewControllerTest, on_this_day_switches_the_window_to_that_date)
{
    QMXIndividualDayData data;
    data.onThisDayEntries = { workEntries.at(1) };
    deliver(data);
    ASSERT_EQ(page->sections().feedItems, QList<F> { F::onThisDay });
    auto* row = qobject_cast<QMXDayViewMultilineDisclosureCell*>(page->itemWidget(1, 0));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->hasPermission());
    EXPECT_TRUE(row->descriptionLabel()->text().startsWith(QStringLiteral("You have 1 entries on March 2")))
        << row->descriptionLabel()->text().toStdString();

    // Gives the window a day-view date first, so that the click can be seen to clear it as it sets
    // the on-this-day date.
    selection().setDayViewDate(QMWallClockDate(day2024(3, 2), QTimeZone::systemTimeZone()));
    page->didSelectItem(1, 0);
    EXPECT_FALSE(selection().dayViewDate());
    ASSERT_TRUE(selection().onThisDayDate());
    EXPECT_EQ(selection().onThisDayDate()->dateIn(QTimeZone::systemTimeZone()).date(), QDate(2024, 3, 2));
}

TEST_F(QMXIndividualDayViewControllerTest, items_flow_below_the_header_and_fill_the_width)
{
    // Two statuses without access add a permissions section to the entries and the feed, which
    // makes three sections.
    authorizations->photo = 2;
    authorizations->calendar = 0;
    QMXIndividualDayData data;
    data.onThisDayEntries = { workEntries.at(1) };
    data.events = { { QStringLiteral("Stand-up"), day2024(3, 2), false } };
    deliver(data);
    ASSERT_EQ(page->numberOfSections(), 3);
    const QRect header = page->sectionHeader()->geometry();
    EXPECT_EQ(header.height(), 46);
    EXPECT_EQ(header.left(), 12);
    QWidget* events = page->itemWidget(1, 0);
    QWidget* permission = page->itemWidget(2, 0);
    ASSERT_TRUE(events && permission);
    // QRect::bottom() is top + height - 1, so this bound lets the item start right at the header's
    // edge. The feed may hold further rows, which is why the distance to the permissions below is
    // a lower bound too.
    EXPECT_GE(events->geometry().top(), header.bottom());
    // The permissions section stands 60 points below the feed.
    EXPECT_GE(permission->geometry().top(), events->geometry().bottom() + 60);
    // The laid-out height must be the page's own heightForItem() for the actual width, rounded to
    // a whole pixel.
    EXPECT_EQ(events->geometry().height(), int(std::round(page->heightForItem(1, 0, events->width()))));
}

TEST_F(QMXIndividualDayViewControllerTest, a_build_that_arrives_after_the_page_is_gone_is_dropped)
{
    // The completion is copied and called directly because deliver() would refuse it once the
    // handle has expired. That plays a source that finishes its work without looking at the
    // handle.
    auto completion = source->pending.second;
    page.reset();
    completion(std::make_shared<QMXIndividualDayData>());
    SUCCEED() << "no crash: the completion held the page weakly";
    EXPECT_TRUE(source->pending.first.expired()) << "the handle went with the page";
}

// The day's photo-library pictures, from a folder library under a scratch
// folder, reach the page through the day-summary source's own data.
class QMXIndividualDayPhotoPickerTest : public QMXIndividualDayViewControllerTest {
protected:
    // The base fixture has already built the page, and the library folder is prepared and named in
    // the environment after that. The asset count then confirms that the shared library reads this
    // folder and not one left from an earlier test.
    void SetUp() override
    {
        QMXIndividualDayViewControllerTest::SetUp();
        ASSERT_TRUE(scratch.isValid());
        const QString folder = QDir(scratch.path()).filePath(QStringLiteral("Pictures"));
        ASSERT_TRUE(QDir().mkpath(folder));
        // The colour identifies a picture after it has been stored: the one at index 1 is dark
        // green, which the picker test looks for.
        const QColor colours[] = { Qt::red, Qt::darkGreen, Qt::blue };
        for (int i = 0; i < 3; ++i) {
            QImage image(60 + i * 10, 40, QImage::Format_RGB32);
            image.fill(colours[i]);
            ASSERT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("IMG_%1.png").arg(i)), "PNG"));
        }
        // qgetenv() gives an empty array both for an unset variable and for an empty one, so a
        // separate flag remembers which it was for TearDown().
        previousLibrary = qgetenv("QUILLMARK_PHOTO_LIBRARY");
        hadLibrary = qEnvironmentVariableIsSet("QUILLMARK_PHOTO_LIBRARY");
        qputenv("QUILLMARK_PHOTO_LIBRARY", QFile::encodeName(folder));
        assets = platform::PhotoLibrary::shared().allAssets();
        ASSERT_EQ(assets.size(), 3);
        // The hook belongs to the controller class and not to one page, and this lambda captures
        // the fixture, so TearDown() has to clear it before the fixture goes.
        QMXIndividualDayViewController::creators().openEntry = [this](QMEntry* entry) { opened.append(entry); };
        page->view()->show();
    }
    void TearDown() override
    {
        QMXIndividualDayViewController::creators().openEntry = nullptr;
        if (hadLibrary)
            qputenv("QUILLMARK_PHOTO_LIBRARY", previousLibrary);
        else
            qunsetenv("QUILLMARK_PHOTO_LIBRARY");
        QMXIndividualDayViewControllerTest::TearDown();
    }
    // The page's data as the day-summary source makes it, with the day's
    // assets (the summary stays alive with the data).
    void deliverSummaryWithAssets()
    {
        // The empty lists for visits, events and the rest leave the pictures as the only feed
        // item, so the media cell is item 0 of section 1.
        auto summary = std::make_shared<QMDaySummary>(QList<QMEntry*> { workEntries.at(1) }, assets, assets,
            QList<QMVisit*> {}, QList<platform::CalendarEvent> {}, std::nullopt, QList<QMEntry*> {});
        deliver(*QMXDaySummarySource::dataFrom(summary));
    }
    // Image loading and photo import take longer than settle() covers, so this polls for up to 20
    // seconds. Each turn runs both Qt's events and the platform main queue, as results may come
    // through either. The condition is tested before the deadline, so a result that is already
    // there never times out.
    static bool spinUntil(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(20000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            platform::DispatchQueue::drainMainQueue();
        }
        return true;
    }

    qint64 storedEntries()
    {
        platform::FetchRequest request = QMEntry::fetchRequest();
        // Unsaved entries count as well, so the picker test also checks hasChanges() to show that
        // the new entry was saved.
        request.includesPendingChanges = true;
        return context().countForFetchRequest(request).value();
    }

    QTemporaryDir scratch;
    QByteArray previousLibrary;
    bool hadLibrary = false;
    QList<platform::PhotoAsset> assets;
    QList<QMEntry*> opened;
};

TEST_F(QMXIndividualDayPhotoPickerTest, a_click_on_the_photos_offers_the_days_assets_and_the_chosen_one_is_a_new_entry)
{
    deliverSummaryWithAssets();
    ASSERT_EQ(page->sections().feedItems, QList<F> { F::media });
    auto* cell = qobject_cast<QMXDayViewMediaCell*>(page->itemWidget(1, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->countLabel()->text(), QStringLiteral("+ 3"));

    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
    // The picker pointer may be null until the pictures have loaded, so it is tested before
    // isShown() on every poll.
    ASSERT_TRUE(spinUntil([&] { return page->photoPicker() && page->photoPicker()->isShown(); }))
        << "the picker opens once the pictures are loaded";
    auto* picker = qobject_cast<QMXPopoverPhotoPicker*>(page->photoPicker());
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->imageAssets().size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(picker->imageAssets()[i].localIdentifier, assets[i].localIdentifier) << i;
        EXPECT_FALSE(picker->images().value(i).isNull()) << "a thumbnail for each asset, " << i;
    }
    QMXPopoverPhotoPickerCollectionView* grid = picker->pickerController();
    ASSERT_EQ(grid->numberOfItems(), 3);

    const qint64 entriesBefore = storedEntries();
    QMXPopoverPhotoPickerItem* second = grid->itemAtIndex(1);
    ASSERT_TRUE(second);
    // Index 1 is the dark green picture. Choosing a middle one would expose a picker that simply
    // takes the first or the last.
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(picker->isShown()) << "choosing closes the picker";
    // The picker closes during the click, but the entry is opened later, so opened has to be
    // waited for.
    ASSERT_TRUE(spinUntil([&] { return !opened.isEmpty(); })) << "the new entry opens once its photo is in";
    ASSERT_EQ(opened.size(), 1);
    QMEntry* made = opened.first();
    EXPECT_EQ(made->creationDate(), day2024(3, 2)) << "the entry is made on the page's day";
    EXPECT_EQ(made->journal(), work);
    ASSERT_EQ(made->photos().size(), 1);
    const QImage stored = QImage::fromData((*made->photos().begin())->photoData());
    ASSERT_FALSE(stored.isNull());
    // Qt::darkGreen is (0, 128, 0), which passes these ranges, while the red and blue pictures
    // both have a green value of 0 and fail. Ranges are used so that small colour shifts in
    // storing don't matter.
    const QColor middle = stored.pixelColor(stored.width() / 2, stored.height() / 2);
    EXPECT_TRUE(middle.green() > 100 && middle.red() < 40 && middle.blue() < 40)
        << "the photo chosen, not another of the day: " << middle.name().toStdString();
    EXPECT_EQ(storedEntries(), entriesBefore + 1);
    EXPECT_FALSE(context().hasChanges()) << "the entry and its photo are saved";

    // Offered again, the photo now in an entry is marked, counted in the
    // page's store.
    settle();
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
    ASSERT_TRUE(spinUntil([&] { return page->photoPicker() && page->photoPicker()->isShown(); }));
    auto* again = qobject_cast<QMXPopoverPhotoPicker*>(page->photoPicker());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->pickerController()->context, &context());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(again->pickerController()->itemAtIndex(i));
        // The chosen picture, at index 1, counts one use and its neighbours none, so the marks
        // follow the asset and not the day.
        EXPECT_EQ(again->pickerController()->itemAtIndex(i)->photosAlreadyAdded(), i == 1 ? 1 : 0) << i;
    }
    again->close();
}

TEST_F(QMXIndividualDayPhotoPickerTest, a_day_without_assets_opens_no_picker)
{
    QMXIndividualDayData data;
    // The count alone is enough for a media cell to appear, so there is something to click
    // although the data carries no assets.
    data.mediaCount = 2;
    deliver(data);
    auto* cell = qobject_cast<QMXDayViewMediaCell*>(page->itemWidget(1, 0));
    ASSERT_TRUE(cell);
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
    settle();
    EXPECT_FALSE(page->photoPicker()) << "no summary to pick from";
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
