// Each program of the system ended again and again at random moments of its
// start, on a store whose opening has background work to do (photos still
// named the old way, none with a thumbnail, pictures for the window to
// draw): by a termination signal at a random moment, by its own quit once
// launched, or by its end after its command. No run may crash or leave a
// sanitizer's report, and the next start moves every photo to its digest
// name.

#include "HelperOfferAnswered.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/QMPhotoHashedStorage.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/services/DataModel/tests/QMTestStore.h"

#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/objectstore/store/StoreConstants.h"
#include "platform/testsupport/TestHome.h"
#include "platform/testsupport/WaitUntil.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <ostream>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

using namespace std::chrono_literals;

// Named: the test sources are built as one unit.
namespace programends {

constexpr int kPhotos = 24;
constexpr int kRunsPerProgram = 30;

struct StoredPhoto {
    QString oldPath; // named by its identifier, as before the move to digests
    QString digestPath;
};

struct Fixture {
    QString home;
    QString storeRelativePath;
    std::vector<StoredPhoto> photos; // relative to the home
};

QString storeBelow(const QString& home)
{
    QDirIterator found(home, { QStringLiteral("Quillmark.sqlite") }, QDir::Files, QDirIterator::Subdirectories);
    return found.hasNext() ? found.next() : QString();
}

// `slowThumbnails`: the opening's missing-thumbnail pass waits until the
// data model is torn down, as a long pass on a large library would, so the
// program always ends with it still to run.
QProcessEnvironment endsEnvironment(const QString& home, bool slowThumbnails = false)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUILLMARK_HOME"), home);
    environment.remove(QStringLiteral("QUILLMARK_APP_PATH"));
    environment.insert(QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"), QStringLiteral("1"));
    if (!environment.contains(QStringLiteral("DISPLAY")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (slowThumbnails)
        environment.insert(QString::fromLatin1(QMHoldThumbnailPassUntilTearDownVariable), QStringLiteral("1"));
    return environment;
}

struct Ended {
    bool ended = false;
    bool signalled = false;
    int signal = 0;
    int status = -1;
    bool terminated = false; // the test sent the termination signal
    QString err;
};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Starts the program and, after `endAfter` unless it has ended by then,
// sends it SIGTERM; then waits for its end. The exact signal that ended it
// tells a crash from the termination asked for.
Ended runProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
    std::optional<std::chrono::milliseconds> endAfter)
{
    const QString scratch = testsupport::makeScratchDirectory(QStringLiteral("program-run"));
    const QByteArray errPath = QFile::encodeName(QDir(scratch).filePath(QStringLiteral("stderr")));
    std::vector<QByteArray> argumentBytes { QFile::encodeName(program) };
    for (const QString& argument : arguments)
        argumentBytes.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& bytes : argumentBytes)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> environmentBytes;
    for (const QString& variable : environment.toStringList())
        environmentBytes.push_back(variable.toUtf8());
    std::vector<char*> envp;
    for (QByteArray& bytes : environmentBytes)
        envp.push_back(bytes.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Ended run;
    if (spawned != 0)
        return run;
    int waitStatus = 0;
    const auto ended = [&] { return ::waitpid(pid, &waitStatus, WNOHANG) == pid; };
    bool done = false;
    if (endAfter) {
        // The random moment is the test's input: the program may end first.
        done = testsupport::waitUntil(ended, *endAfter);
        if (!done) {
            ::kill(pid, SIGTERM);
            run.terminated = true;
        }
    }
    // A watchdog only: a run ends within seconds.
    if (!done)
        done = testsupport::waitUntil(ended, 120s);
    if (!done) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &waitStatus, 0);
    }
    run.ended = done;
    run.signalled = WIFSIGNALED(waitStatus);
    run.signal = run.signalled ? WTERMSIG(waitStatus) : 0;
    run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
    run.err = QString::fromUtf8(readAll(QFile::decodeName(errPath)));
    return run;
}

// What a run must not have left: the sanitizers' reports, or an end by any
// signal but the termination asked for.
std::optional<QString> faultOf(const Ended& run)
{
    if (!run.ended)
        return QStringLiteral("the program did not end");
    for (const char* report : { "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
             "AddressSanitizer:DEADLYSIGNAL", "SUMMARY: UndefinedBehaviorSanitizer", "WARNING: ThreadSanitizer" }) {
        if (run.err.contains(QString::fromLatin1(report)))
            return QStringLiteral("a sanitizer's report:\n") + run.err;
    }
    if (run.signalled && !(run.signal == SIGTERM && run.terminated))
        return QStringLiteral("ended by signal %1:\n").arg(run.signal) + run.err;
    if (!run.signalled && run.status != 0)
        return QStringLiteral("ended with status %1:\n").arg(run.status) + run.err;
    return std::nullopt;
}

bool copyHome(const QString& from, const QString& to)
{
    QProcess copy;
    copy.start(QStringLiteral("cp"), { QStringLiteral("-a"), from + QStringLiteral("/."), to });
    return copy.waitForFinished(60000) && copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0;
}

QByteArray photoBytes(int index)
{
    QImage image(480, 360, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(index * 360 / kPhotos, 180, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A home whose store the application made and which then, as one an older
// version left, holds photos named by their identifiers, without the mark
// of the move to digest names and without thumbnails.
const Fixture& fixture()
{
    static const Fixture made = [] {
        Fixture fixture;
        fixture.home = testsupport::makeScratchDirectory(QStringLiteral("ends-fixture"));
        EXPECT_TRUE(testsupport::presetHelperOfferAnswered(fixture.home));
        const Ended making
            = runProgram(QStringLiteral(QM_MAIN_APPLICATION), {}, endsEnvironment(fixture.home), std::nullopt);
        EXPECT_FALSE(faultOf(making).has_value()) << making.err.toStdString();
        const QString store = storeBelow(fixture.home);
        EXPECT_FALSE(store.isEmpty()) << "the application made no store";
        if (store.isEmpty())
            return fixture;
        fixture.storeRelativePath = QDir(fixture.home).relativeFilePath(store);
        QMTestStore opened(store);
        QMManagedObjectContext& context = opened.mainContext();
        std::vector<QMPhoto*> photos;
        for (int index = 0; index < kPhotos; ++index) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
            entry->setUuid(QStringLiteral("ENDSFIXTURE%1").arg(index));
            QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
            photo->setEntry(entry);
            EXPECT_TRUE(photo->importDataBytes(photoBytes(index)).ok());
            photos.push_back(photo);
        }
        QMTestStore::save(context);
        const QDir home(fixture.home);
        for (QMPhoto* photo : photos) {
            const QString digestPath = photo->dataURL().toLocalFile();
            const QString oldPath = photo->dataURLForFilename(photo->identifier()).toLocalFile();
            EXPECT_TRUE(QFile::rename(digestPath, oldPath)) << digestPath.toStdString();
            fixture.photos.push_back({ home.relativeFilePath(oldPath), home.relativeFilePath(digestPath) });
        }
        const std::shared_ptr<platform::PersistentStore> first = opened.coordinator().persistentStores().first();
        QVariantMap metadata = opened.coordinator().metadataForPersistentStore(first);
        metadata.insert(QMPhotosUseHashedStorageKey, false);
        EXPECT_TRUE(opened.coordinator().setMetadata(metadata, first).ok());
        // A placed widget opens the store in the widgets' host.
        platform::detail::DomainFile widgets(
            home.filePath(QStringLiteral("Preferences/com.fernwright.quillmark-mac.widgets.plist")));
        QMStatus written;
        widgets.apply({ { QStringLiteral("placedWidgets"),
                          QVariantList { QVariantMap { { QStringLiteral("identifier"), QStringLiteral("ends-streak") },
                              { QStringLiteral("kind"), QStringLiteral("com.fernwright.quillmark.widget.streak") },
                              { QStringLiteral("family"), QStringLiteral("systemMedium") }, { QStringLiteral("x"), 20 },
                              { QStringLiteral("y"), 20 } } } } },
            &written);
        EXPECT_TRUE(static_cast<bool>(written));
        return fixture;
    }();
    return made;
}

struct ProgramCase {
    const char* name;
    const char* path;
    QStringList arguments;
};

void PrintTo(const ProgramCase& program, std::ostream* out)
{
    *out << program.name;
}

std::mt19937& randomness()
{
    static std::mt19937 engine = [] {
        const unsigned seed = qEnvironmentVariableIsSet("QM_PROGRAM_ENDS_SEED")
            ? unsigned(qEnvironmentVariableIntValue("QM_PROGRAM_ENDS_SEED"))
            : std::random_device()();
        std::printf("program ends: seed %u (QM_PROGRAM_ENDS_SEED)\n", seed);
        return std::mt19937(seed);
    }();
    return engine;
}

class ProgramsEndingDuringStart : public ::testing::TestWithParam<ProgramCase> { };

} // namespace programends

using namespace programends;

TEST_P(ProgramsEndingDuringStart, ends_at_random_moments_of_the_start_leave_no_fault_and_the_next_start_finishes)
{
    const Fixture& made = fixture();
    ASSERT_FALSE(made.storeRelativePath.isEmpty());
    ASSERT_EQ(made.photos.size(), size_t(kPhotos));
    const ProgramCase& program = GetParam();
    const QString path = QString::fromLocal8Bit(program.path);

    // How long an undisturbed start takes tells the span the ends fall in.
    const QString measured = testsupport::makeScratchDirectory(QStringLiteral("ends-measured"));
    ASSERT_TRUE(copyHome(made.home, measured));
    const auto started = std::chrono::steady_clock::now();
    const Ended undisturbed = runProgram(path, program.arguments, endsEnvironment(measured, true), std::nullopt);
    const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    const std::optional<QString> undisturbedFault = faultOf(undisturbed);
    ASSERT_FALSE(undisturbedFault.has_value()) << "an undisturbed start: " << undisturbedFault->toStdString();

    QString lastHome;
    for (int run = 0; run < kRunsPerProgram; ++run) {
        lastHome = testsupport::makeScratchDirectory(QStringLiteral("ends-run"));
        ASSERT_TRUE(copyHome(made.home, lastHome));
        // Every other run ends by its own quit, the others at a random
        // moment of the start.
        std::optional<std::chrono::milliseconds> endAfter;
        if (run % 2 == 1)
            endAfter = std::chrono::milliseconds(
                std::uniform_int_distribution<qint64>(0, qMax<qint64>(span.count(), 1))(randomness()));
        SCOPED_TRACE(std::string(program.name) + " run " + std::to_string(run)
            + (endAfter ? " ended after " + std::to_string(endAfter->count()) + " ms" : " ending by itself"));
        const Ended ended = runProgram(path, program.arguments, endsEnvironment(lastHome, true), endAfter);
        const std::optional<QString> fault = faultOf(ended);
        ASSERT_FALSE(fault.has_value()) << fault->toStdString();
    }

    // The next start of the application moves every photo to its digest
    // name before its launch ends, and marks the store.
    const Ended next = runProgram(QStringLiteral(QM_MAIN_APPLICATION), {}, endsEnvironment(lastHome), std::nullopt);
    const std::optional<QString> nextFault = faultOf(next);
    ASSERT_FALSE(nextFault.has_value()) << "the next start: " << nextFault->toStdString();
    const QDir home(lastHome);
    for (const StoredPhoto& photo : made.photos) {
        EXPECT_TRUE(QFileInfo::exists(home.filePath(photo.digestPath))) << photo.digestPath.toStdString();
        EXPECT_FALSE(QFileInfo::exists(home.filePath(photo.oldPath))) << photo.oldPath.toStdString();
    }
    const std::optional<QVariantMap> metadata = [&]() -> std::optional<QVariantMap> {
        QMResult<QVariantMap> read = platform::PersistentStoreCoordinator::metadataForPersistentStoreOfType(
            platform::SQLiteStoreType, home.filePath(made.storeRelativePath));
        return read ? std::optional<QVariantMap>(*read) : std::nullopt;
    }();
    ASSERT_TRUE(metadata.has_value());
    EXPECT_TRUE(metadata->value(QMPhotosUseHashedStorageKey).toBool());
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, ProgramsEndingDuringStart,
    ::testing::Values(ProgramCase { "Quillmark", QM_MAIN_APPLICATION, {} },
        ProgramCase { "Quillmark_Share_Extension", QM_SHARE_EXTENSION_PROGRAM,
            { QStringLiteral("--title"), QStringLiteral("Shared page"), QStringLiteral("https://example.org/") } },
        ProgramCase { "quillmark2", QM_CLI_LAUNCHER,
            { QStringLiteral("new"), QStringLiteral("--no-stdin"), QStringLiteral("Written as the start ends") } },
        ProgramCase { "QuillmarkAgent", QM_AGENT_PROGRAM, {} },
        ProgramCase { "QMWidgetsExtension", QM_WIDGETS_EXTENSION_PROGRAM, {} }),
    [](const ::testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });
