// Key files a program kept in its own folder move into the shared container
// once, and no key is lost or overwritten on the way.

#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A short write counts as failure, not just a failed open. QFile does not create folders, so the
// parent must exist before the call, which is why the tests run mkpath first.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A missing file and an empty one both read as empty bytes, so the tests give each file some
// content to tell a lost key from a kept one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(CryptoKeyManagerMove, keys_move_once_and_a_differing_key_of_the_container_is_kept)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString from = root.filePath(QStringLiteral("program/SyncKeys"));
    const QString to = root.filePath(QStringLiteral("container/SyncKeys"));
    ASSERT_TRUE(QDir().mkpath(from));
    ASSERT_TRUE(QDir().mkpath(to));
    // Four situations are set up by name: a key in the source alone, the same bytes on both sides,
    // different bytes on both sides, and a key in the destination alone.
    ASSERT_TRUE(writeFile(QDir(from).filePath(QStringLiteral("only-here.qmkeystorage")), "A"));
    ASSERT_TRUE(writeFile(QDir(from).filePath(QStringLiteral("same.qmkeystorage")), "S"));
    ASSERT_TRUE(writeFile(QDir(to).filePath(QStringLiteral("same.qmkeystorage")), "S"));
    ASSERT_TRUE(writeFile(QDir(from).filePath(QStringLiteral("differs.qmkeystorage")), "old"));
    ASSERT_TRUE(writeFile(QDir(to).filePath(QStringLiteral("differs.qmkeystorage")), "new"));
    ASSERT_TRUE(writeFile(QDir(to).filePath(QStringLiteral("container-only.qmkeystorage")), "C"));

    CryptoKeyManager::moveKeyFiles(from, to);

    EXPECT_EQ(readFile(QDir(to).filePath(QStringLiteral("only-here.qmkeystorage"))), "A");
    EXPECT_EQ(readFile(QDir(to).filePath(QStringLiteral("same.qmkeystorage"))), "S");
    EXPECT_EQ(readFile(QDir(to).filePath(QStringLiteral("differs.qmkeystorage"))), "new");
    EXPECT_EQ(readFile(QDir(to).filePath(QStringLiteral("container-only.qmkeystorage"))), "C");
    // Only the differing key stays behind, untouched.
    EXPECT_EQ(QDir(from).entryList(QDir::Files), QStringList { QStringLiteral("differs.qmkeystorage") });
    EXPECT_EQ(readFile(QDir(from).filePath(QStringLiteral("differs.qmkeystorage"))), "old");

    // Once the differing key is dealt with, the old folder goes.
    ASSERT_TRUE(QFile::remove(QDir(from).filePath(QStringLiteral("differs.qmkeystorage"))));
    // The second run finds no files left in the source, and that is what lets the folder itself be
    // removed. In the first run the differing key kept it alive.
    CryptoKeyManager::moveKeyFiles(from, to);
    EXPECT_FALSE(QFileInfo::exists(from));
    // The four names are only-here, same, differs and container-only; a duplicate saved under a
    // new name would raise the count.
    EXPECT_EQ(QDir(to).entryList(QDir::Files).size(), 4);
}

TEST(CryptoKeyManagerMove, a_missing_folder_or_the_same_folder_changes_nothing)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString to = root.filePath(QStringLiteral("container/SyncKeys"));
    ASSERT_TRUE(QDir().mkpath(to));
    ASSERT_TRUE(writeFile(QDir(to).filePath(QStringLiteral("k.qmkeystorage")), "K"));
    CryptoKeyManager::moveKeyFiles(root.filePath(QStringLiteral("nowhere")), to);
    // With source and destination equal, each file matches itself. Treating that as a finished
    // move and removing the source would delete the sole copy of the key.
    CryptoKeyManager::moveKeyFiles(to, to);
    CryptoKeyManager::moveKeyFiles(QString(), to);
    EXPECT_EQ(readFile(QDir(to).filePath(QStringLiteral("k.qmkeystorage"))), "K");
    // The missing source must not be created as a side effect of looking for it.
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("nowhere"))));
}

TEST(CryptoKeyManagerMove, the_keys_of_a_program_follow_the_container_once_it_is_set)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString container = root.filePath(QStringLiteral("Group Containers/group"));
    CryptoKeyManager::setAppGroupContainer(container);
    // The container is a process-wide setting, so the path is captured while it is set and the
    // setting is cleared before the checks. The last check also needs it cleared, since it
    // compares the directory without a container.
    const QString directory = CryptoKeyManager::keyDirectoryURL();
    CryptoKeyManager::setAppGroupContainer(QString());
    EXPECT_EQ(directory, QDir(container).filePath(QStringLiteral("SyncKeys")));
    EXPECT_TRUE(CryptoKeyManager::perProgramKeyDirectory().endsWith(QStringLiteral("/SyncKeys")));
    EXPECT_NE(CryptoKeyManager::keyDirectoryURL(), directory);
}
