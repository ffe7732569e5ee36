// quillmark2 run as a program on a private container (QUILLMARK_HOME).

#include "CliRunner.h"

#include "QMXKit/Configuration/QuillmarkConfig.h"
#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/DataModel/tests/KitDataModelTestSupport.h"

#include "platform/testsupport/ProcessTimeZone.h"
#include "platform/foundation/Archives/PropertyList.h"
#include "platform/objectstore/model/VersionHash.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <sodium.h>
#include <sqlite3.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

namespace {

using clitest::CliRun;
using clitest::copyTree;
using clitest::freshContainer;
using clitest::kBuildApp;
using clitest::kLauncher;
using clitest::runCli;
using clitest::storeFilesBelow;

// Begins with a slash because it is appended straight to an application path, both to reach into a
// copied bundle and to build the expected "Loaded From:" line.
const QString kFrameworkInApp = QStringLiteral("/Contents/Frameworks/Shellwork.framework");

// A fresh copy of the build tree's application (signed like the original).
QString copiedApplication(const char* label)
{
    // The copy is checked with EXPECT, not ASSERT, because ASSERT returns without a value and so
    // only compiles in a function that returns void. If the copy fails, the path is still returned
    // and the caller goes on with a recorded failure.
    const QString app = freshContainer(label) + QStringLiteral("/Quillmark.app");
    EXPECT_TRUE(copyTree(kBuildApp, app));
    return app;
}

// Replaces the whole file: Truncate drops the old tail when the new bytes are shorter. Empty input
// also counts as success, since 0 bytes written equals size 0; the "emptied" store relies on that.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// An unreadable file and an empty one both come back as an empty array, so a caller that depends
// on the content has to check it, as is done with the size of the signing key.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The secret key must be crypto_sign_SECRETKEYBYTES long: libsodium reads that many bytes without
// being told the size. The length output is passed as null because the signature always fills
// crypto_sign_BYTES.
QByteArray detachedSignature(const QByteArray& content, const QByteArray& secretKey)
{
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
        reinterpret_cast<const unsigned char*>(content.constData()), size_t(content.size()),
        reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return signature;
}

// Has to equal the program's text letter for letter, blank line included. Some tests expect it at
// the end of standard error, and the unreadable store test expects it to be absent, where a text
// that had drifted would go unnoticed.
const QString kHint = QStringLiteral("\n\nUse help command for more information on how use use the quillmark CLI.");

} // namespace

// The help and the version excepted (Quillmark/tests/HelpAndVersionTest.cpp).
TEST(CliWithoutStore, every_invocation_fails_with_code_13_and_creates_no_store)
{
    // No words, a valid command, an unknown option and a command after option values all get the
    // same answer. With a store, `--bogus` is reported as an invalid argument instead, so the
    // missing store takes precedence over faults in the words.
    const QList<QList<QByteArray>> invocations = {
        {},
        { "help" },
        { "new", "Hello" },
        { "--bogus" },
        { "-t", "Work", "--", "new" },
    };
    for (const QList<QByteArray>& words : invocations) {
        SCOPED_TRACE(words.join(' ').toStdString());
        // A new container for each invocation, so a store made by one run could not be mistaken
        // for the work of another.
        const QString home = freshContainer("cli-no-store");
        const CliRun run = runCli(words, home);
        EXPECT_EQ(run.status, 64);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("\nError: Error Domain=QMErrorDomain Code=13 ")))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.endsWith(kHint)) << run.err.toStdString();
        EXPECT_EQ(run.out, QStringLiteral("\n"));
        EXPECT_EQ(storeFilesBelow(home), QStringList());
    }
}

// A store file that is there but cannot be read (emptied by a full disk,
// damaged, another file in its place) is never taken as a new store nor
// written over: every command ends with one line that says what happened
// and what to do, without the usage or the help hint.
TEST(CliWithUnreadableStore, every_command_says_so_in_one_line_and_leaves_the_file_as_it_is)
{
    // The damaged store passes for SQLite at first sight: the 15 characters of the header text
    // plus their terminating zero make 16 bytes, and 8176 filler bytes bring the file to 8192, the
    // size of the "not a database" case. A null reason means that its wording is not checked.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } stores[] = {
        { "emptied", QByteArray(), "(The store file is empty)" },
        { "not a database", QByteArray(8192, 'x'), "(The file is not an SQLite store)" },
        // A database header over damaged pages.
        { "damaged", QByteArray("SQLite format 3", 16) + QByteArray(8176, '\x5a'), nullptr },
    };
    for (const auto& store : stores) {
        SCOPED_TRACE(store.name);
        const QString home = freshContainer("cli-unreadable-store");
        // Must be the place where the program looks below its home. In another folder the file
        // would not be noticed, and the run would end with the Code=13 error for a missing store.
        const QString folder = home + QStringLiteral("/Group Containers/") + QMXGroupIdentifierQuillmarkV2
            + QStringLiteral("/Data/Documents");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/Quillmark.sqlite");
        ASSERT_TRUE(writeBytes(path, store.bytes));
        const QByteArray before = readBytes(path);
        // Both commands run on the same file one after the other, so the second also meets
        // whatever the first left behind.
        for (const QList<QByteArray>& words : QList<QList<QByteArray>> { { "new", "Hello" }, { "help" } }) {
            SCOPED_TRACE(words.join(' ').toStdString());
            const CliRun run = runCli(words, home);
            EXPECT_EQ(run.status, 64);
            const QString expectedStart = QStringLiteral("\nError: Quillmark could not read its store “") + path;
            EXPECT_TRUE(run.err.startsWith(expectedStart)) << run.err.toStdString();
            if (store.reason) {
                EXPECT_TRUE(run.err.contains(QString::fromUtf8(store.reason))) << run.err.toStdString();
            }
            EXPECT_TRUE(run.err.endsWith(QLatin1Char('\n')));
            // The message opens with a newline and closes with one, so a count of 2 means a single
            // line of text between them.
            EXPECT_EQ(run.err.count(QLatin1Char('\n')), 2) << "one line: " << run.err.toStdString();
            EXPECT_FALSE(run.err.contains(QStringLiteral("Usage"))) << run.err.toStdString();
            EXPECT_FALSE(run.err.contains(kHint)) << run.err.toStdString();
            EXPECT_EQ(readBytes(path), before) << "the store file was written over";
        }
    }
}

// The suite is set up once, before its first test, so the tests share one store file. A test that
// needs a different store changes a copy, as the one for a newer model does.
class CliWithStore : public ::testing::Test {
protected:
    // One store in this process's container, made here and closed again, as
    // the application would have left it.
    static void SetUpTestSuite()
    {
        // sodium_init returns 0 the first time, 1 when the library is already initialised and -1
        // on failure, so anything above -1 is good. It has to come before the key pair that a
        // later test generates.
        ASSERT_GT(sodium_init(), -1);
        kittest::skipKitDataModelBackgroundWork();
        // The command line creates no store of its own, as CliWithoutStore checks, so the store
        // has to be made here through the model.
        ASSERT_TRUE(QMXDataModel::prepDataModelWithCreateIfNeeded(true).ok());
        // The local pointer keeps the model alive while it is torn down and while the shared one
        // is cleared; this reference ends with the block.
        if (std::shared_ptr<QMDataModel> shared = QMDataModel::sharedDataModel()) {
            shared->tearDown(); // closes the store and leaves its file
            QMDataModel::setSharedDataModel({});
        }
        kittest::releaseKitDataModel();
    }
    // The container in which the set-up made the store. Passing it to runCli lets the started
    // program find that same file.
    static QString home() { return testsupport::testHome(); }
};

TEST_F(CliWithStore, statuses_and_the_split_of_standard_output_and_error)
{
    // Option values run on over the following words: `--tags Work new Hello` takes `new` and
    // `Hello` as tags too, which leaves no command, and `-z Mars/Nowhere new` reports both words
    // as its values. Command names are case-sensitive, so `New` is refused. A lone `-` and `-5`
    // count as arguments, not as text for the note.
    const struct {
        QList<QByteArray> words;
        int status;
        // A single newline in each case, successful or not: usage and errors go to standard error
        // here.
        const char* out; // exactly
        // Only the beginning is compared, so the rest of the usage and the list of available
        // commands can grow without a change here.
        const char* errStart; // the beginning of standard error
    } cases[] = {
        { {}, 0, "\n", "Usage: " QM_CLI_LAUNCHER " [options] command\n" },
        { { "help" }, 0, "\n", "Usage: " QM_CLI_LAUNCHER " [options] command\n" },
        { { "New", "Hello" }, 64, "\n",
            "\nError: Invalid command: You must provide a valid command, `New` was invalid. Available commands: " },
        { { "--bogus", "new" }, 64, "\n", "\nError: Invalid argument: --bogus\n\nUse help command" },
        { { "-", "new" }, 64, "\n", "\nError: Invalid argument: -\n\nUse help command" },
        { { "new", "-5" }, 64, "\n", "\nError: Invalid argument: -5\n\nUse help command" },
        { { "--tags", "Work", "new", "Hello" }, 64, "\n", "\nError: Missing command.\n\nUse help command" },
        { { "-z", "Mars/Nowhere", "new" }, 64, "\n",
            "\nError: Invalid value(s) for option -z, --time-zone: Mars/Nowhere, new\n\nUse help command" },
        { { "--journal", "No Such Journal", "new" }, 64, "\n",
            "\nError: Invalid value(s) for option -j, --journal: No Such Journal, new (no journal named 'No Such "
            "Journal')\n\nUse help command" },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.words.join(' ').toStdString());
        const CliRun run = runCli(entry.words, home());
        EXPECT_EQ(run.status, entry.status) << run.err.toStdString();
        EXPECT_EQ(run.out, QString::fromUtf8(entry.out));
        EXPECT_TRUE(run.err.startsWith(QString::fromUtf8(entry.errStart))) << run.err.toStdString();
    }
}

TEST_F(CliWithStore, a_date_the_clocks_skip_is_refused_with_the_reason)
{
    // Set before the program is started, since the message is expected to name this zone. New
    // York's clocks jump from 02:00 to 03:00 on 14 March 2027, so 02:30 does not occur that day.
    const testsupport::ScopedProcessTimeZone newYork("America/New_York");
    const CliRun run = runCli({ "-d", "2027-03-14 02:30", "new", "Hello" }, home());
    EXPECT_EQ(run.status, 64);
    // The date is a single argument, but `new` and `Hello` are listed with it because -d also
    // takes the words that follow. The reason in brackets names only the value that was refused.
    const QString said = QStringLiteral("\nError: Invalid value(s) for option -d, --date: 2027-03-14 02:30, new, Hello "
                                        "(2027-03-14 02:30 does not exist in time zone America/New_York: the clocks "
                                        "skip it)\n");
    EXPECT_TRUE(run.err.startsWith(said)) << run.err.toStdString();
}

TEST_F(CliWithStore, the_help_asked_for_goes_to_standard_output)
{
    // The option is tried before a command and bundled with another short option. Unlike the
    // `help` command, which puts the usage on standard error and a newline on standard output, it
    // leaves standard error empty.
    for (const QList<QByteArray>& words : QList<QList<QByteArray>> { { "-h", "new", "Hello" }, { "-sh" } }) {
        SCOPED_TRACE(words.join(' ').toStdString());
        const CliRun run = runCli(words, home());
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("Usage: " QM_CLI_LAUNCHER " [options] command\n")))
            << run.out.toStdString();
        EXPECT_EQ(run.err, QString());
    }
}

// A store that a later version of the model made: no model this version
// knows matches it, so the application refuses it too; the command line
// says a newer version made it instead of sending the person to upgrade it.
TEST_F(CliWithStore, a_store_of_a_newer_model_is_said_to_be_made_by_a_newer_version)
{
    // Used below both containers, so the copy lies where the program will look for it.
    const QString relative = QStringLiteral("/Group Containers/") + QMXGroupIdentifierQuillmarkV2
        + QStringLiteral("/Data/Documents/Quillmark.sqlite");
    const QString newer = freshContainer("cli-newer-store");
    // QFile::copy does not create missing folders, so the path has to exist first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(newer + relative).absolutePath()));
    // Only the main file is copied. That is enough because the set-up closed the store before any
    // test ran.
    ASSERT_TRUE(QFile::copy(home() + relative, newer + relative));
    const QString path = newer + relative;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        sqlite3_stmt* read = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT Z_PLIST FROM Z_METADATA", -1, &read, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
        // The constructor copies the bytes. That is needed because the blob belongs to the
        // statement and its pointer is no longer valid after sqlite3_finalize.
        const QByteArray plist(static_cast<const char*>(sqlite3_column_blob(read, 0)), sqlite3_column_bytes(read, 0));
        sqlite3_finalize(read);
        QMResult<QVariant> metadata = platform::PropertyList::read(plist);
        ASSERT_TRUE(metadata.ok());
        QVariantMap map = metadata->toMap();
        // An entity this version has never heard of.
        QVariantMap hashes = map.value(platform::NSStoreModelVersionHashesKey).toMap();
        // Without this check a missing key would yield an empty map, and the store would then be
        // refused for having lost its known entities rather than for having one too many.
        ASSERT_FALSE(hashes.isEmpty());
        // The known entities keep their hashes, so the added one is the only difference from the
        // store the fixture made.
        hashes.insert(QStringLiteral("FutureThing"), QByteArray(32, '\x7f'));
        // toMap returned a copy, so the changed hashes have to be put back into the metadata
        // before it is written.
        map.insert(platform::NSStoreModelVersionHashesKey, hashes);
        const QMResult<QByteArray> written = platform::PropertyList::write(map, platform::PropertyListFormat::Binary);
        ASSERT_TRUE(written.ok());
        sqlite3_stmt* update = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE Z_METADATA SET Z_PLIST = ?1", -1, &update, nullptr), SQLITE_OK);
        // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes, so the binding does not
        // depend on how long `written` lives.
        sqlite3_bind_blob(update, 1, written->constData(), int(written->size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(update), SQLITE_DONE);
        // Finalized before closing: sqlite3_close refuses with SQLITE_BUSY and keeps the
        // connection open while a statement remains.
        sqlite3_finalize(update);
        sqlite3_close(db);
    }
    // Read after the edit is finished and the connection closed, so a difference later on can only
    // come from the run.
    const QByteArray before = readBytes(path);
    const CliRun run = runCli({ "new", "Hello" }, newer);
    EXPECT_EQ(run.status, 64);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("\nError: Quillmark’s store “") + path
        + QStringLiteral("” was made by a newer version of Quillmark")))
        << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("upgrade"))) << run.err.toStdString();
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 2) << "one line: " << run.err.toStdString();
    EXPECT_EQ(readBytes(path), before) << "the store was left as it is";
}

TEST_F(CliWithStore, version_lines_go_to_standard_output_and_win_over_everything)
{
    const CliRun run = runCli({ "-v", "new", "Hello" }, home());
    EXPECT_EQ(run.status, 0);
    // Compared exactly, so the version number here has to change with the application's.
    // "Version:" is indented by four spaces because its 8 characters then end in the same column
    // as the 12 of "Loaded From:".
    EXPECT_EQ(run.out,
        QStringLiteral("    Version: 1.0.0.1000\nLoaded From: ") + kBuildApp + kFrameworkInApp
            + QStringLiteral("\n\n"));
    EXPECT_EQ(run.err, QString());
}

TEST_F(CliWithStore, output_that_cannot_be_written_is_said_on_standard_error_with_status_74)
{
    const struct {
        QList<QByteArray> words;
        int status;
        // The end is compared, not the beginning, because `help` first writes its usage to
        // standard error. All it sends to standard output is a newline, and losing that alone is
        // enough for status 74.
        const char* errEnd;
    } cases[] = {
        { { "-v" }, 74, "\nError: Could not write the output (No space left on device).\n" },
        { { "help" }, 74, "\nError: Could not write the output (No space left on device).\n" },
        // A run that failed already keeps its own status and message.
        { { "--bogus", "new" }, 64, "Use help command for more information on how use use the quillmark CLI." },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.words.join(' ').toStdString());
        // The last argument sends standard output to /dev/full, a Linux device on which writes
        // fail with "No space left on device".
        const CliRun run = runCli(entry.words, home(), {}, kLauncher, std::nullopt, false, "/dev/full");
        EXPECT_EQ(run.status, entry.status) << run.err.toStdString();
        EXPECT_TRUE(run.err.endsWith(QString::fromUtf8(entry.errEnd))) << run.err.toStdString();
    }
}

TEST_F(CliWithStore, verbose_logs_to_standard_error_then_reports_the_missing_command)
{
    // An option without a command is an error, whereas no words at all print the usage with status
    // 0.
    const CliRun run = runCli({ "--verbose" }, home());
    EXPECT_EQ(run.status, 64);
    // Searched for anywhere because other log lines may surround it; the error itself must come
    // last.
    EXPECT_TRUE(run.err.contains(QStringLiteral("User requested to set logging to verbose.")));
    EXPECT_TRUE(run.err.endsWith(QStringLiteral("\nError: Missing command.") + kHint)) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("\n"));
}

TEST_F(CliWithStore, an_argument_that_is_not_utf8_ends_the_run_with_the_usage)
{
    // Not left out: without it only the program name would be left, and the
    // usage would pass for success.
    const CliRun run = runCli({ "\xff\xfe" }, home());
    // The bytes 0xff and 0xfe occur nowhere in valid UTF-8, so the argument cannot be decoded. The
    // message then starts without the usual newline and "Error:".
    EXPECT_EQ(run.status, 64);
    EXPECT_EQ(run.out, QStringLiteral("\n"));
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("An argument is not valid UTF-8 text.\n\nUsage: ")))
        << run.err.toStdString();
}

TEST_F(CliWithStore, the_environment_path_comes_first)
{
    // A copy in another folder, so that the "Loaded From:" line shows which of the two
    // applications was chosen.
    const QString app = copiedApplication("cli-env-app");
    const CliRun run = runCli({ "-v" }, home(), app);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Loaded From: ") + app + kFrameworkInApp + QLatin1Char('\n')))
        << run.out.toStdString();
}

TEST_F(CliWithStore, a_framework_that_fails_its_check_is_passed_over_for_the_next_entry)
{
    // A second, unrelated key pair. Its signatures are well formed and match their content, so
    // only the key is wrong in the case that uses them.
    QByteArray otherSecret(crypto_sign_SECRETKEYBYTES, '\0');
    QByteArray otherPublic(crypto_sign_PUBLICKEYBYTES, '\0');
    crypto_sign_keypair(
        reinterpret_cast<unsigned char*>(otherPublic.data()), reinterpret_cast<unsigned char*>(otherSecret.data()));
    const QByteArray buildSecret = readBytes(QStringLiteral(QM_CLI_SIGNING_KEY));
    // readBytes gives an empty array when the key file is missing, and signing with that would
    // read past its end.
    ASSERT_EQ(buildSecret.size(), int(crypto_sign_SECRETKEYBYTES));

    const struct {
        const char* name;
        // Receives the framework folder of a fresh copy and spoils one aspect of it. A failed
        // ASSERT inside is recorded but leaves only this function; the program is still run
        // afterwards.
        std::function<void(const QString& framework)> change;
    } cases[] = {
        { "signed by another key",
            [&](const QString& framework) {
                // Both files are signed again over their unchanged content, so neither can fail
                // for a mismatch between file and signature.
                for (const char* file : { "/libShellwork.so", "/Info.plist" }) {
                    const QString path = framework + QString::fromLatin1(file);
                    ASSERT_TRUE(
                        writeBytes(path + QStringLiteral(".sig"), detachedSignature(readBytes(path), otherSecret)));
                }
            } },
        { "library changed after signing",
            [](const QString& framework) {
                QFile library(framework + QStringLiteral("/libShellwork.so"));
                // Appending leaves the existing bytes in place, so only the size and the hash of
                // the file change, not what comes before the new byte.
                ASSERT_TRUE(library.open(QIODevice::Append));
                library.write("x");
            } },
        { "library changed in the middle, same size",
            [](const QString& framework) {
                const QString path = framework + QStringLiteral("/libShellwork.so");
                QByteArray bytes = readBytes(path);
                // Keeps the changed position inside the file: at the smallest size allowed,
                // 131073, it is 65536 + 12345 = 77881.
                ASSERT_GT(bytes.size(), 1 << 17);
                // XOR with 0x40 flips one bit, so the byte is certain to differ from what it was,
                // whatever the build produced.
                bytes[bytes.size() / 2 + 12345] = char(bytes[bytes.size() / 2 + 12345] ^ 0x40);
                ASSERT_TRUE(writeBytes(path, bytes));
            } },
        { "library emptied",
            [](const QString& framework) {
                QFile library(framework + QStringLiteral("/libShellwork.so"));
                ASSERT_TRUE(library.resize(0));
            } },
        { "library signature missing",
            [](const QString& framework) {
                ASSERT_TRUE(QFile::remove(framework + QStringLiteral("/libShellwork.so.sig")));
            } },
        { "identifier outside the maker's",
            [&](const QString& framework) {
                const QString plist = framework + QStringLiteral("/Info.plist");
                QByteArray bytes = readBytes(plist);
                bytes.replace("com.fernwright.Shellwork", "org.example.Shellwork");
                ASSERT_TRUE(writeBytes(plist, bytes));
                // Signed with the build's own key, so that the signature matches the new content
                // and the identifier alone is left as the reason to refuse.
                ASSERT_TRUE(writeBytes(plist + QStringLiteral(".sig"), detachedSignature(bytes, buildSecret)));
            } },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Copied anew for each case; otherwise an earlier change would still be there and could
        // cause the refusal by itself.
        const QString app = copiedApplication("cli-bad-app");
        const QString framework = app + kFrameworkInApp;
        entry.change(framework);
        const CliRun run = runCli({ "-v" }, home(), app);
        EXPECT_EQ(run.status, 0);
        // Exact equality also shows that the next entry, the build's application, was accepted
        // without a message. That is why the status is 0.
        EXPECT_EQ(
            run.err, QStringLiteral("Could not validate code signature for (") + framework + QStringLiteral(").\n\n"));
        EXPECT_TRUE(run.out.contains(QStringLiteral("Loaded From: ") + kBuildApp + kFrameworkInApp))
            << run.out.toStdString();
    }
}

TEST(CliLauncher, the_installed_application_beside_the_program_is_found)
{
    // <root>/bin/quillmark2 with <root>/lib/quillmark/Quillmark.app beside it.
    const QString root = freshContainer("cli-install");
    // The program is placed in `bin` because the application is looked for relative to it, in
    // `lib/quillmark` under the same root.
    const QString program = root + QStringLiteral("/bin/quillmark2");
    ASSERT_TRUE(copyTree(kLauncher, program));
    const QString app = root + QStringLiteral("/lib/quillmark/Quillmark.app");
    ASSERT_TRUE(copyTree(kBuildApp, app));
    // The libraries beside it, as an installation has them.
    const QDir builtLibraries(QStringLiteral(QM_BUILD_DIR "/lib"));
    // QFile::link takes the existing file first and the new name second. A relative target would
    // be resolved from the link's own folder, so QM_BUILD_DIR has to be an absolute path.
    for (const QString& library : builtLibraries.entryList({ QStringLiteral("*.so") }, QDir::Files))
        ASSERT_TRUE(QFile::link(builtLibraries.filePath(library), root + QStringLiteral("/lib/") + library));

    // No store in this container: the framework answers, so it was loaded.
    const CliRun run = runCli({ "help" }, freshContainer("cli-install-home"), {}, program);
    EXPECT_EQ(run.status, 64);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("\nError: Error Domain=QMErrorDomain Code=13 ")))
        << run.err.toStdString();
}

TEST(CliLauncher, without_a_framework_it_lists_the_searched_folders_and_exits_72)
{
    const QString root = freshContainer("cli-lonely");
    const QString program = root + QStringLiteral("/bin/quillmark2");
    ASSERT_TRUE(copyTree(kLauncher, program));
    // The one folder searched in all cases below. The test therefore needs a machine with no
    // application installed there.
    const QString standard = QStringLiteral(QM_STANDARD_APP_PATH "/Contents/Frameworks");
    // The example names the folder that holds the application, so the 14 characters of
    // "/Quillmark.app" are cut from the end of the standard path.
    const QString tail
        = QStringLiteral("This is needed for CLI utility to run. You can set environmental\n"
                         "variable QUILLMARK_APP_PATH to the Quillmark installation folder to help utility find it.\n"
                         "(Example: export QUILLMARK_APP_PATH=\"")
        + QStringLiteral(QM_STANDARD_APP_PATH).chopped(QStringLiteral("/Quillmark.app").size())
        + QStringLiteral("\")\n");
    const QString missingApp = root + QStringLiteral("/Nowhere.app");

    const struct {
        const char* name;
        // A null string leaves the variable unset and an empty one sets it to nothing; both must
        // give the same list, with no entry made from an empty path.
        QString appPath; // null: unset
        // A given path is tried first as the folder holding the application and then as the
        // application itself, before the standard place. For `<root>/Nowhere.app` that makes
        // `<root>/Nowhere.app/Quillmark.app/Contents/Frameworks`, then
        // `<root>/Nowhere.app/Contents/Frameworks`.
        QString list;
    } cases[] = {
        { "unset", QString(), QStringLiteral("(\n    \"") + standard + QStringLiteral("\"\n)") },
        { "empty", QStringLiteral(""), QStringLiteral("(\n    \"") + standard + QStringLiteral("\"\n)") },
        { "a folder without the framework", missingApp,
            QStringLiteral("(\n    \"") + missingApp + QStringLiteral("/Quillmark.app/Contents/Frameworks\",\n    \"")
                + missingApp + QStringLiteral("/Contents/Frameworks\",\n    \"") + standard + QStringLiteral("\"\n)") },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const QString home = freshContainer("cli-lonely-home");
        const CliRun run = runCli({ "help" }, home, entry.appPath, program);
        EXPECT_EQ(run.status, 72);
        // Not even the newline that other failures print, since the run ends before any framework
        // is loaded.
        EXPECT_EQ(run.out, QString());
        EXPECT_EQ(run.err,
            QStringLiteral("\nCould not find needed 'Shellwork' in searchPaths (") + entry.list + QStringLiteral(")\n")
                + tail);
        EXPECT_EQ(storeFilesBelow(home), QStringList());
    }
}

TEST(CliLauncher, libraries_in_the_working_directory_are_never_loaded)
{
    // Files named like libraries the program needs, in the folder it is run
    // from: a run path with an empty entry would try them and fail to start.
    const QString folder = freshContainer("cli-working-directory");
    for (const char* name : { "libQt6Core.so.6", "libplatform_foundation.so", "libQMCoreFoundation.so",
             "libQMCoreServices.so", "libShellwork.so" }) {
        QFile planted(folder + QLatin1Char('/') + QString::fromLatin1(name));
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        // Plain text, so the loader would stop with an error if it opened one of these files
        // instead of skipping it unnoticed.
        planted.write("not a library");
    }
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    const CliRun run = runCli({ "help" }, freshContainer("cli-working-directory-home"));
    // The working directory belongs to the whole test process, so it is put back before the checks
    // and before other tests run.
    QDir::setCurrent(previous);
    // No store in that home: the framework answers, so everything loaded.
    EXPECT_EQ(run.status, 64);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("\nError: Error Domain=QMErrorDomain Code=13 ")))
        << run.err.toStdString();
}

namespace {

// The section names of a 64-bit little-endian ELF file, with their contents.
QMap<QString, QByteArray> elfSections(const QByteArray& file)
{
    // Stays empty when the file does not start as a 64-bit little-endian ELF file, which includes
    // the empty array readBytes gives for a missing file.
    QMap<QString, QByteArray> sections;
    // Puts a little-endian number together from its highest byte down: the bytes 34 12 read with
    // size 2 give 0x12, then 0x1234. An offset that is negative or too near the end gives 0
    // instead of reading outside the array.
    const auto read = [&file](qsizetype offset, int size) -> quint64 {
        if (offset < 0 || offset + size > file.size())
            return 0;
        quint64 value = 0;
        for (int byte = size - 1; byte >= 0; --byte)
            value = (value << 8) | quint8(file[offset + byte]);
        return value;
    };
    // The literal is split because E is a hexadecimal digit: written in one piece, the escape
    // would run on as \x7fE. The last two bytes stand for 64-bit and little-endian.
    if (!file.startsWith("\x7f"
                         "ELF\x02\x01"))
        return sections;
    const quint64 table = read(0x28, 8);
    const quint64 entrySize = read(0x3a, 2);
    const quint64 count = read(0x3c, 2);
    const quint64 namesIndex = read(0x3e, 2);
    // The section names lie in a section of their own, and its file offset is at 0x18 in its
    // header. With a table at 0x1000, 64-byte entries and index 2, it is read at 0x1000 + 0x80 +
    // 0x18 = 0x1098.
    const quint64 names = read(qsizetype(table + namesIndex * entrySize + 0x18), 8);
    for (quint64 index = 0; index < count; ++index) {
        const qsizetype header = qsizetype(table + index * entrySize);
        // A header holds only an offset into the name section, so the start of that section is
        // added to get a position in the file.
        const qsizetype nameAt = qsizetype(names + read(header, 4));
        if (nameAt >= file.size())
            continue;
        // The text ends at the zero byte after each name. Should that be missing, it ends at the
        // zero QByteArray keeps behind its data.
        const QString name = QString::fromLatin1(file.constData() + nameAt);
        // Offset and size come from the section header; mid() cuts off whatever would lie beyond
        // the end of the file. A repeated name replaces the earlier entry.
        sections.insert(name, file.mid(qsizetype(read(header + 0x18, 8)), qsizetype(read(header + 0x20, 8))));
    }
    return sections;
}

} // namespace

TEST(CliLauncher, the_framework_library_it_hashes_keeps_its_debug_information_in_a_file_beside_it)
{
    // The launcher hashes the whole library on every run: debug information
    // or the full symbol table in it would add to that work for bytes the
    // loader never maps.
    const QString framework = kBuildApp + kFrameworkInApp;
    const QMap<QString, QByteArray> sections = elfSections(readBytes(framework + QStringLiteral("/libShellwork.so")));
    // These two come first because the loop below only looks for what must be absent: with an
    // unreadable library the map would be empty and the loop would pass.
    ASSERT_TRUE(sections.contains(QStringLiteral(".text")));
    ASSERT_TRUE(sections.contains(QStringLiteral(".dynsym")));
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        EXPECT_FALSE(section.key().startsWith(QStringLiteral(".debug_"))) << section.key().toStdString();
        // Only the full table is ruled out. The loader needs `.dynsym` to resolve symbols, so that
        // one has to remain.
        EXPECT_NE(section.key().toStdString(), std::string(".symtab"));
    }
    ASSERT_TRUE(sections.contains(QStringLiteral(".gnu_debuglink")));
    const QByteArray link = sections.value(QStringLiteral(".gnu_debuglink"));
    // The section holds the file name, a zero byte, padding and a checksum: 21 characters and the
    // zero make 22, padded to 24, plus 4 for the checksum. Building the array from the bare
    // pointer stops at the zero and leaves just the name.
    EXPECT_EQ(QByteArray(link.constData()), QByteArray("libShellwork.so.debug"));
    // The linked file is the library's own symbols and debug information.
    EXPECT_TRUE(elfSections(readBytes(framework + QStringLiteral("/libShellwork.so.debug")))
                    .contains(QStringLiteral(".symtab")));
}
