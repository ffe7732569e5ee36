// UUIDs: 32 upper-case digit strings, non-UUID text, canonical new strings, random version 4 and
// forked children.
#include "core/foundation/Collections/QMCollection.h"
#include "core/foundation/Support/QMObjc.h"
#include "core/foundation/Types/QMUUID.h"
#include "core/model/Store/tests/StoreSideTestSupport.h"

#include <gtest/gtest.h>

#include <QSet>

#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(QMUUID, string_forms_round_trip_to_32_upper_case_digits)
{
    const QString dashedLower = QStringLiteral("0e3c2f4a-9b1d-4c5e-8f60-7a8b9c0d1e2f");
    const std::optional<QMUUID> uuid = QMUUID::initWithUUIDString(dashedLower);
    ASSERT_TRUE(uuid);
    EXPECT_EQ(uuid->UUIDString(), QStringLiteral("0E3C2F4A9B1D4C5E8F607A8B9C0D1E2F"));
    EXPECT_EQ(uuid->description(), dashedLower.toUpper());
    const std::optional<QMUUID> again = QMUUID::initWithUUIDString(uuid->UUIDString());
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *uuid);

    std::array<unsigned char, 16> bytes {};
    uuid->getUUIDBytes(bytes);
    EXPECT_EQ(bytes[0], 0x0E);
    EXPECT_EQ(bytes[15], 0x2F);
    EXPECT_EQ(QMUUID::initWithUUIDBytes(bytes), *uuid);
}

TEST(QMUUID, non_uuid_text_gives_none)
{
    for (const char* text : { "0E3C2F4A9B1D4C5E8F607A8B9C0D1E2", "0E3C2F4A9B1D4C5E8F607A8B9C0D1E2F0", "", "hello",
             "{0e3c2f4a-9b1d-4c5e-8f60-7a8b9c0d1e2f}", "0E3C2F4A9B1D4C5E8F607A8B9C0D1EZZ" }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(QMUUID::initWithUUIDString(QString::fromLatin1(text)));
    }
}

TEST(QMUUID, new_strings_are_canonical_and_distinct)
{
    const QString a = QMUUIDString();
    EXPECT_EQ(a.size(), 32);
    EXPECT_EQ(a, a.toUpper());
    EXPECT_TRUE(qm_isUUIDString(a));
    EXPECT_NE(a, QMUUIDString());
    EXPECT_EQ(qm_canonicalUUIDString(QStringLiteral("0e3c2f4a-9b1d-4c5e-8f60-7a8b9c0d1e2f")),
        QStringLiteral("0E3C2F4A9B1D4C5E8F607A8B9C0D1E2F"));
}

// Many at once, across the refills of the random pool they come from.
TEST(QMUUID, new_uuids_are_random_version_4_and_never_repeat)
{
    QSet<QString> seen;
    for (int i = 0; i < 3000; ++i) {
        const QMUUID uuid;
        std::array<unsigned char, 16> bytes {};
        uuid.getUUIDBytes(bytes);
        ASSERT_EQ(bytes[6] >> 4, 4) << i;
        ASSERT_EQ(bytes[8] >> 6, 2) << i;
        EXPECT_EQ(uuid.uuid().version(), QUuid::Random);
        // The forms the store has always kept: QUuid's digits in upper case.
        EXPECT_EQ(uuid.UUIDString(), uuid.uuid().toString(QUuid::Id128).toUpper()) << i;
        EXPECT_EQ(uuid.description(), uuid.uuid().toString(QUuid::WithoutBraces).toUpper()) << i;
        const QString hyphenated = QMHyphenatedUUIDString();
        ASSERT_EQ(hyphenated.size(), 36);
        EXPECT_EQ(hyphenated, hyphenated.toUpper());
        EXPECT_EQ(hyphenated.at(14), u'4');
        ASSERT_TRUE(QMUUID::initWithUUIDString(hyphenated));
        EXPECT_EQ(QMUUID::initWithUUIDString(hyphenated)->uuid().variant(), QUuid::DCE);
        seen.insert(uuid.UUIDString());
        seen.insert(qm_canonicalUUIDString(hyphenated));
    }
    EXPECT_EQ(seen.size(), 6000);
}

// A child made by fork() must not repeat what the parent draws next.
TEST(QMUUID, a_forked_child_draws_other_uuids_than_its_parent)
{
    (void)QMUUID(); // the pool is filled before the fork
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::array<unsigned char, 16> bytes {};
        QMUUID().getUUIDBytes(bytes);
        const bool written = ::write(channel[1], bytes.data(), bytes.size()) == ssize_t(bytes.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(channel[1]);
    std::array<unsigned char, 16> fromChild {};
    const ssize_t read = ::read(channel[0], fromChild.data(), fromChild.size());
    ::close(channel[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(read, ssize_t(fromChild.size()));
    std::array<unsigned char, 16> fromParent {};
    QMUUID().getUUIDBytes(fromParent);
    EXPECT_NE(fromChild, fromParent);
}

TEST(QMUUID, uuid_string_test)
{
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        { "0E3C2F4A9B1D4C5E8F607A8B9C0D1E2F", true },
        { "0E3C2F4A-9B1D-4C5E-8F60-7A8B9C0D1E2F", true },
        { "0e3c2f4a9b1d4c5e8f607a8b9c0d1e2f", true },
        { "0E3C2F4A-9B1D4C5E-8F607A8B9C0D1E2F", true },
        { "0E3C2F4A9B1D4C5E8F607A8B9C0D1E2", false },
        { "0E3C2F4A9B1D4C5E8F607A8B9C0D1E2F0", false },
        { "0E3C2F4-A9B1D-4C5E-8F60-7A8B9C0D1E2F", false },
        { "0E3C2F4A-9B1D-4C5E-8F60-7A8B9C0D1E2G", false },
        { "0E3C2F4A--9B1D-4C5E-8F60-7A8B9C0D1E2F", false },
        { " 0E3C2F4A9B1D4C5E8F607A8B9C0D1E2F", false },
        { "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(qm_isUUIDString(QString::fromLatin1(c.text)), c.expected);
    }
}

TEST(QMCollection, conversions_keep_order_and_kind)
{
    const QList<int> array { 3, 1, 3, 2 };
    const QMOrderedSet<int> ordered = orderedSetWithCollection_qm(array);
    EXPECT_EQ(ordered.array(), (QList<int> { 3, 1, 2 }));
    EXPECT_EQ(arrayWithCollection_qm(ordered), (QList<int> { 3, 1, 2 }));
    EXPECT_EQ(set_qm(array), (QSet<int> { 1, 2, 3 }));
    EXPECT_EQ(array_qm(array), array);

    QList<int> target { 9 };
    addObjectsFromCollection_qm(target, ordered);
    EXPECT_EQ(target, (QList<int> { 9, 3, 1, 2 }));

    const auto doubled = mapWithBlock(
        ordered, [](int v) -> std::optional<int> { return v == 1 ? std::nullopt : std::optional<int>(v * 2); });
    static_assert(std::is_same_v<std::remove_cvref_t<decltype(doubled)>, QMOrderedSet<int>>);
    EXPECT_EQ(doubled.array(), (QList<int> { 6, 4 }));

    EXPECT_EQ(find(array, [](int v) { return v < 3; }), std::optional<int>(1));
    EXPECT_FALSE(find(array, [](int v) { return v > 5; }));
    EXPECT_EQ(sortedArrayUsingComparator(QSet<int> { 5, 1, 4 }, std::less<int>()), (QList<int> { 1, 4, 5 }));
}

TEST(QMCollection, random_object_picks_members_and_none_when_empty)
{
    EXPECT_FALSE(randomObject(QList<int> {}));
    EXPECT_FALSE(randomObject(QSet<int> {}));
    const QSet<int> set { 4, 8, 15 };
    QSet<int> seen;
    for (int i = 0; i < 200; ++i) {
        const std::optional<int> picked = randomObject(set);
        ASSERT_TRUE(picked);
        ASSERT_TRUE(set.contains(*picked));
        seen.insert(*picked);
    }
    EXPECT_EQ(seen, set) << "every member can be picked";
}

TEST(QMCollection, set_operations_build_new_sets)
{
    const QSet<int> a { 1, 2, 3 };
    const QSet<int> b { 2, 3, 4 };
    EXPECT_EQ(setByRemovingObjectsFromSet_qm(a, b), (QSet<int> { 1 }));
    EXPECT_EQ(setByIntersectingObjectsFromSet_qm(a, b), (QSet<int> { 2, 3 }));
    EXPECT_EQ(a, (QSet<int> { 1, 2, 3 }));
    EXPECT_EQ(map_qm(a, [](int v) -> std::optional<int> { return v > 1 ? std::optional<int>(v * 10) : std::nullopt; }),
        (QSet<int> { 20, 30 }));

    QList<int> destination { 0 };
    QMMapObjectsFromOneCollectionIntoAnother(QList<int> { 1, 2, 3 }, destination,
        [](int v) -> std::optional<int> { return v == 2 ? std::nullopt : std::optional<int>(v); });
    EXPECT_EQ(destination, (QList<int> { 0, 1, 3 }));
}

// The kind filter and the translation work on any managed objects; the
// store-side sample model gives them classes of their own.
class QMCollectionOfStoredObjects : public storeside::StoreSideTest { };

TEST_F(QMCollectionOfStoredObjects, filter_by_kind)
{
    std::unique_ptr<platform::ManagedObjectContext> context = newContext();
    platform::ManagedObject* note = insert(*context, QStringLiteral("SampleNote"));
    platform::ManagedObject* memo = insert(*context, QStringLiteral("SampleMemo"));
    const QSet<platform::ManagedObject*> mixed { note, memo };
    EXPECT_EQ(filterObjectsOfKind_qm<storeside::SampleMemo>(mixed), (QSet<platform::ManagedObject*> { memo }));
    const QSet<platform::ManagedObject*> empty;
    EXPECT_TRUE(filterObjectsOfKind_qm<storeside::SampleMemo>(empty).isEmpty());
}

TEST_F(QMCollectionOfStoredObjects, translation_skips_objects_missing_in_the_target_context)
{
    using storeside::SampleNote;
    std::unique_ptr<platform::ManagedObjectContext> context = newContext();
    QList<SampleNote*> notes;
    for (int i = 0; i < 3; ++i)
        notes.append(dynamic_cast<SampleNote*>(insert(*context, QStringLiteral("SampleNote"))));
    ASSERT_FALSE(notes.contains(nullptr));
    saveOrFail(*context);
    context->performAndWait([&] { context->deleteObject(notes.at(1)); });
    saveOrFail(*context);

    std::unique_ptr<platform::ManagedObjectContext> other = newContext();
    const QSet<SampleNote*> source { notes.at(0), notes.at(1), notes.at(2) };
    const QList<SampleNote*> ordered { notes.at(2), notes.at(0) };
    other->performAndWait([&] {
        const QSet<SampleNote*> translated = QMTranslateManagedObjectsToContext(*other, source);
        EXPECT_EQ(translated.size(), 2);
        for (SampleNote* object : translated)
            EXPECT_EQ(object->managedObjectContext(), other.get());
        const QList<SampleNote*> list = collectionOfManagedObjectsInContext(ordered, *other);
        ASSERT_EQ(list.size(), 2);
        EXPECT_EQ(list.at(0)->objectID(), notes.at(2)->objectID());
        EXPECT_EQ(list.at(1)->objectID(), notes.at(0)->objectID());
    });
}

TEST(QMObjc, try_catch_calls_the_handler_only_for_a_throw)
{
    int handled = 0;
    QString what;
    QMObjc::tryCatch([] { throw std::logic_error("boom"); },
        [&](const std::exception& e) {
            ++handled;
            what = QString::fromUtf8(e.what());
        });
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(what, QStringLiteral("boom"));
    bool ran = false;
    QMObjc::tryCatch([&] { ran = true; }, [&](const std::exception&) { ++handled; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(handled, 1);
    QMObjc::tryCatch([] { throw 7; }, [&](const std::exception&) { ++handled; });
    EXPECT_EQ(handled, 2);
}

} // namespace
