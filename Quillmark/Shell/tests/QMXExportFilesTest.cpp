// File > Export: the items of the submenu, the plain-text and HTML files
// they write, and the page browser's links and resources.

#include "Quillmark/Export/QMXExportFiles.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/Shell/QMXExportWiring.h"

#include "core/services/DataModel/tests/QMTestStoreStack.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Preferences/tests/SharedTestPrefs.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/foundation/Files/AtomicFile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cerrno>

namespace {

// Gives each test a store, a temporary folder and a fixed locale. Tests call buildJournals when
// they need entries, then run an export and read the written files back.
class ExportFiles : public ::testing::Test {
protected:
    ExportFiles()
    {
        prefs_test::installCorePrefsUnlessInstalled();
        // Exported dates are spelled out by locale, as in "March 1, 2022", so the checks need a
        // fixed one. The destructor restores the earlier default.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    }
    ~ExportFiles() override { QLocale::setDefault(previousLocale); }

    platform::ManagedObjectContext& context() { return shared.stack->store.mainContext(); }

    QMEntry* entry(QMJournal* journal, const QString& uuid, const QDateTime& created, const QString& text)
    {
        QMEntry* made = QMEntry::insertInManagedObjectContext(&context());
        made->setUuid(uuid);
        made->setJournal(journal);
        made->setCreationDate(created);
        // Both the zone and the creation dates are in UTC, so the printed day does not shift with
        // the zone of the machine running the tests.
        made->setTimeZone(QTimeZone::utc());
        made->setMarkdownText(text);
        return made;
    }

    void buildJournals()
    {
        daily = QMJournal::journalWithName(QStringLiteral("Daily"), context());
        work = QMJournal::journalWithName(QStringLiteral("Work"), context());
        // The text carries what the page export has to tell apart: a photo reference, typed markup
        // and markup inside a code span. Its first line is expected to become the heading.
        QMEntry* walk = entry(daily, QStringLiteral("11111111111111111111111111111111"),
            QDateTime(QDate(2022, 3, 1), QTime(9, 0), QTimeZone::utc()),
            QStringLiteral("Morning walk\nCold and bright.\n![](quillmark-moment://AAAA1111)\n"
                           "Typed as it reads: <img src=x onerror=alert(2)> and `<b>code</b>`"));
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context());
        // Has to equal the identifier in the entry's text, or the reference would find no photo.
        photo->setIdentifier(QStringLiteral("AAAA1111"));
        photo->setType(QStringLiteral("jpg"));
        photo->setEntry(walk);
        EXPECT_TRUE(photo->importDataBytes(QByteArray("\xFF\xD8\xFF\xE0 not really a picture", 30)).ok());
        // The stored file's name is read back, not assumed, because the export is expected to copy
        // the photo under that name.
        photoFileName = QFileInfo(photo->dataURL().toLocalFile()).fileName();
        QMEntry* tagged = entry(daily, QStringLiteral("22222222222222222222222222222222"),
            QDateTime(QDate(2023, 3, 1), QTime(9, 0), QTimeZone::utc()),
            QStringLiteral("Evening <script>alert(1)</script>"));
        // A tag name that looks like markup checks that escaping covers tags as well as the
        // entry's text.
        tagged->setTags({ QMTag::tagWithName(QStringLiteral("<b>loud</b>"), context()) });
        entry(work, QStringLiteral("33333333333333333333333333333333"),
            QDateTime(QDate(2023, 4, 1), QTime(9, 0), QTimeZone::utc()), QStringLiteral("Work notes"));
        QMTestStore::save(context());
    }

    // A file that cannot be opened reads as an empty string, so callers can poll for a non-empty
    // result without first checking that it exists.
    static QString readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Waits for a completion on the main queue.
    static std::pair<bool, QString> wait(const std::function<void(QMXExportFiles::Completion)>& start)
    {
        // Held by a shared pointer that the callback copies: if the wait times out, a late
        // completion still writes to live memory and not to a finished stack frame.
        auto result = std::make_shared<std::optional<std::pair<bool, QString>>>();
        start([result](bool success, const QString& failure) { *result = std::pair { success, failure }; });
        EXPECT_TRUE(platform::runMainQueueUntil([&] { return result->has_value(); }, std::chrono::seconds(60)));
        // After a timeout this yields a failed result with its own message, so the caller's checks
        // report it and no empty optional is read.
        return result->value_or(std::pair { false, QStringLiteral("no completion") });
    }

    // Default-constructed before the constructor's body runs, so it holds the default locale from
    // before the switch to en_US.
    QLocale previousLocale;
    QMSharedTestStoreStack shared;
    QTemporaryDir scratch;
    // Owned by the store, and null until buildJournals has run.
    QMJournal* daily = nullptr;
    QMJournal* work = nullptr;
    QString photoFileName;
};

TEST_F(ExportFiles, the_export_submenu_offers_json_pdf_plain_text_an_html_page_and_csv)
{
    QMenu menu;
    // The function returns no window, which must not keep the items from being built.
    QMXExportWiring::addItems(&menu, [] { return nullptr; });
    // Below the line that says what they export.
    ASSERT_EQ(menu.actions().size(), 7);
    EXPECT_TRUE(menu.actions()[1]->isSeparator());
    EXPECT_EQ(menu.actions()[2]->text(), QStringLiteral("JSON…"));
    EXPECT_EQ(menu.actions()[3]->text(), QStringLiteral("PDF…"));
    EXPECT_EQ(menu.actions()[4]->text(), QStringLiteral("Plain Text…"));
    EXPECT_EQ(menu.actions()[5]->text(), QStringLiteral("HTML Page…"));
    EXPECT_EQ(menu.actions()[6]->text(), QStringLiteral("CSV…"));
    // Without a journal window the items do nothing rather than fail.
    for (QAction* item : menu.actions())
        item->trigger();

    using Format = QMXExportWiring::Format;
    // A slash would be taken as a folder separator, so it becomes a hyphen.
    EXPECT_EQ(QMXExportWiring::suggestedFileName(QStringLiteral("Work/Home"), Format::plainText),
        QStringLiteral("Work-Home.txt"));
    // The name ".." means the parent folder and cannot name a file, so the application's name
    // takes its place.
    EXPECT_EQ(
        QMXExportWiring::suggestedFileName(QStringLiteral(".."), Format::htmlPage), QStringLiteral("Quillmark.html"));
    EXPECT_EQ(
        QMXExportWiring::suggestedFileName(QStringLiteral("Daily"), Format::htmlPage), QStringLiteral("Daily.html"));
}

TEST_F(ExportFiles, a_journal_exports_to_plain_text_and_to_a_page_with_only_its_entries)
{
    buildJournals();
    const QList<platform::ManagedObjectID> ids = QMXExportFiles::entryIDs(context(), QList<QMJournal*> { daily });
    // Three entries are stored; the one in the Work journal must be left out.
    ASSERT_EQ(ids.size(), 2);

    const QString textPath = scratch.filePath(QStringLiteral("Daily.txt"));
    const auto [textOK, textFailure] = wait([&](auto done) { QMXExportFiles::writePlainText(ids, textPath, done); });
    EXPECT_TRUE(textOK) << textFailure.toStdString();
    const QString text = readAll(textPath);
    // The text opens directly with an entry, without a leading blank line. The next check shows
    // that a blank line separates entries and that the older one comes first.
    EXPECT_TRUE(text.startsWith(QStringLiteral("\tDate:\tMarch 1, 2022"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n\n\tDate:\tMarch 1, 2023")));
    EXPECT_FALSE(text.contains(QStringLiteral("Work notes")));

    const QString pagePath = scratch.filePath(QStringLiteral("Daily.html"));
    const auto [pageOK, pageFailure] = wait([&](auto done) {
        // The ampersand in the title shows that the title is escaped too, as "&amp;" in the page.
        QMXExportFiles::writeHTMLPage(&context(), ids, pagePath, QStringLiteral("Daily & Co"), done);
    });
    EXPECT_TRUE(pageOK) << pageFailure.toStdString();
    const QString page = readAll(pagePath);
    EXPECT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE html>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<title>Daily &amp; Co</title>"))) << "the page has its title";
    EXPECT_TRUE(page.contains(QStringLiteral("<h1>Morning walk</h1>"))) << page.toStdString();
    EXPECT_LT(page.indexOf(QStringLiteral("Morning walk")), page.indexOf(QStringLiteral("Evening")));
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;b&gt;loud&lt;/b&gt;")));
    // What the writer typed that looks like markup is their text: shown as
    // it reads, never run and never dropped; code stays code.
    struct Shown {
        const char* text;
        bool present;
    };
    // Escaped forms must be present and raw forms absent, so text that was dropped fails as surely
    // as text left live. The photo's own image tag does not trip the "<img src=x" row, since its
    // address begins with a quote.
    const Shown shown[] = {
        { "&lt;script&gt;alert(1)&lt;/script&gt;", true },
        { "<script>alert(1)", false },
        { "&lt;img src=x onerror=alert(2)&gt;", true },
        { "<img src=x", false },
        { "<code>&lt;b&gt;code&lt;/b&gt;</code>", true },
    };
    for (const Shown& s : shown)
        EXPECT_EQ(page.contains(QString::fromUtf8(s.text)), s.present) << s.text << "\n" << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("Work notes")));
    // The photo is copied beside the page and linked by a relative address.
    const QString copied = scratch.filePath(QStringLiteral("Daily_files/") + photoFileName);
    // The media folder takes the page's base name: Daily.html puts its files in Daily_files.
    EXPECT_TRUE(QFileInfo::exists(copied)) << copied.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("src='Daily_files/") + photoFileName + u'\'')) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("file:/"))) << "no address that only works here";

    // A place that cannot be written is reported, not passed off as done.
    const QString nowhere = scratch.filePath(QStringLiteral("missing/folder/Daily.html"));
    // The folders in this path are never created, so the export is expected to report them and not
    // to make them.
    const auto [failedOK, failure] = wait(
        [&](auto done) { QMXExportFiles::writeHTMLPage(&context(), ids, nowhere, QStringLiteral("Daily"), done); });
    EXPECT_FALSE(failedOK);
    EXPECT_TRUE(failure.contains(nowhere)) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("Choose a folder you can write to"))) << failure.toStdString();

    // The plain text road says the same in the same words.
    const QString nowhereText = scratch.filePath(QStringLiteral("missing/folder/Daily.txt"));
    const auto [plainOK, plainFailure]
        = wait([&](auto done) { QMXExportFiles::writePlainText(ids, nowhereText, done); });
    EXPECT_FALSE(plainOK);
    // The whole path has to appear between curly quotes, so the user can see which file failed.
    EXPECT_TRUE(plainFailure.contains(QString::fromUtf8("\u201C%1\u201D").arg(nowhereText)))
        << plainFailure.toStdString();
    EXPECT_TRUE(plainFailure.contains(QStringLiteral("Choose a folder you can write to")))
        << plainFailure.toStdString();
    // Fragments of internal error text that must not reach the user. The whole message is
    // searched, the path included, so the temporary folder's name must not contain them either.
    for (const char* internal : { "Domain", "QMCore", "error ", "(" })
        EXPECT_FALSE(plainFailure.contains(QLatin1String(internal))) << plainFailure.toStdString();
}

TEST_F(ExportFiles, a_page_or_text_onto_a_full_disk_says_the_disk_is_full_and_leaves_nothing)
{
    buildJournals();
    const QList<platform::ManagedObjectID> ids = QMXExportFiles::entryIDs(context(), QList<QMJournal*> { daily });
    // The disk fills as each finished file would take its name.
    platform::AtomicFile::setHooks({ .beforeRename = [](const QString&) { return ENOSPC; } });
    // A folder of its own lets the last check demand that it is completely empty.
    const QString folder = scratch.filePath(QStringLiteral("full"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString pagePath = QDir(folder).filePath(QStringLiteral("Daily.html"));
    const auto [pageOK, pageFailure] = wait(
        [&](auto done) { QMXExportFiles::writeHTMLPage(&context(), ids, pagePath, QStringLiteral("Daily"), done); });
    const QString textPath = QDir(folder).filePath(QStringLiteral("Daily.txt"));
    const auto [textOK, textFailure] = wait([&](auto done) { QMXExportFiles::writePlainText(ids, textPath, done); });
    // The hooks are static and would fail later writes in other tests. They are cleared once both
    // exports have completed and before the results are checked.
    platform::AtomicFile::setHooks({});

    // The message is expected to name the folder, not the file, with the platform's own
    // separators. The file name is checked separately.
    const QString full = QString::fromUtf8("because the disk that holds the folder \u201C%1\u201D is full")
                             .arg(QDir::toNativeSeparators(folder));
    EXPECT_FALSE(pageOK);
    EXPECT_TRUE(pageFailure.contains(full)) << pageFailure.toStdString();
    EXPECT_TRUE(pageFailure.contains(QStringLiteral("Daily.html"))) << pageFailure.toStdString();
    EXPECT_FALSE(textOK);
    EXPECT_TRUE(textFailure.contains(full)) << textFailure.toStdString();
    // Hidden and system entries are listed as well, so a leftover temporary file with a leading
    // dot would be found.
    EXPECT_EQ(
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList())
        << "no page, no media folder, no half-written file";
}

// File > Export takes every entry outside the Trash whatever the window
// shows or has selected; its menu says so above the formats, in a line that
// cannot be chosen.
TEST_F(ExportFiles, the_export_submenu_says_it_exports_all_entries)
{
    QMenu menu;
    QMXExportWiring::addItems(&menu, [] { return nullptr; });
    ASSERT_FALSE(menu.actions().isEmpty());
    const QAction* first = menu.actions().first();
    EXPECT_EQ(first->text(), QStringLiteral("All Entries"));
    EXPECT_FALSE(first->isEnabled()) << "the line says what is exported and cannot be chosen";
    // An action with a submenu could still open something, so the line must not have one.
    EXPECT_EQ(first->menu(), nullptr);
}

TEST_F(ExportFiles, the_menu_exports_every_journal_outside_the_trash_whatever_the_window_shows)
{
    buildJournals();
    QMJournal* archived = QMJournal::journalWithName(QStringLiteral("Archived"), context());
    archived->setHiddenValue(true);
    // Added after the others but dated 2021, so only sorting by date can put it first.
    entry(archived, QStringLiteral("44444444444444444444444444444444"),
        QDateTime(QDate(2021, 1, 1), QTime(9, 0), QTimeZone::utc()), QStringLiteral("Old archive"));
    // Dated later than the other entries, so it would show up at the end of the list if the Trash
    // were not left out.
    entry(QMJournal::trashJournalInContext(context()), QStringLiteral("55555555555555555555555555555555"),
        QDateTime(QDate(2023, 5, 1), QTime(9, 0), QTimeZone::utc()), QStringLiteral("Thrown away"));
    QMTestStore::save(context());

    // Oldest first; the hidden journal's entry is there, the Trash's is not.
    const QList<platform::ManagedObjectID> ids = QMXExportFiles::entryIDsOutsideTrash(context());
    QStringList uuids;
    // The first digit is enough to tell the entries apart, as each identifier repeats a single
    // digit.
    for (const platform::ManagedObjectID& id : ids)
        uuids.append(static_cast<QMEntry*>(context().objectWithID(id))->uuid().left(1));
    // By creation date: 2021, March 2022, March 2023, April 2023.
    EXPECT_EQ(uuids, (QStringList { "4", "1", "2", "3" }));

    // The window shows one journal; Plain Text… writes them all.
    MainWindowController controller(nullptr, &context());
    // Only Daily is selected, so finding the Work and Archived entries in the file proves that the
    // selection is ignored.
    controller.setSelectedJournals({ daily });
    controller.showWindow();
    QApplication::processEvents();
    QMenu menu;
    // The items hold a reference to the controller. The menu is declared after it and is therefore
    // destroyed first, so the reference stays valid.
    QMXExportWiring::addItems(&menu, [&controller] { return &controller; });
    // Found by object name, so the lookup does not depend on the visible label.
    QAction* plainText = menu.findChild<QAction*>(QStringLiteral("QuillmarkExportPlainText"));
    ASSERT_NE(plainText, nullptr);
    plainText->trigger();
    // The dialog is already open when trigger() returns, so it is not run modally inside the call
    // and the test can work with it as a child of the window.
    auto* dialog = controller.window()->findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr) << "no save dialog";
    // The desktop's own chooser, saving a text file.
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("txt"));
    EXPECT_EQ(dialog->nameFilters().size(), 1);
    EXPECT_TRUE(dialog->nameFilters().value(0).endsWith(QStringLiteral("(*.txt)")))
        << dialog->nameFilters().join(' ').toStdString();
    // The proposed name is the export's date and time, not the window's.
    const QStringList proposed = dialog->selectedFiles();
    ASSERT_EQ(proposed.size(), 1);
    // A name such as 03-01-2023_9-05-AM.txt matches: the hour may have one digit, the other parts
    // have a fixed length.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d-\\d\\d-\\d{4}_\\d{1,2}-\\d\\d-(AM|PM)\\.txt$"))
                    .match(QFileInfo(proposed.first()).fileName())
                    .hasMatch())
        << proposed.first().toStdString();
    const QString path = scratch.filePath(QStringLiteral("Everything.txt"));
    dialog->selectFile(path);
    // accept is protected in QFileDialog, so it is invoked by name through the meta-object, as if
    // the user had confirmed the dialog.
    QMetaObject::invokeMethod(dialog, "accept");
    // The menu offers no completion to wait for, so the file itself is polled. It takes its name
    // only when finished, so the first non-empty read is the whole text.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return !readAll(path).isEmpty(); }, std::chrono::seconds(60)))
        << "nothing written";
    const QString text = readAll(path);
    for (const char* kept : { "Morning walk", "Evening", "Work notes", "Old archive" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(kept))) << kept << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Thrown away"))) << text.toStdString();
    // The 2021 entry comes before the one from April 2023, so the written file keeps the order of
    // the ids.
    EXPECT_LT(text.indexOf(QStringLiteral("Old archive")), text.indexOf(QStringLiteral("Work notes")));
}

} // namespace
