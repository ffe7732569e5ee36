// The hasher's equal and different inputs, and predicates rewritten through a relationship and
// evaluated against stored objects.
#include "core/model/Store/QMBundleDecoding.h"
#include "core/model/Store/QMHasher.h"
#include "core/model/Store/QMPredicateRelationship.h"
#include "core/model/Store/QMWritingDirection.h"

#include "StoreSideTestSupport.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

using namespace platform;

namespace {

// The least an object needs for combineObject here: a hash() whose result is known beforehand.
struct Hashed {
    qint64 value;
    qint64 hash() const { return value; }
};

// Feeds a new hasher and returns its result, so no state passes from one comparison to the next.
qint64 hashOf(const std::function<void(QMHasher&)>& feed)
{
    QMHasher hasher;
    feed(hasher);
    return hasher.finish();
}

} // namespace

TEST(QMHasher, equal_inputs_hash_alike_and_different_ones_do_not)
{
    // The lambdas in the table capture this by reference, so it has to outlive the loop below.
    const Hashed seven { 7 };
    const struct {
        const char* name;
        // Two ways of feeding a hasher; equal says whether their results must match.
        std::function<void(QMHasher&)> a, b;
        bool equal;
    } cases[] = {
        { "zero signs", [](QMHasher& h) { h.combineDouble(0.0); }, [](QMHasher& h) { h.combineDouble(-0.0); }, true },
        { "none is false", [](QMHasher& h) { h.combineObject(nullptr); }, [](QMHasher& h) { h.combineBool(false); },
            true },
        { "object differs from none", [&](QMHasher& h) { h.combineObject(&seven); },
            [](QMHasher& h) { h.combineObject(static_cast<const Hashed*>(nullptr)); }, false },
        { "object is true then its hash", [&](QMHasher& h) { h.combineObject(&seven); },
            [](QMHasher& h) {
                // Spells out what combineObject does: a presence flag, then the object's own hash.
                // A missing object feeds the flag false alone, which is why it matches
                // combineBool(false) above.
                h.combineBool(true);
                h.combineInt(7);
            },
            true },
        { "order matters",
            [](QMHasher& h) {
                h.combineInt(1);
                h.combineInt(2);
            },
            [](QMHasher& h) {
                h.combineInt(2);
                h.combineInt(1);
            },
            false },
        { "equal strings", [](QMHasher& h) { h.combineString(QStringLiteral("día")); },
            [](QMHasher& h) {
                // The bytes C3 AD are UTF-8 for í. The literal is split because a hex escape takes
                // in every hex digit that follows, and the "a" would be read as part of it.
                h.combineString(QString::fromUtf8("d\xC3\xAD"
                                                  "a"));
            },
            true },
        { "string boundaries",
            [](QMHasher& h) {
                // Both sides join to "abc". They must still differ, so the hasher has to take in
                // where each string ends and not just the characters.
                h.combineString("ab");
                h.combineString("c");
            },
            [](QMHasher& h) {
                h.combineString("a");
                h.combineString("bc");
            },
            false },
        { "data boundaries",
            [](QMHasher& h) {
                // The same rule for raw bytes: "ab" then "c" is not "a" then "bc".
                h.combineData("ab");
                h.combineData("c");
            },
            [](QMHasher& h) {
                h.combineData("a");
                h.combineData("bc");
            },
            false },
        { "bool values", [](QMHasher& h) { h.combineBool(true); }, [](QMHasher& h) { h.combineBool(false); }, false },
        { "doubles", [](QMHasher& h) { h.combineDouble(1.5); }, [](QMHasher& h) { h.combineDouble(2.5); }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(hashOf(c.a) == hashOf(c.b), c.equal) << c.name;
}

TEST(QMHasher, finish_leaves_the_state_to_feed_further)
{
    QMHasher hasher;
    hasher.combineString(QStringLiteral("x"));
    const qint64 first = hasher.finish();
    // Asking twice gives the same value, so finish neither resets nor advances the state.
    EXPECT_EQ(hasher.finish(), first);
    // Feeding zero must still count as input; a hasher that merely added values would miss it.
    hasher.combineInt(0);
    EXPECT_NE(hasher.finish(), first);
    // Two fresh hashers agree within one process.
    EXPECT_EQ(hashOf([](QMHasher& h) { h.combineInt(42); }), hashOf([](QMHasher& h) { h.combineInt(42); }));
}

TEST(QMPredicateRelationship, expressions_are_seen_through_the_prefix)
{
    // This reads name from the variable t, not from the evaluated object. The last case expects it
    // unchanged, since a prefix belongs only on paths that start at the evaluated object.
    const Expression tagName = Expression::variable(QStringLiteral("t")).valueForKeyPath(QStringLiteral("name"));
    // Used inside the subquery case, where only the collection gains the prefix, tags becoming
    // entry.tags. The condition speaks about t and stays as it is.
    const Predicate inner = tagName.equalTo("x");
    const struct {
        const char* name;
        Expression input;
        Expression expected;
    } cases[] = {
        { "self", Expression::evaluatedObject(), Expression::keyPath(QStringLiteral("entry")) },
        { "key path", Expression::keyPath(QStringLiteral("starred")),
            Expression::keyPath(QStringLiteral("entry.starred")) },
        { "long key path", Expression::keyPath(QStringLiteral("journal.name")),
            Expression::keyPath(QStringLiteral("entry.journal.name")) },
        { "count", Expression::keyPath(QStringLiteral("tags.@count")),
            Expression::keyPath(QStringLiteral("entry.tags.@count")) },
        { "subquery", Expression::subquery(Expression::keyPath(QStringLiteral("tags")), QStringLiteral("t"), inner),
            Expression::subquery(Expression::keyPath(QStringLiteral("entry.tags")), QStringLiteral("t"), inner) },
        { "constant", Expression(QStringLiteral("starred")), Expression(QStringLiteral("starred")) },
        { "variable", Expression::variable(QStringLiteral("v")), Expression::variable(QStringLiteral("v")) },
        { "key path from a variable", tagName, tagName },
    };
    for (const auto& c : cases) {
        // The evaluated object itself becomes the path "entry", while the constant string
        // "starred" stays the same although it is spelled like a key.
        const Expression out = prefixed(c.input, QStringLiteral("entry"));
        EXPECT_TRUE(out == c.expected) << c.name << ": " << out.format().toStdString();
    }
}

TEST(QMPredicateRelationship, predicates_keep_their_shape)
{
    const Predicate starred = Expression::keyPath(QStringLiteral("starred")).equalTo(true);
    // Carries both an any modifier and a case-insensitive option, so a rewrite that rebuilt the
    // comparison without them would fail the equality check.
    const Predicate tagged
        = Expression::keyPath(QStringLiteral("tags.name")).any().beginsWith("wo", ComparisonOption::CaseInsensitive);
    const Predicate eStarred = Expression::keyPath(QStringLiteral("entry.starred")).equalTo(true);
    const Predicate eTagged = Expression::keyPath(QStringLiteral("entry.tags.name"))
                                  .any()
                                  .beginsWith("wo", ComparisonOption::CaseInsensitive);
    const struct {
        const char* name;
        Predicate input;
        Predicate expected;
    } cases[] = {
        { "comparison", starred, eStarred },
        { "modifier and options", tagged, eTagged },
        { "not", Predicate::notPredicate(starred), Predicate::notPredicate(eStarred) },
        { "and", Predicate::andPredicate({ starred, tagged }), Predicate::andPredicate({ eStarred, eTagged }) },
        { "or", Predicate::orPredicate({ tagged, starred }), Predicate::orPredicate({ eTagged, eStarred }) },
        { "true", Predicate::truePredicate(), Predicate::truePredicate() },
        { "false", Predicate::falsePredicate(), Predicate::falsePredicate() },
    };
    for (const auto& c : cases) {
        const Predicate out = predicateForRelationshipWithPrefix(c.input, QStringLiteral("entry"));
        // A separate check of the kind of predicate, so that a failure shows whether the structure
        // changed or only the paths inside it.
        EXPECT_EQ(out.predicateType(), c.input.predicateType()) << c.name;
        EXPECT_TRUE(out == c.expected) << c.name << ": " << out.format().toStdString();
    }
}

class QMPredicateStoreTest : public storeside::StoreSideTest { };

TEST_F(QMPredicateStoreTest, rewritten_predicate_selects_through_the_relationship)
{
    auto context = newContext();
    ManagedObject* starred = insert(*context, QStringLiteral("Entry"), { { QStringLiteral("starred"), true } });
    ManagedObject* plain = insert(*context, QStringLiteral("Entry"));
    ManagedObject* p1
        = insert(*context, QStringLiteral("Photo"), { { QStringLiteral("identifier"), QStringLiteral("p1") } });
    ManagedObject* p2
        = insert(*context, QStringLiteral("Photo"), { { QStringLiteral("identifier"), QStringLiteral("p2") } });
    context->performAndWait([&] {
        // Photo p1 points to the starred entry and p2 to the other, so the two photos differ just
        // in what the relationship leads to.
        p1->setValueForKey(QStringLiteral("entry"), QVariant::fromValue(starred));
        p2->setValueForKey(QStringLiteral("entry"), QVariant::fromValue(plain));
    });
    saveOrFail(*context);

    const Predicate onEntry = Expression::keyPath(QStringLiteral("starred")).equalTo(true);
    // Written for an entry as starred, the condition becomes entry.starred and can then be asked
    // of a photo.
    const Predicate onPhoto = predicateForRelationshipWithPrefix(onEntry, QStringLiteral("entry"));
    QStringList found;
    context->performAndWait([&] {
        FetchRequest request;
        request.entityName = QStringLiteral("Photo");
        request.predicate = onPhoto;
        QMResult<FetchRequestResult> result = context->executeFetchRequest(request);
        // The result is checked before it is read, because the loop below goes straight to its
        // objects.
        ASSERT_TRUE(result.ok()) << result.error().description().toStdString();
        for (ManagedObject* o : result->objects)
            found.append(o->valueForKey(QStringLiteral("identifier")).toString());
    });
    EXPECT_EQ(found, QStringList { QStringLiteral("p1") });
    // Evaluating the predicate on single objects has to agree with the fetch: p1 matches and p2
    // does not.
    EXPECT_TRUE(evaluateWithManagedObject(onPhoto, p1));
    EXPECT_FALSE(evaluateWithManagedObject(onPhoto, p2));
}

TEST_F(QMPredicateStoreTest, evaluate_with_managed_object_counts_in_the_objects_context)
{
    auto context = newContext();
    ManagedObject* saved
        = insert(*context, QStringLiteral("Entry"), { { QStringLiteral("text"), QStringLiteral("hello") } });
    saveOrFail(*context);
    // Inserted after the save and left unsaved, to show that an object without a row can match.
    ManagedObject* pending
        = insert(*context, QStringLiteral("Entry"), { { QStringLiteral("text"), QStringLiteral("hello") } });
    ManagedObject* discarded
        = insert(*context, QStringLiteral("Entry"), { { QStringLiteral("text"), QStringLiteral("hello") } });
    // The entry is deleted before it was ever saved. Its text would match "hel", yet the expected
    // answer is false.
    context->performAndWait([&] { context->deleteObject(discarded); });

    const Predicate hello = Expression::keyPath(QStringLiteral("text")).beginsWith("hel");
    const Predicate bye = Expression::keyPath(QStringLiteral("text")).equalTo("bye");
    const struct {
        const char* name;
        Predicate predicate;
        ManagedObject* object;
        bool expected;
    } cases[] = {
        { "saved match", hello, saved, true },
        { "saved mismatch", bye, saved, false },
        { "pending insert", hello, pending, true },
        { "object without context", hello, discarded, false },
        { "no object", hello, nullptr, false },
    };
    // A null object and a discarded one both answer false instead of failing, so callers cannot
    // tell these from a plain mismatch.
    for (const auto& c : cases)
        EXPECT_EQ(evaluateWithManagedObject(c.predicate, c.object), c.expected) << c.name;

    // Unsaved edits count.
    context->performAndWait([&] { saved->setValueForKey(QStringLiteral("text"), QStringLiteral("bye")); });
    // The row still holds "hello" while the object now says "bye". Both answers turn round, so the
    // value in the context decides and not the stored one.
    EXPECT_TRUE(evaluateWithManagedObject(bye, saved));
    EXPECT_FALSE(evaluateWithManagedObject(hello, saved));
}

namespace {

struct HashedSample {
    QString name;
    int count = 0;
};

// The JSON library finds this function through the namespace of HashedSample, so the two must stay
// in the same one. Both at and get throw, on a missing key and on a wrong type.
void from_json(const nlohmann::json& json, HashedSample& sample)
{
    sample.name = QString::fromStdString(json.at("name").get<std::string>());
    sample.count = json.at("count").get<int>();
}

} // namespace

TEST(QMBundleDecoding, decodes_present_resources_and_reports_missing_ones)
{
    const QString dir = testsupport::makeScratchDirectory(QStringLiteral("bundle"));
    // Each file is closed when the lambda returns, so its bytes are written before the bundle is
    // read. A failed ASSERT here ends only the lambda.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(QStringLiteral("sample.json"), R"({"name": "n", "count": 3})");
    write(QStringLiteral("broken.json"), R"({"name": )");
    // This is well-formed JSON, unlike the broken file; it fails later, when the number 5 is asked
    // for as a string.
    write(QStringLiteral("wrong.json"), R"({"name": 5, "count": 3})");
    const Bundle* bundle = Bundle::atPath(dir);
    ASSERT_NE(bundle, nullptr);

    QMResult<HashedSample> sample
        = loadAndDecodeEntity<HashedSample>(*bundle, QStringLiteral("sample"), QStringLiteral("json"));
    ASSERT_TRUE(sample.ok()) << sample.error().description().toStdString();
    EXPECT_EQ(sample->name, QStringLiteral("n"));
    EXPECT_EQ(sample->count, 3);

    QMResult<HashedSample> missing
        = loadAndDecodeEntity<HashedSample>(*bundle, QStringLiteral("absent"), QStringLiteral("json"));
    ASSERT_FALSE(missing.ok());
    // A missing resource has its own error, in the URL domain, so callers can tell it from a file
    // that is there but cannot be decoded.
    EXPECT_EQ(missing.error().domain(), NSURLErrorDomain);
    EXPECT_EQ(missing.error().code(), NSURLErrorFileDoesNotExist);
    EXPECT_TRUE(missing.error().userInfo().isEmpty());

    // A syntax error and a wrong field type must both come back as the same read-corrupt error,
    // with no exception leaving the call.
    for (const char* name : { "broken", "wrong" }) {
        QMResult<HashedSample> bad
            = loadAndDecodeEntity<HashedSample>(*bundle, QString::fromLatin1(name), QStringLiteral("json"));
        ASSERT_FALSE(bad.ok()) << name;
        EXPECT_TRUE(bad.error().is(QMCocoaErrorDomain, QMCoderReadCorruptError)) << name;
    }
}

TEST(QMWritingDirection, first_strong_character_decides)
{
    const struct {
        QString text;
        // 1 for right to left, 0 for left to right and -1 when no strong character is found, as
        // with an empty text or one of digits and punctuation.
        int expected;
    } cases[] = {
        { QString(), -1 }, { QStringLiteral("123 ,.!"), -1 }, { QStringLiteral("12 \u05E9\u05DC\u05D5\u05DD abc"), 1 },
        { QStringLiteral("  \u0645\u0631\u062D\u0628\u0627"), 1 }, { QStringLiteral("42 hello \u05E9"), 0 },
        { QStringLiteral("\u0661\u0662 abc"), 0 },
        { QString::fromUtf8("\xF0\x9F\x98\x80 \xF0\x90\xA4\x80"), 1 }, // emoji, then a Phoenician letter (RTL)
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMWritingDirection::firstStrongDirection(c.text), c.expected) << c.text.toStdString();
}
