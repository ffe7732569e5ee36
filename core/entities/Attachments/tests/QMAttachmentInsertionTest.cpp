// A new attachment records its kind and the device it was made on, so
// kind-based entry queries find it before and after a save.

#include "core/entities/Attachments/QMAttachmentFileNames.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/foundation/BuildAndDevice/QMSystemInfo.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QSysInfo>

#include <functional>

namespace {

// Gives the device name a new attachment should carry: the app's host name, or the system's
// machine name when that is empty.
QString expectedHost()
{
    const QString host = QMHostName();
    return host.isEmpty() ? QSysInfo::machineHostName() : host;
}

// Runs the kind query through `performAndWait`, so it works for the main context and for a private
// one alike. It returns UUIDs and not objects, because each context has its own object for the
// same entry and pointers would not compare equal. If the fetch fails, the `return` leaves only
// the lambda and the set stays empty.
QSet<QString> matchingUUIDs(platform::ManagedObjectContext& context, const QString& entityName)
{
    QSet<QString> found;
    context.performAndWait([&] {
        const auto fetched = context.executeFetchRequest(
            QMEntryQueries::fetchRequestWithPredicate(QMEntryQueries::predicateForHasAttachmentsWith(entityName)));
        EXPECT_TRUE(fetched.ok());
        if (!fetched)
            return;
        for (platform::ManagedObject* object : fetched->objects)
            found.insert(static_cast<QMEntry*>(object)->uuid());
    });
    return found;
}

// `otherEntityName` is the kind that must not match. `insert` hides the concrete class behind a
// base pointer, so one test body serves every kind.
struct KindCase {
    const char* entityName;
    const char* otherEntityName;
    std::function<QMAttachment*(platform::ManagedObjectContext*)> insert;
};

class QMAttachmentInsertionTest : public ::testing::TestWithParam<KindCase> {
protected:
    QMTestStore store;
};

TEST_P(QMAttachmentInsertionTest, a_new_attachment_records_its_kind_and_device_and_is_found_by_kind)
{
    QMRegisterValueTransformers();
    const KindCase& kind = GetParam();
    platform::ManagedObjectContext& main = store.mainContext();
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&main);
    // This entry never gets an attachment. A predicate that matched every entry would return its
    // UUID too and fail the comparison with `expected`.
    QMEntry* bare = QMEntry::insertInManagedObjectContext(&main);
    ASSERT_TRUE(entry && bare);

    QMAttachment* attachment = kind.insert(&main);
    ASSERT_NE(attachment, nullptr);
    EXPECT_EQ(attachment->qm_entityName(), QString::fromLatin1(kind.entityName));
    EXPECT_EQ(attachment->creationDevice(), expectedHost());
    EXPECT_FALSE(attachment->creationDevice().isEmpty());
    EXPECT_EQ(attachment->creationDeviceIdentifier(), QMDeviceIdentifier());
    EXPECT_EQ(attachment->creationDeviceIdentifier().size(), 36);
    EXPECT_TRUE(QMIsAttachmentIdentifier(attachment->identifier())) << attachment->identifier().toStdString();
    // A second attachment is made just to compare identifiers, then deleted before the save. If it
    // stayed, the fetch at the end would find two attachments where it asserts one.
    QMAttachment* another = kind.insert(&main);
    EXPECT_NE(another->identifier(), attachment->identifier()) << "each attachment has its own";
    main.deleteObject(another);
    attachment->setEntry(entry);

    const QSet<QString> expected { entry->uuid() };
    // Nothing has been saved yet, so the query has to see the pending insertion and its link to
    // the entry in the main context.
    EXPECT_EQ(matchingUUIDs(main, QString::fromLatin1(kind.entityName)), expected) << "before the save";
    EXPECT_TRUE(matchingUUIDs(main, QString::fromLatin1(kind.otherEntityName)).isEmpty());

    QMTestStore::save(main);
    // A separate context does not hold the main context's objects, so what it finds has to come
    // from what was saved.
    auto reader = store.newPrivateContext();
    EXPECT_EQ(matchingUUIDs(*reader, QString::fromLatin1(kind.entityName)), expected) << "after the save";
    EXPECT_TRUE(matchingUUIDs(*reader, QString::fromLatin1(kind.otherEntityName)).isEmpty());
    reader->performAndWait([&] {
        // The fetch asks for the base type, so the kind has to be read from the stored
        // `qm_entityName`. The asserts in this block leave the lambda, not the test, which is why
        // it comes last.
        const auto fetched = reader->executeFetchRequest(QMAttachment::fetchRequest());
        ASSERT_TRUE(fetched.ok());
        ASSERT_EQ(fetched->objects.size(), 1);
        auto* stored = static_cast<QMAttachment*>(fetched->objects.first());
        EXPECT_EQ(stored->qm_entityName(), QString::fromLatin1(kind.entityName));
        EXPECT_EQ(stored->creationDevice(), expectedHost());
        EXPECT_EQ(stored->creationDeviceIdentifier(), QMDeviceIdentifier());
    });
}

// The two cases mirror each other: a photo must be found as Photo and not as Audio, and the other
// way round. The last argument names each case after its entity, so a new kind needs a unique name
// made of characters allowed in test names.
INSTANTIATE_TEST_SUITE_P(Kinds, QMAttachmentInsertionTest,
    ::testing::Values(KindCase { "Photo", "Audio",
                          [](platform::ManagedObjectContext* c) -> QMAttachment* {
                              return QMPhoto::insertInManagedObjectContext(c);
                          } },
        KindCase { "Audio", "Photo",
            [](platform::ManagedObjectContext* c) -> QMAttachment* {
                return QMAudio::insertInManagedObjectContext(c);
            } }),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.entityName); });

} // namespace
