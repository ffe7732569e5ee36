// The cloud database: saved records by name and type, field kinds, change tags, missing records,
// damaged files and refused records or containers.
#include "platform/cloudkit/CloudDatabase.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Files/AtomicFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <future>
#include <limits>

#include <sys/stat.h>

namespace {

using platform::CloudDatabase;
using platform::CloudRecord;

CloudRecord keyRecord(const QString& name, const QByteArray& bytes)
{
    CloudRecord record;
    record.recordType = QStringLiteral("UserMasterKey");
    record.recordName = name;
    record.fields.insert(QStringLiteral("encryptedMasterKey"), bytes);
    return record;
}

class CloudDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_database = platform::CloudContainer::withIdentifier(QStringLiteral("test.container")).privateDatabase();
        QFile::remove(m_database.storePath());
    }
    void TearDown() override { QFile::remove(m_database.storePath()); }

    CloudDatabase m_database { QString() };
};

TEST_F(CloudDatabaseTest, saved_records_come_back_by_name_and_type_from_a_private_file)
{
    CloudRecord record = keyRecord(QStringLiteral("Master Key - 1"), QByteArray("\x00\x01\xff", 3));
    record.fields.insert(QStringLiteral("text"), QStringLiteral("ä"));
    record.fields.insert(QStringLiteral("number"), qint64(1) << 40);
    record.fields.insert(QStringLiteral("flag"), true);
    record.fields.insert(QStringLiteral("ratio"), -2.5);
    CloudRecord other = keyRecord(QStringLiteral("Other"), "x");
    other.recordType = QStringLiteral("Something");
    const platform::CloudModifyOutcome outcome = m_database.modify({ record, other }, {});
    ASSERT_FALSE(outcome.error) << outcome.error->description().toStdString();
    ASSERT_EQ(outcome.savedRecords.size(), 2u);
    EXPECT_FALSE(outcome.savedRecords[0].changeTag.isEmpty());

    const QMResult<CloudRecord> fetched = m_database.fetch(QStringLiteral("Master Key - 1"));
    ASSERT_TRUE(fetched.ok());
    EXPECT_EQ(fetched->recordType, QStringLiteral("UserMasterKey"));
    EXPECT_EQ(fetched->fields, record.fields);
    EXPECT_EQ(fetched->changeTag, outcome.savedRecords[0].changeTag);

    const QMResult<std::vector<CloudRecord>> keys = m_database.query(QStringLiteral("UserMasterKey"));
    ASSERT_TRUE(keys.ok());
    ASSERT_EQ(keys->size(), 1u);
    EXPECT_EQ(keys->front().recordName, QStringLiteral("Master Key - 1"));

    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(m_database.storePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(m_database.storePath().endsWith(QStringLiteral("/CloudKit/test.container/private.json")));
}

// A file as an earlier version wrote it (whole doubles without a fraction,
// keys in any order) reads with every field kind.
TEST_F(CloudDatabaseTest, a_file_written_before_reads_with_every_field_kind)
{
    QDir().mkpath(QFileInfo(m_database.storePath()).absolutePath());
    const QByteArray stored = R"({"records":[{"fields":{"b":{"bool":true},"d":{"double":3},"f":{"double":0.25},)"
                              R"("i":{"int":"-9223372036854775808"},"k":{"bytes":"AAH/"},"s":{"string":"café"}},)"
                              R"("name":"R","tag":"t1","type":"T","zone":"_defaultZone"}]})";
    ASSERT_TRUE(platform::AtomicFile::write(m_database.storePath(), stored, 0600).ok());
    const QMResult<CloudRecord> fetched = m_database.fetch(QStringLiteral("R"));
    ASSERT_TRUE(fetched.ok()) << fetched.error().description().toStdString();
    EXPECT_EQ(fetched->recordType, QStringLiteral("T"));
    EXPECT_EQ(fetched->changeTag, QStringLiteral("t1"));
    const QVariantMap expected {
        { QStringLiteral("b"), true },
        { QStringLiteral("d"), 3.0 },
        { QStringLiteral("f"), 0.25 },
        { QStringLiteral("i"), std::numeric_limits<qint64>::min() },
        { QStringLiteral("k"), QByteArray("\x00\x01\xff", 3) },
        { QStringLiteral("s"), QStringLiteral("caf\u00e9") },
    };
    EXPECT_EQ(fetched->fields, expected);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(fetched->fields.value(it.key()).typeId(), it.value().typeId()) << it.key().toStdString();
}

TEST_F(CloudDatabaseTest, a_save_over_a_changed_record_fails_unless_it_carries_the_stored_tag)
{
    ASSERT_FALSE(m_database.modify({ keyRecord(QStringLiteral("A"), "1") }, {}).error);

    const platform::CloudModifyOutcome again = m_database.modify({ keyRecord(QStringLiteral("A"), "2") }, {});
    ASSERT_TRUE(again.error);
    EXPECT_TRUE(again.error->is(platform::CloudErrorDomain, platform::CloudErrorPartialFailure));
    ASSERT_EQ(again.perRecordErrors.size(), 1u);
    EXPECT_TRUE(
        again.perRecordErrors[0].second.is(platform::CloudErrorDomain, platform::CloudErrorServerRecordChanged));
    EXPECT_EQ(m_database.fetch(QStringLiteral("A"))->fields.value(QStringLiteral("encryptedMasterKey")),
        QVariant(QByteArray("1")));

    CloudRecord fetched = m_database.fetch(QStringLiteral("A")).value();
    fetched.fields.insert(QStringLiteral("encryptedMasterKey"), QByteArray("3"));
    EXPECT_FALSE(m_database.modify({ fetched }, {}).error);
    EXPECT_FALSE(
        m_database.modify({ keyRecord(QStringLiteral("A"), "4") }, {}, platform::CloudSavePolicy::AllKeys).error);
    EXPECT_EQ(m_database.fetch(QStringLiteral("A"))->fields.value(QStringLiteral("encryptedMasterKey")),
        QVariant(QByteArray("4")));
}

TEST_F(CloudDatabaseTest, missing_records_are_unknown_items_and_deletes_apply_alone)
{
    ASSERT_FALSE(m_database.modify({ keyRecord(QStringLiteral("A"), "1") }, {}).error);
    const QMResult<CloudRecord> missing = m_database.fetch(QStringLiteral("B"));
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().is(platform::CloudErrorDomain, platform::CloudErrorUnknownItem));

    const platform::CloudModifyOutcome outcome = m_database.modify({}, { QStringLiteral("B"), QStringLiteral("A") });
    ASSERT_TRUE(outcome.error);
    ASSERT_EQ(outcome.perRecordErrors.size(), 1u);
    EXPECT_EQ(outcome.perRecordErrors[0].first, QStringLiteral("B"));
    EXPECT_TRUE(outcome.perRecordErrors[0].second.is(platform::CloudErrorDomain, platform::CloudErrorUnknownItem));
    EXPECT_EQ(outcome.deletedRecordNames, QStringList { QStringLiteral("A") });
    EXPECT_FALSE(m_database.fetch(QStringLiteral("A")).ok());
}

TEST_F(CloudDatabaseTest, a_damaged_database_fails_every_operation_and_is_never_overwritten)
{
    ASSERT_FALSE(m_database.modify({ keyRecord(QStringLiteral("A"), "1") }, {}).error);
    ASSERT_TRUE(platform::AtomicFile::write(m_database.storePath(), "{not json", 0600).ok());

    EXPECT_TRUE(
        m_database.fetch(QStringLiteral("A")).error().is(platform::CloudErrorDomain, platform::CloudErrorInternal));
    const platform::CloudModifyOutcome outcome = m_database.modify({ keyRecord(QStringLiteral("B"), "2") }, {});
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(outcome.error->is(platform::CloudErrorDomain, platform::CloudErrorInternal));
    EXPECT_EQ(platform::AtomicFile::read(m_database.storePath()).value(), QByteArray("{not json"));
}

TEST_F(CloudDatabaseTest, records_that_cannot_be_stored_and_unusable_containers_are_refused)
{
    CloudRecord unnamed = keyRecord(QString(), "1");
    CloudRecord oddField = keyRecord(QStringLiteral("C"), "1");
    oddField.fields.insert(QStringLiteral("list"), QStringList { QStringLiteral("x") });
    const platform::CloudModifyOutcome outcome = m_database.modify({ unnamed, oddField }, {});
    ASSERT_EQ(outcome.perRecordErrors.size(), 2u);
    for (const auto& failure : outcome.perRecordErrors)
        EXPECT_TRUE(failure.second.is(platform::CloudErrorDomain, platform::CloudErrorInvalidArguments));
    EXPECT_FALSE(QFileInfo::exists(m_database.storePath()));

    for (const QString& identifier : { QString(), QStringLiteral(".."), QStringLiteral("a/b") }) {
        const CloudDatabase database = platform::CloudContainer::withIdentifier(identifier).privateDatabase();
        EXPECT_TRUE(database.fetch(QStringLiteral("A"))
                        .error()
                        .is(platform::CloudErrorDomain, platform::CloudErrorInvalidArguments))
            << identifier.toStdString();
    }
}

TEST_F(CloudDatabaseTest, asynchronous_forms_complete_on_the_callback_queue)
{
    std::promise<platform::CloudModifyOutcome> saved;
    m_database.modifyRecords({ keyRecord(QStringLiteral("A"), "1") }, {},
        platform::CloudSavePolicy::IfServerRecordUnchanged,
        [&](platform::CloudModifyOutcome outcome) { saved.set_value(std::move(outcome)); });
    EXPECT_FALSE(saved.get_future().get().error);

    std::promise<std::pair<bool, QString>> fetched;
    m_database.fetchRecord(QStringLiteral("A"), [&](QMResult<CloudRecord> record) {
        fetched.set_value({ platform::DispatchQueue::isMainThread(), record.ok() ? record->recordName : QString() });
    });
    const auto [onMain, name] = fetched.get_future().get();
    EXPECT_FALSE(onMain);
    EXPECT_EQ(name, QStringLiteral("A"));

    std::promise<size_t> queried;
    m_database.performQuery(QStringLiteral("UserMasterKey"),
        [&](QMResult<std::vector<CloudRecord>> records) { queried.set_value(records.ok() ? records->size() : 99); });
    EXPECT_EQ(queried.get_future().get(), 1u);
}

} // namespace

namespace {

mode_t fileMode(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

TEST(CloudContainerTest, public_and_private_databases_are_separate_files_of_mode_0600)
{
    const platform::CloudContainer container = platform::CloudContainer::withIdentifier(QStringLiteral("test.modes"));
    CloudDatabase publicDatabase = container.publicDatabase();
    CloudDatabase privateDatabase = container.privateDatabase();
    ASSERT_NE(publicDatabase.storePath(), privateDatabase.storePath());
    ASSERT_FALSE(publicDatabase.modify({ keyRecord(QStringLiteral("CloudKitEnvironment"), "x") }, {}).error);
    ASSERT_FALSE(privateDatabase.modify({ keyRecord(QStringLiteral("Master Key - 2"), "y") }, {}).error);

    EXPECT_EQ(fileMode(publicDatabase.storePath()), mode_t(0600));
    EXPECT_EQ(fileMode(privateDatabase.storePath()), mode_t(0600));
    EXPECT_EQ(fileMode(QFileInfo(publicDatabase.storePath()).absolutePath()), mode_t(0700));
    EXPECT_FALSE(privateDatabase.fetch(QStringLiteral("CloudKitEnvironment")).ok());
    EXPECT_FALSE(publicDatabase.fetch(QStringLiteral("Master Key - 2")).ok());
}

TEST(CloudContainerTest, the_user_record_name_is_made_once_and_kept_private)
{
    const platform::CloudContainer container = platform::CloudContainer::withIdentifier(QStringLiteral("test.user"));
    const QMResult<QString> first = container.currentUserRecordName();
    ASSERT_TRUE(first.ok()) << first.error().description().toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^_[0-9a-f]{32}$")).match(*first).hasMatch()) << first->toStdString();
    const QMResult<QString> again = container.currentUserRecordName();
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, *first);
    const QString userFile
        = QFileInfo(container.privateDatabase().storePath()).absolutePath() + QStringLiteral("/user.json");
    EXPECT_EQ(fileMode(userFile), mode_t(0600));
}

TEST(CloudContainerTest, a_damaged_user_file_is_an_error_and_stays_as_it_is)
{
    const platform::CloudContainer container = platform::CloudContainer::withIdentifier(QStringLiteral("test.damaged"));
    ASSERT_TRUE(container.currentUserRecordName().ok());
    const QString userFile
        = QFileInfo(container.privateDatabase().storePath()).absolutePath() + QStringLiteral("/user.json");
    ASSERT_TRUE(platform::AtomicFile::write(userFile, "{not json", 0600).ok());
    const QMResult<QString> name = container.currentUserRecordName();
    ASSERT_FALSE(name.ok());
    EXPECT_EQ(name.error().code(), platform::CloudErrorInternal);
    EXPECT_EQ(platform::AtomicFile::read(userFile).value(), QByteArray("{not json"));
}

TEST(CloudContainerTest, unusable_identifiers_have_no_user)
{
    for (const char* identifier : { "", ".", "..", "a/b" }) {
        const QMResult<QString> name
            = platform::CloudContainer::withIdentifier(QString::fromLatin1(identifier)).currentUserRecordName();
        ASSERT_FALSE(name.ok()) << identifier;
        EXPECT_EQ(name.error().code(), platform::CloudErrorInvalidArguments) << identifier;
        EXPECT_TRUE(platform::CloudContainer::withIdentifier(QString::fromLatin1(identifier))
                        .publicDatabase()
                        .storePath()
                        .isEmpty())
            << identifier;
    }
}

} // namespace
