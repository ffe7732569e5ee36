// Files of the system's kinds opened with the application: the kind table,
// the entry file's edit link, the key file's confirmation and account
// check, text and RTF files as entries, and the sorting of what the
// application is handed.

#include "Quillmark/Windows/tests/FakeManagedWindows.h"

#include "Quillmark/Shell/QMXOpenedFileKinds.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/ui/Alert.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace {

using FileKind = QMXOpenedFileKinds::Kind;

// Returns the path of a file that is already on disk: QFile closes and flushes when it goes out of
// scope, so code under test reads the whole contents. The open is checked with EXPECT because the
// fatal ASSERT macros need a function that returns nothing.
QString writeOpenedFile(const QTemporaryDir& dir, const QString& name, const QByteArray& contents)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    return path;
}

// Stands in for the application around the opener. Each hook that shows or changes something
// appends a line to `calls`, so one list gives both what happened and in which order. The hooks
// capture the fixture and read its fields when they run, so a test may set `answers`, `keyInFile`
// or `accountKey` after the environment is filled in.
class QMXOpenedFileKindsTest : public ::testing::Test {
protected:
    QMXOpenedFileKindsTest()
        : window(store.mainContext(), log)
    {
        environment.handleQuillmarkURL = [this](const QString& url) {
            calls.append(QStringLiteral("url ") + url);
            return true;
        };
        environment.presentMigrationSheet = [this](const QString& path) {
            calls.append(QStringLiteral("migrate ") + QFileInfo(path).fileName());
            return true;
        };
        environment.runAlert = [this](platform::Alert& alert) {
            calls.append(QStringLiteral("alert ") + alert.messageText());
            // With no queued answer the alert returns 1001, the value the "cancelled" case uses;
            // 1000 confirms. A test with answers { 1000 } that meets two alerts therefore confirms
            // the first and gets 1001 for the second.
            return answers.isEmpty() ? 1001 : answers.takeFirst();
        };
        environment.firstJournalWindow = [this] { return &window; };
        // The path is ignored: every key file seems to hold `keyInFile`, and an empty optional
        // plays a file whose key can't be read.
        environment.keyFingerprintOfFile = [this](const QString&) { return keyInFile; };
        environment.accountKeyFingerprint = [this] { return accountKey; };
        environment.importKeyFile = [this](const QString& path) {
            calls.append(QStringLiteral("import ") + QFileInfo(path).fileName());
            return QMStatus();
        };
    }

    // The declaration order matters: `window` is constructed from `store` and `log`, so both must
    // stay above it.
    QMTestStore store;
    std::shared_ptr<FakeWindowLog> log = std::make_shared<FakeWindowLog>();
    FakeJournalWindow window;
    QMXOpenedFileKinds::Environment environment;
    QStringList calls;
    QList<int> answers;
    std::optional<QString> keyInFile = QStringLiteral("ab12");
    std::optional<QString> accountKey = QStringLiteral("ab12");
    QTemporaryDir dir;
};

TEST_F(QMXOpenedFileKindsTest, kinds_go_by_the_exact_extension)
{
    // No file is written for these paths, so the kind has to come from the name alone. The match
    // is case-sensitive (a.TXT is none) and uses only what follows the last dot, which makes
    // archive.tar.txt text.
    const std::pair<const char*, FileKind> cases[] = {
        { "/x/E1.qmentry", FileKind::entryFile },
        { "/x/Old.quillmark", FileKind::journalPackage },
        { "/x/me.quillmarkkey", FileKind::keyFile },
        { "/x/a.txt", FileKind::text },
        { "/x/a.text", FileKind::text },
        { "/x/a.md", FileKind::text },
        { "/x/a.markdown", FileKind::text },
        { "/x/a.rtf", FileKind::rtf },
        { "/x/a.TXT", FileKind::none },
        { "/x/a.Qmentry", FileKind::none },
        { "/x/photo.jpg", FileKind::none },
        { "/x/archive.tar.txt", FileKind::text },
        { "/x/noextension", FileKind::none },
    };
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(QMXOpenedFileKinds::kindOfPath(QString::fromUtf8(path)), kind) << path;
    QMXOpenedFileKinds opener(environment);
    // The answer has three states: no value for a file that isn't of these kinds, true for one
    // that was handled, and false for a known kind that was refused or failed.
    EXPECT_FALSE(opener.tryToHandleOpenFileRequestForNonImageFilename(QStringLiteral("/x/photo.jpg")).has_value());
}

TEST_F(QMXOpenedFileKindsTest, an_entry_file_opens_its_entry_through_an_edit_link_that_its_name_cannot_reshape)
{
    struct Case {
        const char* fileName;
        const char* entryId;
    };
    // The names hold characters that carry meaning in a URL. Unescaped, the second would yield two
    // entryId items, "a" and "evil", and the third would end its query at "#", leaving only "x".
    // The "%41" must also come back as written and not as "A".
    const Case cases[] = {
        { "6F9619FF8B86D011B42D00C04FC964FF.qmentry", "6F9619FF8B86D011B42D00C04FC964FF" },
        { "a&entryId=evil.qmentry", "a&entryId=evil" },
        { "x#frag?y=1+2 %41.qmentry", "x#frag?y=1+2 %41" },
    };
    for (const Case& c : cases) {
        const QUrl url
            = QMXOpenedFileKinds::editURLForEntryFile(QStringLiteral("/in/") + QString::fromUtf8(c.fileName));
        EXPECT_EQ(url.scheme(), QStringLiteral("quillmark"));
        EXPECT_EQ(url.host(), QStringLiteral("edit"));
        EXPECT_TRUE(url.fragment().isEmpty()) << c.fileName;
        const QUrlQuery query(url);
        // Counting the items catches a name that adds a parameter, which looking up entryId alone
        // would miss, since the lookup returns just the first match.
        EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 1) << c.fileName;
        EXPECT_EQ(query.queryItemValue(QStringLiteral("entryId"), QUrl::FullyDecoded), QString::fromUtf8(c.entryId));
    }
    QMXOpenedFileKinds opener(environment);
    EXPECT_EQ(opener.tryToHandleOpenFileRequestForNonImageFilename(QStringLiteral("/in/E1.qmentry")), true);
    EXPECT_EQ(calls, QStringList { QStringLiteral("url quillmark://edit?entryId=E1") });
}

TEST_F(QMXOpenedFileKindsTest, a_journal_package_opens_the_migration_sheet)
{
    QMXOpenedFileKinds opener(environment);
    EXPECT_EQ(opener.tryToHandleOpenFileRequestForNonImageFilename(QStringLiteral("/in/Old.quillmark")), true);
    EXPECT_EQ(calls, QStringList { QStringLiteral("migrate Old.quillmark") });
    // Without a sheet to present, the package is still a known kind, so the answer must be false
    // and not an empty optional. Comparing an empty optional with false fails, so the check below
    // tells the two apart.
    environment.presentMigrationSheet = {};
    EXPECT_EQ(QMXOpenedFileKinds(environment)
                  .tryToHandleOpenFileRequestForNonImageFilename(QStringLiteral("/in/Old.quillmark")),
        false);
}

TEST_F(QMXOpenedFileKindsTest, a_key_file_is_imported_only_when_confirmed_and_of_the_account)
{
    struct Case {
        const char* label;
        QList<int> answers;
        std::optional<QString> keyInFile;
        std::optional<QString> accountKey;
        bool imported;
        QStringList alerts;
    };
    const QString confirm = QStringLiteral("alert Import the encryption key in “me.quillmarkkey”?");
    // The confirmation is the first alert in every case, and a cancelled one is also the last. An
    // absent account key is treated like a different key, with the same message, while a file
    // without a readable key gets a message of its own.
    const Case cases[] = {
        { "cancelled", { 1001 }, QStringLiteral("ab12"), QStringLiteral("ab12"), false, { confirm } },
        { "confirmed and matching", { 1000 }, QStringLiteral("ab12"), QStringLiteral("ab12"), true, { confirm } },
        { "another key", { 1000 }, QStringLiteral("ff00"), QStringLiteral("ab12"), false,
            { confirm, QStringLiteral("alert This key does not belong to your account.") } },
        { "nobody signed in", { 1000 }, QStringLiteral("ab12"), std::nullopt, false,
            { confirm, QStringLiteral("alert This key does not belong to your account.") } },
        { "unreadable file", { 1000 }, std::nullopt, QStringLiteral("ab12"), false,
            { confirm, QStringLiteral("alert The key could not be read.") } },
    };
    for (const Case& c : cases) {
        // `calls` and `answers` outlive a round, so they are reset here; otherwise alerts from one
        // case would be counted in the next.
        calls.clear();
        answers = c.answers;
        keyInFile = c.keyInFile;
        accountKey = c.accountKey;
        QMXOpenedFileKinds opener(environment);
        EXPECT_EQ(
            opener.tryToHandleOpenFileRequestForNonImageFilename(QStringLiteral("/in/me.quillmarkkey")), c.imported)
            << c.label;
        // `calls` mixes alerts and the import. Taking the import out leaves the alerts to be
        // compared in order, and the import is then looked for separately.
        QStringList alerts = calls;
        alerts.removeAll(QStringLiteral("import me.quillmarkkey"));
        EXPECT_EQ(alerts, c.alerts) << c.label;
        EXPECT_EQ(calls.contains(QStringLiteral("import me.quillmarkkey")), c.imported) << c.label;
    }
}

TEST_F(QMXOpenedFileKindsTest, a_failed_key_import_is_shown_and_answers_no)
{
    answers = { 1000 };
    // This replacement records nothing, so after the confirmation the only other line in `calls`
    // can be the alert for the error. The fingerprints keep their matching defaults, which lets
    // the import be reached.
    environment.importKeyFile = [](const QString&) {
        return QMStatus(QMError::fromRecord(
            QStringLiteral("QMTest"), 3, { { QMLocalizedDescriptionKey, QStringLiteral("Disk full") } }));
    };
    QMXOpenedFileKinds opener(environment);
    EXPECT_EQ(opener.tryToHandleOpenFileRequestForNonImageFilename(QStringLiteral("/in/me.quillmarkkey")), false);
    EXPECT_EQ(calls.last(), QStringLiteral("alert Disk full"));
}

TEST_F(QMXOpenedFileKindsTest, text_and_rtf_files_become_entries_titled_by_their_name)
{
    struct Case {
        const char* name;
        QByteArray contents;
        const char16_t* markdown;
    };
    // The expected text is the file name without its extension, a line break, then the contents.
    // The bytes c3 a9 are UTF-8 for "é", and in the RTF case the \par turns into a line break
    // while the font table leaves no text behind.
    const Case cases[] = {
        { "Trip notes.md", QByteArray("# Day one\nWalked.\n"), u"Trip notes\n# Day one\nWalked.\n" },
        { "Ünïcode.txt", QByteArray("caf\xc3\xa9"), u"Ünïcode\ncafé" },
        { "Letter.rtf", QByteArray(R"({\rtf1\ansi{\fonttbl{\f0 Times;}}Dear\par friend})"), u"Letter\nDear\nfriend" },
    };
    QMJournal* defaultJournal = QMJournal::defaultJournalInContext(store.mainContext());
    for (const Case& c : cases) {
        // Only the window log is cleared between rounds. The store keeps its entries, which is why
        // three are expected after the loop.
        log->calls.clear();
        const QString path = writeOpenedFile(dir, QString::fromUtf8(c.name), c.contents);
        QMXOpenedFileKinds opener(environment);
        EXPECT_EQ(opener.tryToHandleOpenFileRequestForNonImageFilename(path), true) << c.name;
        const QString expected = QString::fromUtf16(c.markdown);
        EXPECT_EQ(log->calls, QStringList { QStringLiteral("edit ") + expected }) << c.name;
    }
    // A context without pending changes shows that the opener saved the entries itself, as the
    // test never saves.
    EXPECT_FALSE(store.mainContext().hasChanges()) << "saved";
    const QMResult<platform::FetchRequestResult> entries
        = store.mainContext().executeFetchRequest(QMEntry::fetchRequest());
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->objects.size(), 3);
    for (platform::ManagedObject* object : entries->objects)
        EXPECT_EQ(dynamic_cast<QMEntry*>(object)->journal(), defaultJournal);
}

TEST_F(QMXOpenedFileKindsTest, handed_arguments_split_into_kinds_and_attachments)
{
    const QString photo = writeOpenedFile(dir, QStringLiteral("photo.jpg"), QByteArray("\xff\xd8\xff"));
    const QString notes = writeOpenedFile(dir, QStringLiteral("notes.txt"), QByteArray("hi"));
    // The package is a directory here, and it has to exist: a path with nothing behind it ends up
    // among the unreadable ones, as missing.txt does.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Old.quillmark")));
    const QString package = dir.filePath(QStringLiteral("Old.quillmark"));
    // The text file is handed over as a file URL and comes out as a plain path, in the order
    // given. "--flag" is no file and appears in none of the three lists.
    const QMXOpenedFileKinds::OpenedArguments sorted
        = QMXOpenedFileKinds::sortArguments({ photo, QUrl::fromLocalFile(notes).toString(), package,
            dir.filePath(QStringLiteral("missing.txt")), QStringLiteral("--flag") });
    EXPECT_EQ(sorted.byKind, (QStringList { notes, package }));
    EXPECT_EQ(sorted.attachments, QList<QUrl> { QUrl::fromLocalFile(photo) });
    EXPECT_EQ(sorted.unreadable, QStringList { dir.filePath(QStringLiteral("missing.txt")) });
}

TEST(QMXOpenedFileKindsArguments, files_that_cannot_be_read_are_named_and_nothing_is_made_of_them)
{
    QTemporaryDir dir;
    const QString photo = writeOpenedFile(dir, QStringLiteral("photo.jpg"), QByteArray("\xff\xd8\xff"));
    const QString missingURL = QStringLiteral("file:///nonexistent/quillmark/x.txt");
    // A directory that is no package and a file URL naming another host both count as unreadable,
    // and each is reported exactly as it was handed over. The quillmark2 link is no file, so it is
    // dropped without being reported.
    const QMXOpenedFileKinds::OpenedArguments sorted = QMXOpenedFileKinds::sortArguments({ missingURL, dir.path(),
        QStringLiteral("file://otherhost/x.jpg"), photo, QStringLiteral("quillmark2://post") });
    EXPECT_EQ(sorted.unreadable, (QStringList { missingURL, dir.path(), QStringLiteral("file://otherhost/x.jpg") }));
    EXPECT_EQ(sorted.attachments, QList<QUrl> { QUrl::fromLocalFile(photo) });
    EXPECT_TRUE(sorted.byKind.isEmpty());

    // The message names a file by its last path component only: the URL ending in /x.txt appears
    // as “x.txt”, in curly quotes.
    const auto [one, information] = QMXOpenedFileKinds::unreadableFilesMessage({ missingURL });
    EXPECT_TRUE(one.contains(QStringLiteral("\u201cx.txt\u201d"))) << one.toStdString();
    EXPECT_FALSE(information.isEmpty());
    const auto [two, unused] = QMXOpenedFileKinds::unreadableFilesMessage({ missingURL, QStringLiteral("/a/b.md") });
    EXPECT_TRUE(two.contains(QStringLiteral("x.txt")) && two.contains(QStringLiteral("b.md"))) << two.toStdString();
}

} // namespace
