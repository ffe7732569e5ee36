// Directory listings and their filters and errors, tombstones following the sync opt-out, and the
// installed application hook.
#include "core/model/Model/QMAppPlatform.h"
#include "core/model/Model/QMDirectoryListing.h"
#include "core/model/Model/QMModelSettings.h"
#include "core/model/Model/RevisionError.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>

#include <unistd.h>

namespace {

// Exercises directory listings on a scratch directory that the fixture fills before each test,
// then three process-wide or value types without it. The listing tests share one set of entries,
// so a name added in SetUp also has to be added to the expected sets that it matches. The
// preference and application tests change state shared by the whole process, and each puts it back
// before it ends.
void createEmptyFile(const QString& path)
{
    QFile file(path);
    // On failure ASSERT_TRUE does a plain return, so this helper has to return void.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Drops the listing order, which the tests do not prescribe. A set also hides duplicates, so a
// test that cares about them compares sizes as well.
QSet<QString> names(const QList<QUrl>& urls)
{
    QSet<QString> result;
    for (const QUrl& url : urls)
        result.insert(url.fileName());
    return result;
}

QSet<QString> toSet(const QStringList& list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

class QMDirectoryListingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = testsupport::makeScratchDirectory(QStringLiteral("listing"));
        const QDir dir(m_dir);
        // The names cover the edge cases: Log-3.txt differs from log- in case, .log-hidden and
        // .profile begin with a dot, archive.tar.gz has two extensions and README has none.
        for (const char* name : { "log-1.txt", "log-2.txt", "other.txt", "Log-3.txt", ".log-hidden", "a.json",
                 "archive.tar.gz", "README", ".profile" })
            createEmptyFile(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(dir.mkdir(QStringLiteral("media")));
        // A directory named like a text file: the prefix and suffix filters keep it, while the
        // file name listing must leave it out.
        ASSERT_TRUE(dir.mkdir(QStringLiteral("log-dir.txt")));
        // A link to a directory, which counts as an entry but not as a file. The encoded names are
        // temporaries that live until the whole call ends, so their constData() pointers stay
        // valid for symlink().
        ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath(QStringLiteral("media"))).constData(),
                      QFile::encodeName(dir.filePath(QStringLiteral("link-to-media"))).constData()),
            0);
    }

    QUrl url() const { return QUrl::fromLocalFile(m_dir); }

    QString m_dir;
};

} // namespace

TEST_F(QMDirectoryListingTest, prefix_and_suffix_filters_compare_whole_names_case_sensitively)
{
    const struct {
        const char* name;
        bool prefix;
        const char* pattern;
        QSet<QString> expected;
    } cases[] = {
        { "prefix log-", true, "log-", { "log-1.txt", "log-2.txt", "log-dir.txt" } },
        { "prefix hidden", true, ".log", { ".log-hidden" } },
        { "suffix .txt", false, ".txt", { "log-1.txt", "log-2.txt", "other.txt", "Log-3.txt", "log-dir.txt" } },
        { "suffix .TXT", false, ".TXT", {} },
        { "suffix .gz", false, ".gz", { "archive.tar.gz" } },
        { "prefix none", true, "zzz", {} },
    };
    for (const auto& c : cases) {
        const QString pattern = QString::fromLatin1(c.pattern);
        // One table drives both filters; the prefix flag picks the function. With "log-" the
        // result holds log-dir.txt but not Log-3.txt, and ".TXT" matches nothing although five
        // names end in ".txt".
        const QMResult<QList<QUrl>> urls = c.prefix ? contentsOfDirectoryAtURLWithFilenamePrefix(url(), pattern)
                                                    : contentsOfDirectoryAtURLWithFilenameSuffix(url(), pattern);
        ASSERT_TRUE(urls.ok()) << c.name;
        EXPECT_EQ(names(*urls), c.expected) << c.name;
        // Results must be full URLs directly inside the listed directory, not bare names. For the
        // cases that expect nothing this loop has no work.
        for (const QUrl& u : *urls)
            EXPECT_EQ(QFileInfo(u.toLocalFile()).absolutePath(), QFileInfo(m_dir).absoluteFilePath()) << c.name;
    }
}

TEST_F(QMDirectoryListingTest, empty_pattern_keeps_every_entry_hidden_ones_included)
{
    const QSet<QString> all { "log-1.txt", "log-2.txt", "other.txt", "Log-3.txt", ".log-hidden", "a.json",
        "archive.tar.gz", "README", ".profile", "media", "log-dir.txt", "link-to-media" };
    // A null QString acts as the empty pattern, with which every name both starts and ends.
    const auto byPrefix = contentsOfDirectoryAtURLWithFilenamePrefix(url(), QString());
    const auto bySuffix = contentsOfDirectoryAtURLWithFilenameSuffix(url(), QString());
    ASSERT_TRUE(byPrefix.ok() && bySuffix.ok());
    EXPECT_EQ(names(*byPrefix), all);
    // The set comparison above would miss an entry listed twice; the count does not.
    EXPECT_EQ(byPrefix->size(), all.size());
    EXPECT_EQ(*byPrefix, *bySuffix); // same listing order
}

TEST_F(QMDirectoryListingTest, file_names_skip_directories_and_strip_one_extension)
{
    const QMResult<QStringList> files = filenamesInDirectoryAtURL(url());
    ASSERT_TRUE(files.ok());
    // Of the twelve entries nine remain: media, log-dir.txt and the link to media are gone, while
    // hidden files stay.
    EXPECT_EQ(toSet(*files),
        (QSet<QString> { "log-1.txt", "log-2.txt", "other.txt", "Log-3.txt", ".log-hidden", "a.json", "archive.tar.gz",
            "README", ".profile" }));
    const QMResult<QStringList> stems = filenamesWithoutExtensions(url());
    ASSERT_TRUE(stems.ok());
    ASSERT_EQ(stems->size(), files->size());
    // Just the last extension goes, so archive.tar.gz becomes archive.tar. A leading dot does not
    // start an extension, so .log-hidden and .profile keep their names, as does README.
    EXPECT_EQ(toSet(*stems),
        (QSet<QString> {
            "log-1", "log-2", "other", "Log-3", ".log-hidden", "a", "archive.tar", "README", ".profile" }));
    // Same order as the file names.
    EXPECT_EQ(stems->indexOf(QStringLiteral("a")), files->indexOf(QStringLiteral("a.json")));
}

TEST_F(QMDirectoryListingTest, unlistable_directories_give_the_listing_error)
{
    const QString missing = QDir(m_dir).filePath(QStringLiteral("missing"));
    const QString file = QDir(m_dir).filePath(QStringLiteral("a.json"));
    // A path that does not exist and a path that is not a directory are told apart by code: the
    // second exists, so it gets the general read error.
    const struct {
        const char* name;
        QString path;
        QMCocoaErrorCode code;
    } cases[] = {
        { "missing", missing, QMFileReadNoSuchFileError },
        { "a file", file, QMFileReadUnknownError },
    };
    for (const auto& c : cases) {
        const QUrl target = QUrl::fromLocalFile(c.path);
        const auto prefix = contentsOfDirectoryAtURLWithFilenamePrefix(target, QString());
        const auto suffix = contentsOfDirectoryAtURLWithFilenameSuffix(target, QString());
        const auto files = filenamesInDirectoryAtURL(target);
        const auto stems = filenamesWithoutExtensions(target);
        ASSERT_FALSE(prefix.ok() || suffix.ok() || files.ok() || stems.ok()) << c.name;
        // All four functions must report a failure alike: same Cocoa code, the path as the caller
        // gave it, and the POSIX error underneath.
        for (const QMError& error : { prefix.error(), suffix.error(), files.error(), stems.error() }) {
            EXPECT_TRUE(error.is(QMCocoaErrorDomain, c.code)) << c.name << error.description().toStdString();
            EXPECT_EQ(error.userInfo().value(QMFilePathErrorKey).toString(), c.path) << c.name;
            ASSERT_TRUE(error.underlyingError().has_value());
            EXPECT_EQ(error.underlyingError()->domain(), QMPOSIXErrorDomain);
        }
    }
    // Root may list a directory whatever its permission bits say, so this case would not fail for
    // that user and is skipped.
    if (::geteuid() != 0) {
        const QString locked = QDir(m_dir).filePath(QStringLiteral("locked"));
        ASSERT_TRUE(QDir().mkdir(locked));
        QFile::setPermissions(locked, QFileDevice::Permissions());
        const auto result = filenamesInDirectoryAtURL(QUrl::fromLocalFile(locked));
        // Permissions come back before the assertions, because a failing ASSERT leaves the test at
        // once and would leave behind a directory that cannot be listed.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().is(QMCocoaErrorDomain, QMFileReadUnknownError));
    }
}

TEST(QMModelSettings, tombstones_follow_the_sync_opt_out_on_every_call)
{
    // The shared preferences belong to the process, so an instance that already exists is used as
    // it is and one is created just when there is none.
    if (!QMPrefs::sharedPrefs()) {
        auto prefs = QMPrefs::createWithSuiteName<QMPrefs>(
            QStringLiteral("com.quillmark.tests.modelsettings"), QStringLiteral("QM"));
        ASSERT_TRUE(prefs.ok());
        QMPrefs::setSharedPrefs(*prefs);
    }
    QMPrefs& prefs = *QMPrefs::sharedPrefs();
    // The stored choice is put back at the end. The checks in between are EXPECTs, which carry on
    // after a failure, so the restoring line is still reached.
    const bool saved = prefs.userHasOptedOutOfSync();
    prefs.setUserHasOptedOutOfSync(true);
    EXPECT_FALSE(QMModelSettings::modelsShouldCreateTombstones());
    // Flipping the value between two calls shows that the answer is worked out afresh and not
    // remembered from the first call.
    prefs.setUserHasOptedOutOfSync(false);
    EXPECT_TRUE(QMModelSettings::modelsShouldCreateTombstones());
    prefs.setUserHasOptedOutOfSync(saved);
}

namespace {

// Fixed answers that make the interface instantiable; the test below looks at identity and
// lifetime, not at what the methods return.
struct AppPlatformTestSupport : QMAppPlatformSupport {
    bool canOpenURL(const QUrl&) const override { return false; }
    void openURL(const QUrl&) override { }
    QObject* sharedApplication() const override { return nullptr; }
    bool isActive() const override { return false; }
    bool isBackgrounded() const override { return false; }
    bool isUserInterfaceRTL() const override { return false; }
    QString appStateDescription() const override { return {}; }
};

} // namespace

TEST(QMAppPlatform, holds_the_installed_support_until_replaced_or_removed)
{
    EXPECT_EQ(QMAppPlatform::shared(), nullptr) << "nothing is installed in a process without an application";
    auto first = std::make_shared<AppPlatformTestSupport>();
    // A weak pointer watches the object without keeping it alive, so expired() tells whether the
    // slot still owns it.
    const std::weak_ptr<QMAppPlatformSupport> firstWeak = first;
    QMAppPlatform::setShared(first);
    // With the test's own reference gone, the slot is the one owner left.
    first.reset();
    ASSERT_FALSE(firstWeak.expired()) << "the installed support is kept alive";
    EXPECT_EQ(QMAppPlatform::shared(), firstWeak.lock());

    // A caller's reference outlives the replacement; the slot then lets go.
    std::shared_ptr<QMAppPlatformSupport> held = QMAppPlatform::shared();
    auto second = std::make_shared<AppPlatformTestSupport>();
    QMAppPlatform::setShared(second);
    EXPECT_EQ(QMAppPlatform::shared(), second);
    ASSERT_FALSE(firstWeak.expired());
    // A count of one proves that the slot dropped the first object when the second was installed;
    // resetting held then destroys it.
    EXPECT_EQ(held.use_count(), 1);
    held.reset();
    EXPECT_TRUE(firstWeak.expired());

    const std::weak_ptr<QMAppPlatformSupport> secondWeak = second;
    second.reset();
    // Leaves the slot empty again, which is also the state that the first check of this test
    // relies on if it is run repeatedly in one process.
    QMAppPlatform::setShared(nullptr);
    EXPECT_EQ(QMAppPlatform::shared(), nullptr);
    EXPECT_TRUE(secondWeak.expired()) << "removing the support releases it";
}

TEST(RevisionError, network_keeps_its_message_and_no_revisions_is_localised)
{
    // The percent signs, the %@ and the quotes would show any pass through a formatting step,
    // since the message must come out unchanged.
    const QString message = QStringLiteral("Request failed: %@ 100% \"offline\"");
    const RevisionError network = RevisionError::network(message);
    EXPECT_EQ(network.errorDescription(), message);
    EXPECT_EQ(network.localizedDescription(), message);
    EXPECT_EQ(network.toError().domain(), RevisionErrorDomain);
    EXPECT_EQ(network.toError().code(), 0);
    EXPECT_EQ(network.toError().localizedDescription(), message);

    const RevisionError none = RevisionError::noRevisions();
    EXPECT_EQ(none.errorDescription(), QStringLiteral("No Revisions Found"));
    EXPECT_EQ(none.localizedDescription(), none.errorDescription());
    EXPECT_EQ(none.toError().code(), 1);
    // Both errors describe themselves with the same text, yet they differ: equality compares the
    // kind and the stored message, and noRevisions stores an empty one.
    EXPECT_NE(none, RevisionError::network(QStringLiteral("No Revisions Found")));
}
