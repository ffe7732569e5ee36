// Day page entry creation: event texts, auto-bold headers, and event dates, zones and places.
#include "Quillmark/DayView/QMXDayPageEntryCreator.h"

#include "QMXKit/Pasteboard/QMXWaitForPromiseDragSheetController.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/testsupport/TestHome.h"
#include "platform/text/TextAttributeObject.h"
#include "platform/ui/text/Mnemonics.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace daypagetest {

// The tests turn calendar events, visits, a bare day and picked pictures into entries and check
// the text, dates, zone, place and saved state that result. The fixture swaps the creator's open
// and report callbacks for ones that append to lists, so a test can see which entries were opened,
// in what order, and under which source name. Pictures are imported asynchronously, so those tests
// pump the event loop until the import ends. Times are built in the system's zone through one
// helper, which lets the expectations hold on machines in different zones.
const QTimeZone kLocal = QTimeZone::systemTimeZone();

// Gives a time in kLocal, so at(2024, 3, 5, 19) is 19:00 on 5 March wherever the test runs.
// QDateTime compares instants, not zones, which is why the tests check an entry's zone separately.
QDateTime at(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), kLocal);
}

// Polls until done() holds and gives false after 20 seconds. The condition is tested before the
// deadline, so one that already holds succeeds without running any events.
bool spinUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Qt's events and the platform's main queue are both run on each pass, so a completion
        // that arrives by either route can satisfy done(). The 5 ms limit brings the loop back to
        // its deadline often.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        platform::DispatchQueue::drainMainQueue();
    }
    return true;
}

class QMXDayPageEntryCreatorTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The journal is saved before a test starts, so a later hasChanges() reflects what the
        // test and the creator did, not this set-up.
        journal = QMJournal::insertInManagedObjectContext(&context());
        journal->setName(QStringLiteral("Diary"));
        QMTestStore::save(context());
        creator.context = &context();
        creator.journal = journal;
        // Recording the entry here takes the place of opening it, so opened.size() counts the
        // creator's requests to open.
        creator.openEntry = [this](QMEntry* entry) { opened.append(entry); };
        creator.reportEntryCreated = [this](QMEntry*, const QString& source) { sources.append(source); };
        // The preference is shared through QMXPrefs::s() and outlives the fixture. It is switched
        // off here and again in TearDown, which also runs when an ASSERT ends a test early, so
        // bold headers can't leak into another test.
        QMXPrefs::s().setAutoBoldFirstLine(false);
    }
    void TearDown() override { QMXPrefs::s().setAutoBoldFirstLine(false); }

    QMManagedObjectContext& context() { return store.mainContext(); }

    // Pending changes are counted too, so an entry that was inserted but not saved still shows up
    // as a leftover.
    qint64 storedEntries()
    {
        platform::FetchRequest request = QMEntry::fetchRequest();
        request.includesPendingChanges = true;
        return context().countForFetchRequest(request).value();
    }

    // The visit is left unsaved; callers save the context when the test needs it stored. Without a
    // departure the stay is open, and without a place it has no location. All named places share
    // the coordinates 1.5, 2.5, so tests tell them apart by the location object.
    QMVisit* visit(const QDateTime& arrival, const std::optional<QDateTime>& departure, const QString& place = {})
    {
        QMVisit* visit = QMVisit::insertInManagedObjectContext(&context());
        visit->setArrivalDate(arrival);
        if (departure)
            visit->setDepartureDate(*departure);
        visit->setTimestamp(arrival);
        if (!place.isEmpty()) {
            QMLocation* location = QMLocation::insertInManagedObjectContext(&context());
            location->setPlaceName(place);
            location->setLatitude(1.5);
            location->setLongitude(2.5);
            visit->setLocation(location);
        }
        return visit;
    }

    // Decodes the entry's stored rich text. Text that can't be decoded comes back as an empty
    // string, so the comparison fails instead of the test crashing.
    static QString plainText(QMEntry* entry)
    {
        const auto text = QMEditorRichTextSerialization::attributedString(entry->richTextJSON());
        return text ? text->string() : QString();
    }

    // The store is declared before the creator and is therefore destroyed after it, so the context
    // the creator points to outlives it.
    QMTestStore store;
    QMJournal* journal = nullptr;
    QMXDayPageEntryCreator creator;
    QList<QMEntry*> opened;
    QStringList sources;
};

TEST_F(QMXDayPageEntryCreatorTest, event_text_is_its_title_notes_and_link_joined_by_line_feeds)
{
    struct Case {
        const char* name;
        std::optional<QString> notes;
        std::optional<QUrl> url;
        QString expected;
    };
    // An absent part leaves no blank line: a title and a link without notes give two lines, not
    // three.
    const QList<Case> cases {
        { "title and link", std::nullopt, QUrl(QStringLiteral("https://example.com/a?b=1")),
            QStringLiteral("Concert\nhttps://example.com/a?b=1") },
        { "title, notes and link", QStringLiteral("Row 5"), QUrl(QStringLiteral("https://example.com/")),
            QStringLiteral("Concert\nRow 5\nhttps://example.com/") },
        { "markup stays text", QStringLiteral("**not bold** <b>x</b>"), std::nullopt,
            QStringLiteral("Concert\n**not bold** <b>x</b>") },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        platform::CalendarEvent event;
        event.title = QStringLiteral("Concert");
        event.notes = testCase.notes;
        event.url = testCase.url;
        event.startDate = at(2024, 3, 5, 19);
        EXPECT_EQ(QMXDayPageEntryCreator::eventText(event), testCase.expected);
        // The same text is checked again after a round trip through the entry's rich text, where
        // asterisks and tags in the notes must come back as plain characters.
        QMEntry* entry = creator.newEntryFromEvent(event);
        ASSERT_TRUE(entry);
        EXPECT_EQ(plainText(entry), testCase.expected);
    }
    // Three cases, so three entries opened and three reports with the same source name.
    EXPECT_EQ(opened.size(), 3);
    EXPECT_EQ(sources, QStringList(3, QStringLiteral("day view")));
    EXPECT_FALSE(context().hasChanges()) << "event entries are saved";
}

TEST_F(QMXDayPageEntryCreatorTest, auto_bold_makes_every_line_a_first_level_header)
{
    // Must be on before the event is converted, because the test reads the styles from the
    // finished entry.
    QMXPrefs::s().setAutoBoldFirstLine(true);
    platform::CalendarEvent event;
    event.title = QStringLiteral("Concert");
    event.url = QUrl(QStringLiteral("https://example.com/"));
    event.startDate = at(2024, 3, 5, 19);
    QMEntry* entry = creator.newEntryFromEvent(event);
    const auto text = QMEditorRichTextSerialization::attributedString(entry->richTextJSON());
    ASSERT_TRUE(text);
    // The text has two lines, title and link. Position 0 lies in the first and the last position
    // in the second, so the two checks cover both.
    for (qsizetype position : { qsizetype(0), text->length() - 1 }) {
        const auto style
            = platform::attributeObject<QMTextLineStyle>(text->attribute(QMTextAttributes::lineStyle(), position));
        ASSERT_TRUE(style) << position;
        EXPECT_EQ(style->headerLevel(), 1) << position;
    }
}

TEST_F(QMXDayPageEntryCreatorTest, event_dates_zones_and_places)
{
    const QTimeZone tokyo("Asia/Tokyo");
    platform::CalendarEvent allDay;
    allDay.title = QStringLiteral("Holiday");
    allDay.isAllDay = true;
    // The start is midnight in the system's zone while the event names Tokyo. The entry must keep
    // the instant unchanged and take only its zone from the event.
    allDay.startDate = at(2024, 3, 5, 0);
    allDay.timeZone = tokyo;
    QMEntry* holiday = creator.newEntryFromEvent(allDay);
    EXPECT_EQ(holiday->creationDate(), at(2024, 3, 5, 0));
    EXPECT_EQ(holiday->timeZone(), tokyo);

    // No place of its own: the visit covering its start gives one.
    QMVisit* covering = visit(at(2024, 3, 5, 9), at(2024, 3, 5, 11), QStringLiteral("Office"));
    // This second visit doesn't cover 10:00, so taking the latest or last inserted visit would
    // give the wrong place.
    visit(at(2024, 3, 5, 12), at(2024, 3, 5, 13), QStringLiteral("Lunch"));
    QMTestStore::save(context());
    platform::CalendarEvent meeting;
    meeting.title = QStringLiteral("Meeting");
    meeting.startDate = at(2024, 3, 5, 10);
    // No day summary is set in this test, so the covering visit has to be found without one. The
    // 10:00 start falls in the 9:00 to 11:00 stay.
    QMEntry* fromVisit = creator.newEntryFromEvent(meeting);
    EXPECT_EQ(fromVisit->creationDate(), at(2024, 3, 5, 10));
    EXPECT_EQ(fromVisit->location(), covering->storedLocation());
    // The meeting has no zone of its own, so the entry falls back to the system's.
    EXPECT_EQ(fromVisit->timeZone(), kLocal);

    // Copied from the meeting, so the office visit still covers its start. The event's own
    // location must win over that visit.
    platform::CalendarEvent located = meeting;
    located.structuredLocation
        = platform::CalendarStructuredLocation { QStringLiteral("Hall"), platform::CalendarGeoLocation { 52.5, 13.4 } };
    QMEntry* own = creator.newEntryFromEvent(located);
    ASSERT_TRUE(own->location());
    EXPECT_NE(own->location(), covering->storedLocation());
    EXPECT_DOUBLE_EQ(own->location()->latitude().value_or(0), 52.5);
}

TEST_F(QMXDayPageEntryCreatorTest, visit_entries_take_arrival_place_and_whole_seconds)
{
    // The stay lasts 5,400,700 ms, or 5400.7 s. The expected duration of 5400 shows that the
    // fraction is dropped; rounding would give 5401.
    QMVisit* stay = visit(at(2024, 3, 5, 9), at(2024, 3, 5, 9).addMSecs(5400700), QStringLiteral("Museum"));
    QMVisit* open = visit(at(2024, 3, 5, 15), std::nullopt);
    QMTestStore::save(context());
    // The fourth argument is the list of visits, and didSelectVisit takes an index into it: 0 is
    // the finished stay, 1 the open one.
    creator.daySummary = std::make_shared<QMDaySummary>(QList<QMEntry*> {}, QList<platform::PhotoAsset> {},
        QList<platform::PhotoAsset> {}, QList<QMVisit*> { stay, open }, QList<platform::CalendarEvent> {}, std::nullopt,
        QList<QMEntry*> {});
    creator.didSelectVisit(0);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0]->durationValue(), 5400);
    EXPECT_EQ(opened[0]->creationDate(), at(2024, 3, 5, 9));
    EXPECT_EQ(opened[0]->location(), stay->storedLocation());
    creator.didSelectVisit(1);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_FALSE(opened[1]->duration().has_value()) << "an open visit has no duration";
    // An index past the end of the two visits is ignored, so nothing more is opened.
    creator.didSelectVisit(7);
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(QMXDayPageEntryCreatorTest, a_day_entry_is_all_day_at_midday_except_today)
{
    // The hour of the page's date doesn't matter for a past day: 8:00 goes in and the entry is
    // made for 12:00, marked all-day.
    creator.date = at(2024, 3, 5, 8);
    QMEntry* past = creator.newEntryForDay();
    ASSERT_TRUE(past);
    EXPECT_EQ(past->creationDate(), at(2024, 3, 5, 12));
    EXPECT_TRUE(past->isAllDayValue());
    // Unlike event entries, which are saved at once, this one is still pending when it is opened.
    EXPECT_TRUE(context().hasChanges()) << "left to its editor to save";

    const QDateTime before = QDateTime::currentDateTime();
    creator.date = before;
    QMEntry* today = creator.newEntryForDay();
    EXPECT_FALSE(today->isAllDayValue());
    // The second of slack allows for a creation time cut to whole seconds, which could lie just
    // before the moment taken above.
    EXPECT_GE(today->creationDate(), before.addSecs(-1));
    EXPECT_EQ(opened.size(), 2);

    // Without a date there is no day to make an entry for, and without a context nowhere to insert
    // one. Both calls answer null.
    creator.date.reset();
    EXPECT_EQ(creator.newEntryForDay(), nullptr);
    creator.context = nullptr;
    EXPECT_EQ(creator.newEntryFromEvent({}), nullptr);
}

TEST_F(QMXDayPageEntryCreatorTest, visit_menu_titles_and_row_times)
{
    QMVisit* named = visit(at(2024, 3, 5, 9, 5), at(2024, 3, 5, 10), QStringLiteral("Bakery"));
    QMVisit* unnamed = visit(at(2024, 3, 5, 11, 30), std::nullopt);
    // Arrives at 22:00 on the day before the page's date, so its row time must match that of a
    // visit arriving at 0:00 on 5 March.
    QMVisit* overnight = visit(at(2024, 3, 4, 22), at(2024, 3, 5, 7));
    // The page's date decides where a stay that began earlier is cut off, so it is set before any
    // time text is asked for.
    creator.date = at(2024, 3, 5, 12);
    EXPECT_TRUE(creator.visitMenuTitle(named).startsWith(QStringLiteral("Bakery (")));
    EXPECT_TRUE(creator.visitMenuTitle(named).endsWith(QStringLiteral(")")));
    EXPECT_TRUE(creator.visitMenuTitle(named).contains(QStringLiteral("9:05"))
        || creator.visitMenuTitle(named).contains(QStringLiteral("09:05")));
    // With no place name the title is just the times in brackets, without a leading space.
    EXPECT_TRUE(creator.visitMenuTitle(unnamed).startsWith(QLatin1Char('(')));
    // A stay from the evening before shows the day's start.
    EXPECT_EQ(creator.placeTimeText(overnight), creator.placeTimeText(visit(at(2024, 3, 5, 0), std::nullopt)));

    // The overnight stay is left out of the summary, so the menu and the rows below have two
    // items, not three.
    creator.daySummary = std::make_shared<QMDaySummary>(QList<QMEntry*> {}, QList<platform::PhotoAsset> {},
        QList<platform::PhotoAsset> {}, QList<QMVisit*> { named, unnamed }, QList<platform::CalendarEvent> {},
        std::nullopt, QList<QMEntry*> {});
    // The caller owns the menu it gets, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(creator.makeVisitsMenu());
    ASSERT_EQ(menu->actions().size(), 2);
    // An action carries its visit's index in the summary, which ties a menu row to the right
    // visit.
    EXPECT_EQ(menu->actions()[1]->data().toInt(), 1);
    // Choosing the row makes and opens the entry, with the same place a direct didSelectVisit(0)
    // would give it.
    menu->actions()[0]->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0]->location(), named->storedLocation());

    platform::CalendarEvent allDay;
    allDay.isAllDay = true;
    EXPECT_EQ(QMXDayPageEntryCreator::eventTimeText(allDay), QStringLiteral("-"));
    QWidget host;
    auto* stack = new QVBoxLayout(&host);
    creator.fillPlaceRows(stack);
    EXPECT_EQ(stack->count(), 2);
    // Filling the same layout again must clear the old rows first, or the count would reach four.
    creator.fillPlaceRows(stack);
    EXPECT_EQ(stack->count(), 2) << "rows are replaced, not added";
}

// "R&D" showed as "RD" in the menus of the day's places and events, with Alt+D on it.
TEST_F(QMXDayPageEntryCreatorTest, place_and_event_names_with_an_ampersand_show_as_written_in_their_menus)
{
    // Three different traps: an ampersand before a letter, which Qt reads as a shortcut; one
    // before a space; and a pair, which Qt shows as a single ampersand unless both are escaped.
    const QString names[] = { QStringLiteral("R&D"), QStringLiteral("Walks & Talks"), QStringLiteral("&&") };
    QList<QMVisit*> visits;
    QList<platform::CalendarEvent> events;
    // The visits run one after another, from 9:00, 10:00 and 11:00, so the menu rows can be
    // matched to the names by index.
    for (int i = 0; i < int(std::size(names)); ++i) {
        visits.append(visit(at(2024, 3, 5, 9 + i), at(2024, 3, 5, 10 + i), names[i]));
        platform::CalendarEvent event;
        event.title = names[i];
        event.startDate = at(2024, 3, 5, 9 + i);
        events.append(event);
    }
    creator.date = at(2024, 3, 5, 12);
    creator.daySummary = std::make_shared<QMDaySummary>(QList<QMEntry*> {}, QList<platform::PhotoAsset> {},
        QList<platform::PhotoAsset> {}, visits, events, std::nullopt, QList<QMEntry*> {});
    std::unique_ptr<QMenu> places(creator.makeVisitsMenu());
    std::unique_ptr<QMenu> happenings(creator.makeEventsMenu());
    ASSERT_EQ(places->actions().size(), qsizetype(std::size(names)));
    ASSERT_EQ(happenings->actions().size(), qsizetype(std::size(names)));
    for (int i = 0; i < int(std::size(names)); ++i) {
        // A visit's row shows its times as well as its name, so it is compared with
        // visitMenuTitle; an event's row is compared with the bare title.
        const struct {
            QString text;
            QString written;
        } items[] = {
            { places->actions()[i]->text(), creator.visitMenuTitle(visits[i]) },
            { happenings->actions()[i]->text(), names[i] },
        };
        for (const auto& item : items) {
            EXPECT_EQ(platform::titleAsShown(item.text), item.written) << item.text.toStdString();
            // The shortcut is looked for with the platform's reader and with Qt's own, since a
            // stray one could show up in either.
            EXPECT_TRUE(platform::mnemonicOf(item.text).isNull()) << item.text.toStdString();
            EXPECT_TRUE(QKeySequence::mnemonic(item.text).isEmpty()) << item.text.toStdString();
        }
    }
}

// Adds what an import needs: a real picture file, a photo library folder that holds it, and a
// shown window as the creator's view.
class QMXDayPageMediaImportTest : public QMXDayPageEntryCreatorTest {
protected:
    void SetUp() override
    {
        QMXDayPageEntryCreatorTest::SetUp();
        const QDir scratch(testsupport::makeScratchDirectory(QStringLiteral("day-page-media")));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::blue);
        picture.localIdentifier = QStringLiteral("picture");
        picture.mediaType = platform::PhotoMediaType::Image;
        picture.filePath = scratch.filePath(QStringLiteral("picture.png"));
        // The asset refers to its picture by path, so the file must exist. If it can't be written,
        // the fatal failure here keeps the test body from running.
        ASSERT_TRUE(image.save(picture.filePath, "PNG"));
        window.resize(400, 300);
        window.show();
        creator.view = &window;
        creator.date = at(2024, 3, 5, 8);
        // The variable belongs to the whole process, so TearDown unsets it to keep later tests off
        // this scratch folder.
        qputenv("QUILLMARK_PHOTO_LIBRARY", scratch.path().toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("QUILLMARK_PHOTO_LIBRARY");
        QMXDayPageEntryCreatorTest::TearDown();
    }

    QWidget window;
    platform::PhotoAsset picture;
};

TEST_F(QMXDayPageMediaImportTest, a_picked_picture_becomes_a_saved_entry_with_its_photo)
{
    // The entry is returned at once, while the import is still to finish; it is opened only when
    // the photo is in, so the test waits for that.
    QMEntry* entry = creator.newEntryFromAsset(picture);
    ASSERT_TRUE(entry);
    ASSERT_TRUE(spinUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened.first(), entry);
    EXPECT_EQ(entry->photos().size(), 1);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_FALSE(creator.lastImport()->sheet->sheetOpen());
}

TEST_F(QMXDayPageMediaImportTest, a_cancelled_or_failed_import_leaves_no_entry)
{
    const qint64 before = storedEntries();
    struct Case {
        const char* name;
        bool cancel;
        bool missingFile;
    };
    for (const Case& testCase : { Case { "cancelled", true, false }, Case { "unreadable", false, true } }) {
        SCOPED_TRACE(testCase.name);
        // A copy, so that the broken path of the second case doesn't touch the fixture's picture.
        platform::PhotoAsset asset = picture;
        if (testCase.missingFile)
            asset.filePath = QStringLiteral("/nonexistent/picture.png");
        QMEntry* entry = creator.newEntryFromAsset(asset);
        // Even an unreadable file yields an entry at first. It is taken away again when the import
        // ends, which the count below confirms.
        ASSERT_TRUE(entry);
        // Kept in a local so its sheet and its end state can be read after the import is over.
        const auto import = creator.lastImport();
        if (testCase.cancel)
            import->sheet->cancel();
        ASSERT_TRUE(spinUntil([&] { return import->ended; }));
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(storedEntries(), before);
        // Only the cancelled case may set the flag: an unreadable file ends the import without
        // counting as a cancel.
        EXPECT_TRUE(import->cancelled.load() == testCase.cancel);
    }
    // Nothing left to save either.
    QMTestStore::save(context());
    EXPECT_EQ(storedEntries(), before);
}

} // namespace daypagetest
