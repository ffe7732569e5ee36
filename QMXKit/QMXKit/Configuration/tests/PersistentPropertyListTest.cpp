// The property-list dictionary: missing and unparsable files, unchanged values, announced writes
// and key removal.
#include "QMXKit/Configuration/PersistentPropertyList.h"

#include "platform/foundation/Files/AtomicFile.h"
#include "platform/foundation/Archives/PropertyList.h"
#include "platform/testsupport/SelfProcess.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <csignal>

namespace {

// Runs PersistentPropertyList against a real file in a scratch directory and compares three
// things: the file's contents, the values the list answers and the change notices it sends. The
// fixture picks the path without creating the file; tests call writeFile() before open() for the
// starting state, and again afterwards to act as another writer. The observer is attached once the
// list is open, so the recorded notices come from later calls. The last test starts this test
// program again as a helper that dies in the middle of a write, then checks the file it leaves
// behind.
struct RecordedNotice {
    QString key;
    PersistentPropertyList::ChangePhase phase;
    bool operator==(const RecordedNotice&) const = default;
};

class PersistentPropertyListTest : public ::testing::Test {
protected:
    // Only the directory is made here. The file stays absent until a test writes it, which the
    // missing-file test depends on.
    void SetUp() override { m_path = testsupport::makeScratchDirectory(QStringLiteral("plist")) + "/list.plist"; }

    // The observer captures the fixture, so a list must not outlive it; the tests hold theirs in
    // local variables. A failed open is reported here and answered with null.
    std::unique_ptr<PersistentPropertyList> open()
    {
        QMResult<std::unique_ptr<PersistentPropertyList>> list
            = PersistentPropertyList::createWithPropertyListURL(QUrl::fromLocalFile(m_path));
        EXPECT_TRUE(list.ok());
        if (!list)
            return nullptr;
        std::unique_ptr<PersistentPropertyList> result = std::move(*list);
        result->addChangeObserver([this](const QString& key, PersistentPropertyList::ChangePhase phase) {
            m_notices.push_back({ key, phase });
        });
        return result;
    }

    // ASSERT_TRUE leaves only this helper, not the calling test, and it needs a function that
    // returns void.
    void writeFile(const QVariantMap& contents, platform::PropertyListFormat format = platform::PropertyListFormat::XML)
    {
        ASSERT_TRUE(platform::PropertyList::writeFile(m_path, contents, format).ok());
    }

    QVariantMap fileContents() const
    {
        const QMResult<QVariantMap> read = platform::PropertyList::readDictionaryFile(m_path);
        // The marker entry makes an unreadable file differ from an empty one, so comparing with an
        // expected map fails instead of passing by accident.
        return read ? *read : QVariantMap { { "unreadable", true } };
    }

    // The pair in the order it must arrive: WillChange, then DidChange, for the same key.
    static std::vector<RecordedNotice> bothNotices(const QString& key)
    {
        return { { key, PersistentPropertyList::ChangePhase::WillChange },
            { key, PersistentPropertyList::ChangePhase::DidChange } };
    }

    QString m_path;
    std::vector<RecordedNotice> m_notices;
};

} // namespace

TEST_F(PersistentPropertyListTest, a_missing_file_reads_as_empty_and_is_not_created)
{
    auto list = open();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->properties().isEmpty());
    EXPECT_TRUE(list->dirtyProperties().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_path));
}

// Unlike a missing file, unreadable contents must not pass for an empty list, or the next write
// could replace them.
TEST_F(PersistentPropertyListTest, an_unparsable_file_fails_to_open)
{
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a property list");
    file.close();
    EXPECT_FALSE(PersistentPropertyList::createWithPropertyListURL(QUrl::fromLocalFile(m_path)).ok());
}

TEST_F(PersistentPropertyListTest, setting_the_current_value_writes_nothing_and_sends_no_notice)
{
    writeFile({ { "name", "A" } });
    auto list = open();
    QFile::remove(m_path); // a write would bring it back
    list->setValue(QStringLiteral("A"), QStringLiteral("name"));
    // Removing a key that is not there counts as no change too, so it must not write either.
    list->removeObjectForKey(QStringLiteral("absent"));
    EXPECT_FALSE(QFileInfo::exists(m_path));
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(PersistentPropertyListTest, a_change_is_announced_written_at_once_and_keeps_the_file_format)
{
    // Binary is chosen because writeFile() uses XML by default; a list that wrote XML whatever it
    // had read would fail the format check at the end.
    writeFile({ { "name", "A" } }, platform::PropertyListFormat::Binary);
    auto list = open();
    list->setValue(QStringLiteral("B"), QStringLiteral("name"));
    // Compares the whole record, so a second pair or a notice for another key would fail as well.
    EXPECT_EQ(m_notices, bothNotices("name"));
    EXPECT_EQ(fileContents().value("name"), QVariant(QStringLiteral("B")));
    EXPECT_EQ(list->properties().value("name"), QVariant(QStringLiteral("B")));
    // An empty set of pending changes shows that setValue() has already synchronised, with no
    // separate call needed.
    EXPECT_TRUE(list->dirtyProperties().isEmpty());
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(platform::PropertyList::formatOf(file.readAll()), platform::PropertyListFormat::Binary);
}

TEST_F(PersistentPropertyListTest, removing_a_key_writes_the_file_without_it)
{
    writeFile({ { "gone", 1 }, { "kept", 2 } });
    auto list = open();
    list->removeObjectForKey(QStringLiteral("gone"));
    // Comparing the complete map checks both that "gone" has left the file and that "kept"
    // survived the rewrite.
    EXPECT_EQ(fileContents(), (QVariantMap { { "kept", 2 } }));
    EXPECT_FALSE(list->properties().contains("gone"));
    EXPECT_FALSE(list->valueForKey("gone").isValid());
}

// The list holds old values when the file changes under it. Its one local change, "mine", wins
// over "theirs-version"; "theirs" was not touched here, so the file's "new" is taken; "dropped" is
// absent from the file and disappears.
TEST_F(PersistentPropertyListTest, synchronising_takes_other_writers_keys_and_keeps_its_own_changes)
{
    writeFile({ { "mine", "old" }, { "theirs", "old" }, { "dropped", 1 } });
    auto list = open();
    // Another process rewrites the file; then this list changes one key.
    writeFile({ { "mine", "theirs-version" }, { "theirs", "new" } });
    m_notices.clear();
    list->setValue(QStringLiteral("mine-version"), QStringLiteral("mine"));
    EXPECT_EQ(fileContents(), (QVariantMap { { "mine", "mine-version" }, { "theirs", "new" } }));
    EXPECT_EQ(list->valueForKey("theirs"), QVariant(QStringLiteral("new")));

    // The reload announced the other writer's change and the dropped key.
    auto has = [this](const QString& key) {
        const std::vector<RecordedNotice> both = bothNotices(key);
        // Looks for the two notices next to each other anywhere in the record, so the order in
        // which different keys are announced does not matter.
        return std::search(m_notices.begin(), m_notices.end(), both.begin(), both.end()) != m_notices.end();
    };
    EXPECT_TRUE(has("theirs"));
    EXPECT_TRUE(has("dropped"));
}

TEST_F(PersistentPropertyListTest, a_failed_synchronisation_keeps_the_change_pending)
{
    // Opened while the path is still free; the folder that blocks reading and writing is put there
    // afterwards.
    auto list = open();
    // A folder where the file should be: neither readable nor writable as a list.
    ASSERT_TRUE(QDir().mkpath(m_path));
    list->setValue(QStringLiteral("v"), QStringLiteral("k"));
    // The failed write must lose nothing: the value stays among the pending changes and is already
    // what reads answer.
    EXPECT_EQ(list->dirtyProperties().value("k"), QVariant(QStringLiteral("v")));
    EXPECT_EQ(list->valueForKey("k"), QVariant(QStringLiteral("v")));
    EXPECT_FALSE(list->synchronize());

    // With the obstacle gone, the same pending value is written by synchronize() without being set
    // again.
    ASSERT_TRUE(QDir(m_path).removeRecursively());
    EXPECT_TRUE(list->synchronize());
    EXPECT_EQ(fileContents().value("k"), QVariant(QStringLiteral("v")));
    EXPECT_TRUE(list->dirtyProperties().isEmpty());
}

TEST_F(PersistentPropertyListTest, typed_reads_answer_only_values_of_their_type)
{
    writeFile({ { "number", 7 }, { "flag", true }, { "text", "~/Journals/x" }, { "plain", "/abs/path" },
        { "dict", QVariantMap { { "a", 1 } } } });
    auto list = open();
    EXPECT_EQ(list->integerForKey("number"), 7);
    EXPECT_TRUE(list->boolForKey("flag"));
    // Text does not convert to a number or a flag: the reads answer 0 and false, the same as for
    // no value.
    EXPECT_EQ(list->integerForKey("text"), 0);
    EXPECT_FALSE(list->boolForKey("text"));
    EXPECT_EQ(list->URLForKey("number"), QUrl());
    // A leading "~" stands for the home folder, so "~/Journals/x" becomes the home path followed
    // by "/Journals/x"; an absolute path is taken as it is.
    EXPECT_EQ(list->URLForKey("text"), QUrl::fromLocalFile(QDir::homePath() + "/Journals/x"));
    EXPECT_EQ(list->URLForKey("plain"), QUrl::fromLocalFile("/abs/path"));
    EXPECT_EQ(list->dictionaryForKey("dict"), std::optional<QVariantMap>(QVariantMap { { "a", 1 } }));
    EXPECT_EQ(list->dictionaryForKey("number"), std::nullopt);

    list->setURL(QUrl::fromLocalFile("/some/where"), "url");
    // The URL is stored as a plain path string without a scheme, the form that the "plain" entry
    // above is read from.
    EXPECT_EQ(fileContents().value("url"), QVariant(QStringLiteral("/some/where")));
    list->setBool(true, "b");
    list->setInteger(12, "i");
    EXPECT_TRUE(list->boolForKey("b"));
    EXPECT_EQ(list->integerForKey("i"), 12);
}

// The helper process: changes a key of the list the test names and is
// killed while the new list is being put in place.
TEST(PersistentPropertyListKilledWriter, DISABLED_changeAKey)
{
    // The variable is set by the parent test. Without it the helper skips, even when disabled
    // tests are asked for.
    const QString path = qEnvironmentVariable("QM_KILLED_PLIST");
    if (path.isEmpty())
        GTEST_SKIP() << "only runs as a helper process";
    QMResult<std::unique_ptr<PersistentPropertyList>> list
        = PersistentPropertyList::createWithPropertyListURL(QUrl::fromLocalFile(path));
    ASSERT_TRUE(list.ok());
    // Installed after the list is open, so the hook can strike only in the write that setValue()
    // starts. SIGKILL cannot be caught, so no cleanup runs in the helper.
    platform::AtomicFile::setHooks({ [](const QString&) {
        ::raise(SIGKILL);
        // Not reached; the return gives the hook its result type.
        return 0;
    } });
    (*list)->setValue(QString(5000, QLatin1Char('n')), QStringLiteral("note"));
    ADD_FAILURE() << "the list was written without being killed";
}

TEST_F(PersistentPropertyListTest, a_writer_killed_while_writing_leaves_the_earlier_list_whole)
{
    QVariantMap earlier;
    // 200 values of 100 characters make a list of over 20000 characters, so a file cut short would
    // not compare equal.
    for (int i = 0; i < 200; ++i)
        earlier.insert(QStringLiteral("key%1").arg(i), QString(100, QLatin1Char('o')));
    writeFile(earlier, platform::PropertyListFormat::Binary);

    const testsupport::SelfRun child = testsupport::runSelf(
        QStringLiteral("PersistentPropertyListKilledWriter.DISABLED_changeAKey"), { { "QM_KILLED_PLIST", m_path } });
    ASSERT_TRUE(child.finished);
    // A helper that skipped or finished normally would prove nothing, so the test goes on only
    // after the exit code that marks a kill.
    ASSERT_EQ(child.exitCode, -1) << "the writer was to be killed:\n" << child.output.toStdString();
    EXPECT_EQ(fileContents(), earlier);

    // The next writer puts its list in place as usual.
    auto list = open();
    ASSERT_TRUE(list);
    list->setValue(QStringLiteral("after"), QStringLiteral("note"));
    EXPECT_EQ(fileContents().value("note"), QVariant(QStringLiteral("after")));
    // 200 earlier keys and "note" make 201: the new key was added and none was lost.
    EXPECT_EQ(fileContents().size(), earlier.size() + 1);
}
