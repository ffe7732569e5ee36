// `quillmark2 new` run as a program on this process's container, and what
// it left in the store and the pending-media folder.

#include "CliRunner.h"

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/DataModel/tests/KitDataModelTestSupport.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Editor/Embedded/QMURLUtilities.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/testsupport/ScopedEnvironment.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

using clitest::CliRun;
using clitest::runCli;

// Plain copies of an entry's values. The managed objects belong to a context that inStore closes
// again, so tests must compare these copies and never keep the objects.
struct StoredEntry {
    QString text;
    bool starred = false;
    QString journal;
    QStringList tags;
    QDateTime created;
    QByteArray zone;
    // Latitude first, then longitude; empty when the entry has no location.
    std::optional<std::pair<double, double>> place;
    QStringList attachmentIdentifiers;
};

// What a failed command must leave as it was.
struct StoreCounts {
    qsizetype entries = 0;
    qsizetype attachments = 0;
    qsizetype tags = 0;
    QStringList pendingFiles;
    // Compares the pending file names too, not just their number, so a run that removed one file
    // and left another would still be noticed.
    bool operator==(const StoreCounts&) const = default;
};

// GoogleTest finds this function by its name and argument type and uses it to show both sides when
// a comparison of counts fails.
void PrintTo(const StoreCounts& counts, std::ostream* os)
{
    *os << counts.entries << " entries, " << counts.attachments << " attachments, " << counts.tags << " tags, pending ["
        << counts.pendingFiles.join(QLatin1Char(' ')).toStdString() << "]";
}

// Opens the container's store in this process for `look`, and closes it.
void inStore(const std::function<void(platform::ManagedObjectContext&)>& look)
{
    // Each call opens the store anew, so it sees what the program under test has written. A failed
    // assertion here leaves only this function: `look` is then not called and the caller goes on
    // with its default values.
    kittest::skipKitDataModelBackgroundWork();
    ASSERT_TRUE(QMXDataModel::prepDataModelWithCreateIfNeeded(true).ok());
    std::shared_ptr<QMDataModel> shared = QMDataModel::sharedDataModel();
    ASSERT_TRUE(shared);
    platform::ManagedObjectContext& context = shared->mainContext();
    // Waits until `look` has returned, which is what lets callers capture their local variables by
    // reference.
    context.performAndWait([&] { look(context); });
    // The store is closed, then the shared model is dropped, then the kit's. The next run of the
    // program must not meet a connection of this process, above all in the write-ahead log test.
    shared->tearDown();
    QMDataModel::setSharedDataModel({});
    kittest::releaseKitDataModel();
}

// The objects returned belong to the context, so the pointers may be used only inside the function
// given to inStore.
template <class T> QList<T*> allOf(platform::ManagedObjectContext& context)
{
    QList<T*> typed;
    const auto fetched = context.executeFetchRequest(T::fetchRequest());
    EXPECT_TRUE(fetched.ok());
    // The expectation above records a failure without stopping, so the result is tested again
    // before it is read; a failed fetch gives an empty list.
    if (fetched.ok())
        for (platform::ManagedObject* object : fetched->objects)
            if (auto* one = dynamic_cast<T*>(object))
                typed.append(one);
    return typed;
}

StoreCounts storeCounts()
{
    StoreCounts counts;
    inStore([&](platform::ManagedObjectContext& context) {
        counts.entries = allOf<QMEntry>(context).size();
        counts.attachments = allOf<QMAttachment>(context).size();
        counts.tags = allOf<QMTag>(context).size();
        // Without a pending-media folder the list stays empty. Names are read in sorted order, so
        // two counts can be compared directly.
        if (const std::optional<QUrl> folder = QMURLUtilities::pendingMediaURL(&context))
            counts.pendingFiles = QDir(folder->toLocalFile()).entryList(QDir::Files, QDir::Name);
    });
    return counts;
}

// Copies the entry with this uuid out of the store. An unknown uuid, including the empty one
// createdUUID returns after a failure, gives no value, which callers must check before reading.
std::optional<StoredEntry> storedEntry(const QString& uuid)
{
    std::optional<StoredEntry> found;
    inStore([&](platform::ManagedObjectContext& context) {
        for (QMEntry* entry : allOf<QMEntry>(context)) {
            if (entry->uuid() != uuid)
                continue;
            StoredEntry stored;
            stored.text = entry->markdownText();
            stored.starred = entry->starredValue();
            stored.journal = entry->journal() ? entry->journal()->name() : QString();
            for (QMTag* tag : entry->tags())
                stored.tags.append(tag->name());
            // Sorted so that a test can write the expected tags as a plain alphabetical list,
            // whatever order the entry gives them in.
            stored.tags.sort();
            stored.created = entry->creationDate();
            stored.zone = entry->timeZone().id();
            // An entry without a location leaves the place empty, which is not the same as a place
            // at 0, 0.
            if (QMLocation* place = entry->location())
                stored.place = std::make_pair(place->latitudeValue(), place->longitudeValue());
            for (QMAttachment* attachment : entry->attachments())
                stored.attachmentIdentifiers.append(attachment->identifier());
            found = stored;
        }
    });
    return found;
}

// Anchored at both ends, so other text before or after the report makes the match fail. The uuid
// is 32 upper-case hexadecimal digits without dashes.
const QRegularExpression kSuccessLine(QStringLiteral("^Created new entry with uuid: ([0-9A-F]{32})\n\n$"));

// The uuid of the success line; empty (and a failure) without one.
QString createdUUID(const CliRun& run)
{
    // A run that reports success must also end with status 0 and leave standard error empty. These
    // checks do not stop the test; without a match the captured text is empty, and the lookup that
    // follows finds nothing.
    const QRegularExpressionMatch match = kSuccessLine.match(run.out);
    EXPECT_TRUE(match.hasMatch()) << "out: " << run.out.toStdString() << "\nerr: " << run.err.toStdString();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, QString());
    return match.captured(1);
}

// Every attachment reference of a text as "<R>".
QString withReferencesMarked(const QString& text)
{
    // The part after the scheme differs from run to run, so it is replaced before texts are
    // compared. The pattern stops at the first closing bracket, which keeps two neighbouring
    // references apart.
    QString marked = text;
    marked.replace(QRegularExpression(QStringLiteral("!\\[\\]\\(quillmark-moment:[^)]*\\)")), QStringLiteral("<R>"));
    return marked;
}

class CliNew : public ::testing::Test {
protected:
    // Runs once before the first test of the suite: it makes sure the store exists and holds the
    // journal "Travel", which several tests name.
    static void SetUpTestSuite()
    {
        kittest::skipKitDataModelBackgroundWork();
        ASSERT_TRUE(QMXDataModel::prepDataModelWithCreateIfNeeded(true).ok());
        std::shared_ptr<QMDataModel> shared = QMDataModel::sharedDataModel();
        ASSERT_TRUE(shared);
        platform::ManagedObjectContext& context = shared->mainContext();
        context.performAndWait([&] {
            // Looked up first because the store may already hold the journal, and a second one of
            // the same name would make the name ambiguous.
            if (!QMJournal::existingJournalWithName(QStringLiteral("Travel"), context))
                QMJournal::insertInManagedObjectContext(&context)->setName(QStringLiteral("Travel"));
            // Inside the lambda a failed assertion leaves only the lambda, so the store is still
            // closed below.
            ASSERT_TRUE(context.save().ok());
        });
        // Closed in the same order as in inStore, so that the programs started by the tests find
        // the store free.
        shared->tearDown();
        QMDataModel::setSharedDataModel({});
        kittest::releaseKitDataModel();
    }
    static QString home() { return testsupport::testHome(); }

    // A file of that name in a scratch folder; its bytes are never imported
    // by the command.
    static QByteArray mediaFile(const QString& name)
    {
        // Made on the first call and shared by the tests of this process, so each test needs file
        // names of its own if it must not meet another's files.
        static const QString folder = clitest::freshContainer("cli-new-media");
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The contents are just the file's name, not real media data. The file is flushed and
        // closed when this function returns, before a program is started on it.
        file.write(name.toUtf8());
        return path.toLocal8Bit();
    }
};

} // namespace

// References stand apart from the text by an empty line: "A[{attachment}]B" with one photo gives
// "A\n\n<R>\n\nB". Files are used up in the order given, whichever of the two placeholder names is
// written. Files left over go to the end, and placeholders left over vanish, so the fifth row ends
// in "BC". With no files at all a placeholder is ordinary text.
TEST_F(CliNew, text_from_words_and_attachments_at_their_placeholders)
{
    const QByteArray photo = mediaFile(QStringLiteral("Beach.jpg"));
    const QByteArray memo = mediaFile(QStringLiteral("Memo.m4a"));
    const struct {
        QList<QByteArray> words;
        const char* text; // attachment references as <R>
        int attachments;
    } cases[] = {
        { { "new", "a", "b c" }, "a b c", 0 },
        { { "new", "A [{attachment}] B" }, "A [{attachment}] B", 0 },
        { { "new", "A[{attachment}]B", "-a", photo }, "A\n\n<R>\n\nB", 1 },
        { { "new", "A", "-a", photo, memo }, "A\n\n<R>\n\n<R>", 2 },
        { { "new", "A[{photo}]B[{attachment}]C", "-p", photo }, "A\n\n<R>\n\nBC", 1 },
        { { "new", "[{photo}][{photo}]", "-a", photo, memo }, "\n\n<R>\n\n\n\n<R>\n\n", 2 },
        { { "new", "--no-stdin", "-a", memo }, "\n\n<R>", 1 },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.words.join(' ').toStdString());
        // Taken anew for each row, because the pending files of earlier rows are still in the
        // folder.
        const QStringList pendingBefore = storeCounts().pendingFiles;
        const CliRun run = runCli(entry.words, home());
        const QString uuid = createdUUID(run);
        const std::optional<StoredEntry> stored = storedEntry(uuid);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(withReferencesMarked(stored->text), QString::fromUtf8(entry.text));
        ASSERT_EQ(stored->attachmentIdentifiers.size(), entry.attachments);
        // Each attachment is referenced in the text and waits as pending media.
        const QStringList pendingAfter = storeCounts().pendingFiles;
        // Compares the growth with the row's own number of files, so a row without attachments
        // must add nothing.
        EXPECT_EQ(pendingAfter.size(), pendingBefore.size() + entry.attachments);
        // Ties the three traces of an attachment together: its identifier occurs in the text, and
        // exactly one pending file carries it as its base name.
        for (const QString& identifier : stored->attachmentIdentifiers) {
            EXPECT_TRUE(stored->text.contains(identifier)) << identifier.toStdString();
            EXPECT_EQ(
                pendingAfter.filter(QRegularExpression(QLatin1Char('^') + identifier + QStringLiteral("\\.(jpg|m4a)$")))
                    .size(),
                1);
        }
    }
}

// Saving comes before reporting, so a failed report cannot undo the entry. The status 74 differs
// from the 64 of refused commands, which lets a script tell that repeating the command would store
// the text twice.
TEST_F(CliNew, a_report_that_cannot_be_written_fails_the_run_and_keeps_the_entry)
{
    const QString text = QStringLiteral("Written while the disk was full");
    // Writes to /dev/full fail with "No space left on device", which provides the full disk
    // without filling one.
    const CliRun run
        = runCli({ "new", text.toUtf8() }, home(), {}, clitest::kLauncher, std::nullopt, false, "/dev/full");
    EXPECT_EQ(run.status, 74) << run.err.toStdString();
    EXPECT_EQ(run.err,
        QStringLiteral(
            "\nError: The entry was saved, but its report could not be written (No space left on device).\n"));
    // Counted by text, since this run printed no uuid to look the entry up with. The text must
    // therefore be used by no other test.
    qsizetype kept = 0;
    inStore([&](platform::ManagedObjectContext& context) {
        for (QMEntry* entry : allOf<QMEntry>(context))
            kept += entry->markdownText() == text ? 1 : 0;
    });
    EXPECT_EQ(kept, 1);
}

// The input becomes the text byte for byte, closing line breaks included. It is ignored when words
// are given or --no-stdin is set, and empty input still makes an entry.
TEST_F(CliNew, standard_input_is_read_to_its_end_unless_refused)
{
    const struct {
        QList<QByteArray> words;
        QByteArray input;
        const char* text;
    } cases[] = {
        { { "new" }, "Hello\n", "Hello\n" },
        { { "new" }, "two\nlines\n\n", "two\nlines\n\n" },
        { { "new" }, "", "" },
        { { "new", "--no-stdin" }, "not read", "" },
        { { "new", "words" }, "not read", "words" },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.words.join(' ').toStdString() + " < " + entry.input.toStdString());
        const CliRun run = runCli(entry.words, home(), {}, clitest::kLauncher, entry.input);
        const std::optional<StoredEntry> stored = storedEntry(createdUUID(run));
        ASSERT_TRUE(stored.has_value());
        // Compared without marking references, because no row has an attachment.
        EXPECT_EQ(stored->text, QString::fromUtf8(entry.text));
    }
}

// Started with no standard input (a shell's `<&-`), the command reads none,
// as from an empty one: the program's own files, which would take the free
// descriptor, are never read as the entry's text.
TEST_F(CliNew, a_closed_standard_input_reads_as_an_empty_one)
{
    // The launcher opens /dev/null for the missing descriptor before it loads anything, so a read
    // meets the end at once. The second row shows that words are still used as the text in that
    // state.
    const struct {
        QList<QByteArray> words;
        const char* text;
    } cases[] = {
        { { "new" }, "" },
        { { "new", "Tide" }, "Tide" },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.words.join(' ').toStdString());
        const CliRun run = runCli(entry.words, home(), {}, clitest::kLauncher, std::nullopt, true);
        const std::optional<StoredEntry> stored = storedEntry(createdUUID(run));
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->text, QString::fromUtf8(entry.text));
    }
}

// Each row compares the whole store before and after. Several put a good photo ahead of the bad
// file, so that a copy already made has to be removed again, and two name a new tag that must not
// be saved.
TEST_F(CliNew, failures_store_nothing_and_leave_no_pending_copies)
{
    const QByteArray photo = mediaFile(QStringLiteral("One.jpg"));
    const QByteArray text = mediaFile(QStringLiteral("Two.txt"));
    const QByteArray memo = mediaFile(QStringLiteral("Three.m4a"));
    // The folder itself serves as an attachment in one row, and the special files below are placed
    // in it.
    const QByteArray folder = QFileInfo(QString::fromLocal8Bit(photo)).absolutePath().toLocal8Bit();
    const QByteArray album = folder + "/Album.jpg";
    // A directory with a photo's name: it gets past a check that looks at the name alone and fails
    // only when it is to be copied.
    ASSERT_TRUE(QDir().mkpath(QString::fromLocal8Bit(album)));
    // Special files by media names: a FIFO no one writes to, one whose
    // writer keeps bytes waiting, and a link to a device.
    const QByteArray idleFifo = folder + "/Idle.jpg";
    const QByteArray busyFifo = folder + "/Busy.jpg";
    const QByteArray device = folder + "/Zero.jpg";
    // Opening a FIFO for reading normally waits for a writer, so a program that simply opened this
    // one would hang instead of failing.
    ASSERT_EQ(::mkfifo(idleFifo.constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(busyFifo.constData(), 0600), 0);
    // Reading from /dev/zero never ends, so a copy through this link would grow without limit.
    ASSERT_EQ(::symlink("/dev/zero", device.constData()), 0);
    // The reader must be opened first: a non-blocking open for writing fails while a FIFO has no
    // reader. Both descriptors stay open until the rows are done.
    const int busyReader = ::open(busyFifo.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(busyReader, 0);
    const int busyWriter = ::open(busyFifo.constData(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(busyWriter, 0);
    // With five bytes waiting, a read would succeed at once, so this file can be refused only by
    // its kind and not by a failed or empty read.
    ASSERT_EQ(::write(busyWriter, "bytes", 5), 5);
    // The byte strings are broken in different ways. "caf\xe9" ends in a lone lead byte,
    // "\xe2\x82" lacks the last of three bytes, and "\xed\xa0\x80" encodes a surrogate, which
    // UTF-8 forbids. That last literal is split before "b" because the escape would otherwise take
    // the letter in as a further hexadecimal digit.
    const struct {
        const char* name;
        QList<QByteArray> words;
        QByteArray input;
        const char* errStart;
    } cases[] = {
        { "a plain-text file among the attachments",
            { "new", "Hello", "-a", photo, text, memo, "-t", "cli-new-unsaved-tag" }, {},
            "Error importing attachment data.\n\nUsage: " },
        { "a folder as an attachment", { "new", "Hello", "-a", photo, folder }, {},
            "Error importing attachment data.\n\nUsage: " },
        // A photo by its name that cannot be copied: the copy of the first
        // file is taken back.
        { "a file that cannot be handed over", { "new", "Hello", "-a", photo, album }, {},
            "Error importing attachment data.\n\nUsage: " },
        { "a FIFO without a writer", { "new", "Hello", "-a", photo, idleFifo }, {},
            "Error importing attachment data.\n\nUsage: " },
        { "a FIFO with a writer", { "new", "Hello", "-a", busyFifo }, {},
            "Error importing attachment data.\n\nUsage: " },
        { "a link to a device", { "new", "Hello", "-a", device }, {}, "Error importing attachment data.\n\nUsage: " },
        { "standard input that is not UTF-8", { "-t", "cli-new-unsaved-tag", "--", "new" }, "caf\xe9\n",
            "Standard input is not valid UTF-8 text.\n\nUsage: " },
        { "a cut-off UTF-8 sequence", { "new" }, "ok \xe2\x82", "Standard input is not valid UTF-8 text.\n\nUsage: " },
        // Words that are not UTF-8 are refused, not left out of the text.
        { "a word that is not UTF-8", { "new", "first", "second\xff", "third" }, {},
            "An argument is not valid UTF-8 text.\n\nUsage: " },
        { "a word holding an encoded surrogate",
            { "new",
                "a\xed\xa0\x80"
                "b" },
            {}, "An argument is not valid UTF-8 text.\n\nUsage: " },
        { "an option value that is not UTF-8", { "new", "Hello", "-t", "caf\xe9" }, {},
            "An argument is not valid UTF-8 text.\n\nUsage: " },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const StoreCounts before = storeCounts();
        const CliRun run = runCli(entry.words, home(), {}, clitest::kLauncher, entry.input);
        // Refusals share the status 64 and a single line break on standard output; the reason is
        // on standard error, where only the beginning is compared because the usage follows it.
        EXPECT_EQ(run.status, 64);
        EXPECT_EQ(run.out, QStringLiteral("\n"));
        EXPECT_TRUE(run.err.startsWith(QString::fromUtf8(entry.errStart))) << run.err.toStdString();
        EXPECT_EQ(storeCounts(), before);
    }
    ::close(busyWriter);
    ::close(busyReader);
}

TEST_F(CliNew, time_zones_the_database_does_not_list_are_refused_without_reading_a_file)
{
    const QString folder = clitest::freshContainer("cli-new-zones");
    const QByteArray fifo = QDir(folder).filePath(QStringLiteral("zone")).toLocal8Bit();
    // A FIFO without a writer makes a forbidden read visible: a program that opened it as a zone
    // file would wait and not come back with an error.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // From the zone folder (/usr/share/zoneinfo) up to the root, then down to the FIFO.
    const QByteArray fifoBelowZones = "../../.." + fifo;
    // An unknown name, a lower-case spelling and a path that leads out of the zone folder; the
    // three must be refused in the same way.
    for (const QByteArray& zone : { QByteArray("AAAA"), QByteArray("utc"), fifoBelowZones }) {
        SCOPED_TRACE(zone.toStdString());
        const StoreCounts before = storeCounts();
        const CliRun run = runCli({ "-z", zone, "new", "Hello" }, home());
        EXPECT_EQ(run.status, 64);
        EXPECT_EQ(run.out, QStringLiteral("\n"));
        // The message lists "new" and "Hello" as well, because they follow the option's value
        // without a "--" between.
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("\nError: Invalid value(s) for option -z, --time-zone: ")
            + QString::fromLocal8Bit(zone) + QStringLiteral(", new, Hello\n")))
            << run.err.toStdString();
        EXPECT_EQ(storeCounts(), before);
    }
}

TEST_F(CliNew, a_store_locked_by_another_writer_fails_the_command_and_keeps_nothing)
{
    const QByteArray photo = mediaFile(QStringLiteral("Locked.jpg"));
    const StoreCounts before = storeCounts();
    QString storeFile;
    // The ending picks the database itself and passes over the files beside it, whose names go on
    // after ".sqlite".
    for (const QString& path : clitest::storeFilesBelow(home()))
        if (path.endsWith(QStringLiteral(".sqlite")))
            storeFile = path;
    ASSERT_FALSE(storeFile.isEmpty());

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(storeFile.toUtf8().constData(), &db), SQLITE_OK);
    // Takes the write lock at once, not at the first change, so it is held for the whole run of
    // the program.
    ASSERT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const CliRun run = runCli({ "new", "Locked out", "-a", photo }, home());
    // The lock must be gone before the counts below are taken, as they open the same store.
    // Nothing was changed in the transaction, so there is nothing to lose.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    EXPECT_EQ(run.status, 64);
    // Success must not be announced for an entry that was never stored. The store's own error has
    // to reach standard error, and the photo's pending copy must be gone again.
    EXPECT_FALSE(run.out.contains(QStringLiteral("Created new entry"))) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Error Domain="))) << run.err.toStdString();
    EXPECT_EQ(storeCounts(), before);
}

// -d wins over --isoDate when both are given, and -z wins over the zone found from a coordinate.
// The coordinate 0, 0 is accepted but gives no place.
TEST_F(CliNew, dates_time_zones_and_places)
{
    const QDateTime isoDate(QDate(2015, 6, 1), QTime(15, 53, 10), QTimeZone::utc());
    // A date typed without a zone is read in the system's zone, even where the entry gets another
    // zone from its place. The test and the program must therefore run with the same system zone.
    const QDateTime freeDate(QDate(2016, 1, 2), QTime(10, 0), QTimeZone::systemTimeZone());
    const struct {
        QList<QByteArray> words;
        QDateTime created; // invalid: not checked
        QByteArray zone; // empty: not checked
        std::optional<std::pair<double, double>> place;
    } cases[] = {
        { { "new", "--no-stdin", "--isoDate", "2015-06-01T15:53:10Z" }, isoDate, {}, std::nullopt },
        { { "new", "--no-stdin", "-d", "2016-01-02 10:00:00", "--isoDate", "2015-06-01T15:53:10Z" }, freeDate, {},
            std::nullopt },
        // The zone does not shift the instant given.
        { { "new", "--no-stdin", "--isoDate", "2015-06-01T15:53:10Z", "-z", "America/Anchorage" }, isoDate,
            "America/Anchorage", std::nullopt },
        { { "new", "--no-stdin", "-z", "Asia/Tokyo", "--coordinate", "0", "0" }, {}, "Asia/Tokyo", std::nullopt },
        // The place's own zone, looked up from its coordinate.
        { { "new", "--no-stdin", "-d", "2016-01-02 10:00:00", "--coordinate", "32.513", "35.621" }, freeDate,
            "Asia/Jerusalem", std::make_pair(32.513, 35.621) },
        { { "new", "--no-stdin", "-z", "America/Anchorage", "--coordinate", "-33.86", "151.2" }, {},
            "America/Anchorage", std::make_pair(-33.86, 151.2) },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.words.join(' ').toStdString());
        const std::optional<StoredEntry> stored = storedEntry(createdUUID(runCli(entry.words, home())));
        ASSERT_TRUE(stored.has_value());
        // A default-made date is invalid, so rows that leave it out skip this check; there the
        // entry gets a time the test cannot know.
        if (entry.created.isValid()) {
            EXPECT_EQ(stored->created, entry.created);
        }
        if (!entry.zone.isEmpty()) {
            EXPECT_EQ(stored->zone, entry.zone);
        }
        // Checked for each row, also those that expect none. The numbers are compared exactly, so
        // the decimal text has to become the same double as the literal here.
        EXPECT_EQ(stored->place, entry.place);
    }
}

// The lists of -a and -t each end at the next option or at the end of the line. Two files meet one
// placeholder: the photo takes it, with the spaces around it kept, and the report goes to the end
// of the text.
TEST_F(CliNew, journal_tags_star_and_attachments_together)
{
    const QByteArray photo = mediaFile(QStringLiteral("Shore.jpg"));
    const QByteArray report = mediaFile(QStringLiteral("Report.pdf"));
    const CliRun run = runCli(
        { "new", "Trip [{attachment}] home", "-s", "-a", photo, report, "-j", "Travel", "-t", "sea", "sun" }, home());
    const std::optional<StoredEntry> stored = storedEntry(createdUUID(run));
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->starred);
    EXPECT_EQ(stored->journal, QStringLiteral("Travel"));
    // storedEntry sorts the names, so this list has to be in alphabetical order.
    EXPECT_EQ(stored->tags, QStringList({ QStringLiteral("sea"), QStringLiteral("sun") }));
    EXPECT_EQ(withReferencesMarked(stored->text), QStringLiteral("Trip \n\n<R>\n\n home\n\n<R>"));
    ASSERT_EQ(stored->attachmentIdentifiers.size(), 2);
    for (const QString& identifier : stored->attachmentIdentifiers)
        EXPECT_TRUE(stored->text.contains(identifier));
}

// The journal option reads one word wherever it stands; the command and its
// words stay the command. A name that matches no journal exactly is refused
// with that name, and nothing is written.
TEST_F(CliNew, the_journal_option_takes_one_name_and_refuses_an_unknown_one_by_name)
{
    // Although one word is read, a refusal repeats the words after it as well: "-j", "No Such",
    // "new", "x" gives "No Such, new, x". "travel" fails by its letter case, and a "--" straight
    // after -j leaves the option without a name.
    const struct {
        QList<QByteArray> words;
        const char* journal; // the created entry's journal; none: refused
        const char* refusal; // the first line of standard error when refused
    } cases[] = {
        { { "-j", "Travel", "new", "x" }, "Travel", nullptr },
        { { "new", "x", "-j", "Travel" }, "Travel", nullptr },
        { { "--journal=Travel", "new", "x" }, "Travel", nullptr },
        { { "--journal", "Travel", "new", "x" }, "Travel", nullptr },
        { { "-j", "No Such", "new", "x" }, nullptr,
            "Error: Invalid value(s) for option -j, --journal: No Such, new, x (no journal named 'No Such')" },
        { { "new", "x", "-j", "No Such" }, nullptr,
            "Error: Invalid value(s) for option -j, --journal: No Such (no journal named 'No Such')" },
        { { "--journal=No Such", "new", "x" }, nullptr,
            "Error: Invalid value(s) for option -j, --journal: No Such, new, x (no journal named 'No Such')" },
        { { "-j", "travel", "new", "x" }, nullptr,
            "Error: Invalid value(s) for option -j, --journal: travel, new, x (no journal named 'travel')" },
        { { "new", "x", "-j" }, nullptr, "Error: Invalid value(s) for option -j, --journal: (no journal name given)" },
        { { "new", "x", "-j", "--", "Travel" }, nullptr,
            "Error: Invalid value(s) for option -j, --journal: (no journal name given)" },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.words.join(' ').toStdString());
        const StoreCounts before = storeCounts();
        const CliRun run = runCli(entry.words, home());
        // Rows with a journal must succeed and skip the refusal checks; the others have a null
        // journal and a refusal text.
        if (entry.journal) {
            const std::optional<StoredEntry> stored = storedEntry(createdUUID(run));
            ASSERT_TRUE(stored.has_value());
            EXPECT_EQ(stored->journal, QString::fromUtf8(entry.journal));
            // The word "x" must still be the text, which shows that the option took nothing beyond
            // its one name.
            EXPECT_EQ(stored->text, QStringLiteral("x"));
            continue;
        }
        EXPECT_EQ(run.status, 64);
        EXPECT_EQ(run.out, QStringLiteral("\n"));
        // Standard error opens with a line break, so the message is field 1 of the text split at
        // line breaks, while field 0 is empty.
        EXPECT_EQ(run.err.section(QLatin1Char('\n'), 1, 1).toStdString(), entry.refusal) << run.err.toStdString();
        EXPECT_EQ(storeCounts(), before);
    }
}

// A tag name that is empty or only spaces names no tag: the entry gets the
// other tags, and no nameless tag is made for the tag list.
TEST_F(CliNew, blank_tag_names_make_no_tag)
{
    // Empty, two spaces and a tab stand for the kinds of blank name; "harbour" after them shows
    // that they are passed over and do not end the list.
    const std::optional<StoredEntry> stored
        = storedEntry(createdUUID(runCli({ "new", "Blank tags", "-t", "", "  ", "\t", "harbour" }, home())));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->tags, QStringList({ QStringLiteral("harbour") }));

    // The whole store is searched and not just this entry, since a nameless tag could have been
    // made without being attached to it.
    QStringList blank;
    inStore([&](platform::ManagedObjectContext& context) {
        for (QMTag* tag : allOf<QMTag>(context)) {
            // The quotes make a name that is empty or only spaces visible in the failure message.
            if (tag->name().trimmed().isEmpty())
                blank.append(QLatin1Char('"') + tag->name() + QLatin1Char('"'));
        }
    });
    EXPECT_EQ(blank, QStringList()) << "nameless tags were made";
}

TEST_F(CliNew, an_installed_copy_loads_and_writes_entries)
{
    const QString prefix = clitest::freshContainer("cli-installed");
    QProcess install;
    // Installs the current build into a new folder, so the checks below see what an installation
    // really contains and not the build folder. The wait is limited to five minutes.
    install.start(QStringLiteral(QM_CMAKE_COMMAND),
        { QStringLiteral("--install"), QStringLiteral(QM_BUILD_DIR), QStringLiteral("--prefix"), prefix });
    ASSERT_TRUE(install.waitForFinished(300000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    // This is where the launcher looks relative to its own program: bin/quillmark2 and
    // lib/quillmark share the prefix.
    const QString framework
        = prefix + QStringLiteral("/lib/quillmark/Quillmark.app/Contents/Frameworks/Shellwork.framework");
    for (const QString& file :
        { QStringLiteral("/libShellwork.so"), QStringLiteral("/libShellwork.so.sig"), QStringLiteral("/Info.plist"),
            QStringLiteral("/Info.plist.sig"), QStringLiteral("/Resources/quillmark.1") })
        EXPECT_TRUE(QFileInfo::exists(framework + file)) << file.toStdString();
    // The kit's windowless part brings the kit's bundle (its preference
    // defaults); the kit itself, with the window libraries, stays out.
    for (const QString& file :
        { QStringLiteral("/lib/libQMCoreFoundation.so"), QStringLiteral("/lib/libQMCoreModel.so"),
            QStringLiteral("/lib/libQMCoreEntities.so"), QStringLiteral("/lib/libQMCoreSync.so"),
            QStringLiteral("/lib/libQMCoreServices.so"), QStringLiteral("/lib/libQMXKitBase.so"),
            QStringLiteral("/lib/libplatform_objectstore.so"), QStringLiteral("/share/quillmark/QMCore/Info.plist"),
            QStringLiteral("/share/quillmark/QMXKit/QMXPrefs-Defaults.plist") })
        EXPECT_TRUE(QFileInfo::exists(prefix + file)) << file.toStdString();
    // The installed programs of the desktop bring the kit's window libraries
    // too; the command line itself never loads them.
    for (const QString& loader :
        { framework + QStringLiteral("/libShellwork.so"), prefix + QStringLiteral("/bin/quillmark2") }) {
        // ldd lists what a file is linked against, not what it loads while running. The launcher
        // is not linked against the framework, so each has to be examined for itself.
        QProcess ldd;
        // The framework is found by the program's own search path, not its own.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_LIBRARY_PATH"), prefix + QStringLiteral("/lib"));
        ldd.setProcessEnvironment(environment);
        ldd.start(QStringLiteral("ldd"), { loader });
        ASSERT_TRUE(ldd.waitForFinished(60000));
        const QString loaded = QString::fromLocal8Bit(ldd.readAllStandardOutput());
        // An empty listing would let the checks for absent names below pass without having shown
        // anything.
        ASSERT_FALSE(loaded.isEmpty()) << loader.toStdString();
        EXPECT_FALSE(loaded.contains(QStringLiteral("not found"))) << loaded.toStdString();
        for (const QString& library : { QStringLiteral("libQMXKit.so"), QStringLiteral("libplatform_ui.so") })
            EXPECT_FALSE(loaded.contains(library)) << loader.toStdString() << " loads " << library.toStdString();
    }

    const QString program = prefix + QStringLiteral("/bin/quillmark2");
    const CliRun version = runCli({ "-v" }, home(), {}, program);
    EXPECT_EQ(version.status, 0) << version.err.toStdString();
    // The path printed must lie below the new prefix, which proves that the copy ran its own
    // framework and not one from another installation.
    EXPECT_TRUE(version.out.contains(QStringLiteral("Loaded From: ") + framework + QLatin1Char('\n')))
        << version.out.toStdString();

    const CliRun help = runCli({ "help" }, home(), {}, program);
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.err.startsWith(QStringLiteral("Usage: "))) << help.err.toStdString();

    // The installed program writes to the same container as the built one, so the entry can be
    // read back in the usual way.
    const CliRun created = runCli({ "new", "Written by an installed copy" }, home(), {}, program);
    const std::optional<StoredEntry> stored = storedEntry(createdUUID(created));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->text, QStringLiteral("Written by an installed copy"));
}

TEST_F(CliNew, hashtags_become_tags_unless_tags_are_given)
{
    // Set in this process but meant for the program started below, which reads the same
    // container's preferences.
    QMXPrefs::sharedPrefs().setShouldAutomaticallyCreateTagsFromHashtags(true);
    // The first row gets its tag from the text. In the second, -t decides the entry's tags, so
    // "work" does not appear on it.
    const struct {
        QList<QByteArray> words;
        QStringList tags;
    } cases[] = {
        { { "new", "Errands #shopping today" }, { QStringLiteral("shopping") } },
        // The tags given replace those of the hashtags, which are made all the same.
        { { "new", "Planning #work today", "-t", "home" }, { QStringLiteral("home") } },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.words.join(' ').toStdString());
        const std::optional<StoredEntry> stored = storedEntry(createdUUID(runCli(entry.words, home())));
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->tags, entry.tags);
    }
    // Switched off again both for the last run of this test and for the tests that come after it.
    QMXPrefs::sharedPrefs().setShouldAutomaticallyCreateTagsFromHashtags(false);

    // Looks through the tags of the whole store, because "work" was made without belonging to the
    // entry that mentions it.
    QStringList names;
    inStore([&](platform::ManagedObjectContext& context) {
        for (QMTag* tag : allOf<QMTag>(context))
            names.append(tag->name());
    });
    EXPECT_TRUE(names.contains(QStringLiteral("work"))) << names.join(QLatin1Char(' ')).toStdString();

    // Switched off, a hashtag stays text.
    const std::optional<StoredEntry> plain = storedEntry(createdUUID(runCli({ "new", "Quiet #evening" }, home())));
    ASSERT_TRUE(plain.has_value());
    // The text contains "#evening", so an empty list shows that the setting reached the program.
    EXPECT_EQ(plain->tags, QStringList());
}

// The process ends without closing the store, so it empties the store's
// write-ahead log itself, as closing the last connection would: else every
// later run reads the whole log again while it grows. Never while another
// connection reads the store (the application, here a plain reader in the
// middle of its read): the log is that connection's to finish.
TEST_F(CliNew, the_write_ahead_log_is_left_empty_unless_another_connection_reads)
{
    QString storeFile;
    for (const QString& path : clitest::storeFilesBelow(home()))
        if (path.endsWith(QStringLiteral(".sqlite")))
            storeFile = path;
    ASSERT_FALSE(storeFile.isEmpty());
    const QString logFile = storeFile + QStringLiteral("-wal");

    // The order matters: the second run has to leave a log behind, and the third shows that a
    // later run, alone again, clears what was left.
    for (const bool anotherReader : { false, true, false }) {
        SCOPED_TRACE(anotherReader ? "another connection reads" : "alone in the store");
        sqlite3* reader = nullptr;
        if (anotherReader) {
            ASSERT_EQ(
                sqlite3_open_v2(storeFile.toUtf8().constData(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
            // BEGIN alone takes no lock in SQLite; the SELECT starts the read, and the open
            // transaction holds it while the program runs.
            ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr),
                SQLITE_OK);
        }
        const QString uuid = createdUUID(runCli({ "new", "Written to the log" }, home()));
        // Measured before the reader is closed and before storedEntry opens the store, since
        // either could change the log. A missing file counts as empty, because SQLite may delete
        // the log when the last connection closes.
        const QFileInfo log(logFile);
        const qint64 logBytes = log.exists() ? log.size() : 0;
        if (reader) {
            sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(reader);
        }
        if (anotherReader)
            EXPECT_GT(logBytes, 0);
        else
            EXPECT_EQ(logBytes, 0);
        // The entry must be there in each case: emptying the log moves its contents into the
        // database, and a log left alone is read together with it.
        const std::optional<StoredEntry> stored = storedEntry(uuid);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->text, QStringLiteral("Written to the log"));
    }
}

namespace {

// What the dynamic loader opened while `new` wrote `text`: it names every
// file it opens in "<base>.<process id>" (libraries loaded with dlopen too).
QByteArray librariesLoadedWriting(const QString& home, const QByteArray& text, const char* label, QString* uuid)
{
    // A new folder for each label keeps the logs of different tests apart.
    const QString folder = clitest::freshContainer(label);
    {
        // The dynamic loader reads these variables when a process starts, so they affect the
        // program started in this block and not the test itself. At the end of the block they are
        // restored, and later programs write no logs.
        testsupport::ScopedEnvironment files("LD_DEBUG", QByteArrayLiteral("files"));
        testsupport::ScopedEnvironment output(
            "LD_DEBUG_OUTPUT", QDir(folder).filePath(QStringLiteral("loaded")).toLocal8Bit());
        *uuid = createdUUID(runCli({ "new", "--no-stdin", text }, home));
    }
    QByteArray loaded;
    // The names end in a process id, so there may be several files; they are joined, and a library
    // loaded by a helper process is found too.
    for (const QString& name : QDir(folder).entryList({ QStringLiteral("loaded.*") }, QDir::Files)) {
        QFile log(QDir(folder).filePath(name));
        EXPECT_TRUE(log.open(QIODevice::ReadOnly)) << name.toStdString();
        loaded += log.readAll();
    }
    // Empty when the loader wrote nothing. Callers therefore look for a library that must be there
    // before they look for absent ones.
    return loaded;
}

} // namespace

TEST_F(CliNew, an_entry_is_written_without_loading_the_photo_metadata_pdf_calendar_or_position_readers)
{
    QString uuid;
    const QByteArray loaded
        = librariesLoadedWriting(home(), "Written with the libraries it needs", "cli-new-loaded-libraries", &uuid);
    // The log names the libraries: the framework's core and the store's are there.
    ASSERT_TRUE(loaded.contains("libQMCoreServices.so")) << loaded.left(2000).toStdString();
    // A second library that must be present: the run really reached the store, so the absences
    // below were observed over a complete write.
    ASSERT_TRUE(loaded.contains("libsqlite3.so"));
    // The names stop at ".so", so they match whatever version number follows in the log.
    for (const char* unneeded : { "libexiv2.so", "libQt6Pdf.so", "libical.so", "libQt6Positioning.so",
             "libplatform_exif.so", "libplatform_pdf_engine.so", "libplatform_ical.so", "libQMCorePositioning.so" })
        EXPECT_FALSE(loaded.contains(unneeded)) << unneeded << " was loaded";
    // Reading the entry back shows that it was written in full without those libraries, not that
    // the run stopped before it needed them.
    const std::optional<StoredEntry> stored = storedEntry(uuid);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->text, QStringLiteral("Written with the libraries it needs"));
}

TEST_F(CliNew, an_entry_is_written_without_loading_the_windows_libraries_or_a_display_connection)
{
    QString uuid;
    const QByteArray loaded = librariesLoadedWriting(home(), "Written with no window", "cli-new-no-window", &uuid);
    // Proves that the log was written and covers the framework's libraries; without it the search
    // below could succeed on an empty log. The name "libqwayland" in that list has no ending, so
    // it matches each plug-in whose name starts that way.
    ASSERT_TRUE(loaded.contains("libQMCoreEntities.so")) << loaded.left(2000).toStdString();
    // The widgets and the kit's and platform's window libraries over them; a
    // display's plug-in would mean a window system was reached for.
    for (const char* window : { "libQt6Widgets.so", "libQt6OpenGLWidgets.so", "libQt6PrintSupport.so",
             "libQt6MultimediaWidgets.so", "libQt6WebEngineWidgets.so", "libQMXKit.so", "libQMWidgets.so",
             "libplatform_ui.so", "libplatform_textview.so", "libplatform_quicklook.so", "libplatform_web.so",
             "libplatform_web_engine.so", "libqxcb.so", "libqoffscreen.so", "libqwayland", "libQt6XcbQpa.so" })
        EXPECT_FALSE(loaded.contains(window)) << window << " was loaded";
    // As above, the stored text confirms that the run did its work to the end without a window
    // library.
    const std::optional<StoredEntry> stored = storedEntry(uuid);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->text, QStringLiteral("Written with no window"));
}
