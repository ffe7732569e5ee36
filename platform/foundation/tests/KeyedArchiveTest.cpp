// Keyed archives: shared objects round-trip, the allow-list, limits, shared arrays, cycles, damage,
// and refused keys and values.
#include "platform/foundation/Archives/KeyedArchive.h"

#include "platform/foundation/tests/BinaryPlistFixtures.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <atomic>

using platform::Codable;
using platform::KeyedArchive;
using platform::KeyedArchiveLimits;
using platform::KeyedArchiver;
using platform::KeyedUnarchiver;
using platform::PropertyList;
using platform::PropertyListFormat;
using platform::PropertyListUID;

namespace {

// The leaf object of the tests: one string and no references, so whether two places share an
// instance can be told by comparing pointers. The name from className() is the one it is
// registered under in SetUpTestSuite.
class Tag : public Codable {
public:
    explicit Tag(QString name = {})
        : name(std::move(name))
    {
    }
    explicit Tag(KeyedUnarchiver& u)
        : name(u.decodeString(QStringLiteral("name")))
    {
    }

    QString className() const override { return QStringLiteral("TestTag"); }
    void encode(KeyedArchiver& a) const override { a.encode(QStringLiteral("name"), name); }

    QString name;
};

// Has one field for each kind of value the tests store, including single objects, lists and maps
// of them. Each key in the decoding constructor has to match the one in encode(), and a new field
// needs a line in both.
class Note : public Codable {
public:
    Note() = default;
    explicit Note(KeyedUnarchiver& u)
        : title(u.decodeString(QStringLiteral("title")))
        , count(u.decodeInt64(QStringLiteral("count")))
        , score(u.decodeDouble(QStringLiteral("score")))
        , pinned(u.decodeBool(QStringLiteral("pinned")))
        , created(u.decodeDate(QStringLiteral("created")))
        , blob(u.decodeData(QStringLiteral("blob")))
        , extra(u.decodeMap(QStringLiteral("extra")))
        , primary(u.decodeObjectOfClass<Tag>(QStringLiteral("primary")))
        , tags(u.decodeObjectsOfClass<Tag>(QStringLiteral("tags")))
        , parent(u.decodeObjectOfClass<Note>(QStringLiteral("parent")))
    {
        // Unlike the typed calls above, decodeObjectMap leaves the class check to this cast: an
        // object that is not a Tag becomes a null entry instead of an error.
        for (const auto& [key, object] : u.decodeObjectMap(QStringLiteral("byName")).asKeyValueRange())
            byName.insert(key, std::dynamic_pointer_cast<Tag>(object));
    }

    QString className() const override { return QStringLiteral("TestNote"); }
    void encode(KeyedArchiver& a) const override
    {
        a.encode(QStringLiteral("title"), title);
        a.encode(QStringLiteral("count"), count);
        a.encode(QStringLiteral("score"), score);
        a.encode(QStringLiteral("pinned"), pinned);
        a.encode(QStringLiteral("created"), created);
        a.encode(QStringLiteral("blob"), blob);
        a.encode(QStringLiteral("extra"), extra);
        a.encodeObject(QStringLiteral("primary"), primary);
        a.encodeObjects(QStringLiteral("tags"), tags);
        a.encodeObjectMap(QStringLiteral("byName"), byName);
        a.encodeObject(QStringLiteral("parent"), parent);
    }

    QString title;
    qint64 count = 0;
    double score = 0;
    bool pinned = false;
    QDateTime created;
    QByteArray blob;
    QVariantMap extra;
    std::shared_ptr<Tag> primary;
    QList<std::shared_ptr<Tag>> tags;
    QMap<QString, std::shared_ptr<Tag>> byName;
    // An owning pointer, so notes that name each other as parent would keep each other alive.
    std::shared_ptr<Note> parent;
};

// A class that must never be built from an archive that is not allowed to
// hold it.
std::atomic<int> g_forbiddenConstructions { 0 };
class Forbidden : public Codable {
public:
    Forbidden() = default;
    // Only decoding counts. A Forbidden that a test makes with the default constructor leaves the
    // counter alone.
    explicit Forbidden(KeyedUnarchiver&) { ++g_forbiddenConstructions; }
    QString className() const override { return QStringLiteral("TestForbidden"); }
    void encode(KeyedArchiver&) const override { }
};

// A singly linked chain, for depth limits and cycles.
class Link : public Codable {
public:
    Link() = default;
    // The next link is decoded inside this constructor, so a chain of n links nests n constructors
    // deep. That is what the depth limit has to stop.
    explicit Link(KeyedUnarchiver& u)
        : next(u.decodeObjectOfClass<Link>(QStringLiteral("next")))
    {
    }
    QString className() const override { return QStringLiteral("TestLink"); }
    void encode(KeyedArchiver& a) const override { a.encodeObject(QStringLiteral("next"), next); }
    std::shared_ptr<Link> next;
};

// Encodes whatever the test puts in `write`.
class Scripted : public Codable {
public:
    // Has to be set before the object is encoded; calling an empty std::function throws.
    std::function<void(KeyedArchiver&)> write;
    QString className() const override { return QStringLiteral("TestScripted"); }
    void encode(KeyedArchiver& a) const override { write(a); }
};

class KeyedArchiveTest : public ::testing::Test {
protected:
    // Registering makes a class known by name, but does not permit it: each decode call passes its
    // own set of allowed names.
    static void SetUpTestSuite()
    {
        KeyedArchive::registerClass<Tag>(QStringLiteral("TestTag"));
        KeyedArchive::registerClass<Note>(QStringLiteral("TestNote"));
        KeyedArchive::registerClass<Forbidden>(QStringLiteral("TestForbidden"));
        KeyedArchive::registerClass<Link>(QStringLiteral("TestLink"));
    }

    // TestForbidden and TestLink are left out although they are registered, which the allow-list
    // test relies on.
    const QSet<QString> noteClasses { QStringLiteral("TestNote"), QStringLiteral("TestTag") };
};

// The length counts the head, so chain(10) makes ten objects: the head and nine added by the loop.
// A length below 1 still gives one link.
std::shared_ptr<Link> chain(int length)
{
    auto head = std::make_shared<Link>();
    auto tail = head;
    for (int i = 1; i < length; ++i) {
        tail->next = std::make_shared<Link>();
        tail = tail->next;
    }
    return head;
}

// The archive tree of `data`, for tampering.
QVariantMap tree(const QByteArray& data)
{
    // The result is dereferenced unchecked, so the data must be a readable property list. A root
    // that is not a dictionary gives an empty map.
    return PropertyList::read(data)->toMap();
}

QByteArray bytes(const QVariantMap& archive)
{
    return *PropertyList::write(archive, PropertyListFormat::Binary);
}

// The ASSERT leaves only this helper, not the test that calls it. A test that goes on to use the
// error has to check again that there is one. When `mention` is given, the error text must contain
// it.
void expectCorrupt(const QMResult<std::shared_ptr<Codable>>& result, const char* what, const QString& mention = {})
{
    ASSERT_FALSE(result.ok()) << what;
    EXPECT_TRUE(result.error().is(QMCocoaErrorDomain, QMCoderReadCorruptError))
        << what << ": " << result.error().description().toStdString();
    if (!mention.isEmpty()) {
        EXPECT_TRUE(result.error().localizedDescription().contains(mention))
            << what << ": " << result.error().description().toStdString();
    }
}

} // namespace

TEST_F(KeyedArchiveTest, graph_with_shared_objects_round_trips_in_both_formats)
{
    // This tag is reached from the note's primary, twice from its tags, from its map and from the
    // parent's primary. Two tags and two notes make four objects, and with the "$null" entry the
    // table has five.
    auto shared = std::make_shared<Tag>(QStringLiteral("journal"));
    auto other = std::make_shared<Tag>(QStringLiteral("travel"));
    auto parent = std::make_shared<Note>();
    parent->title = QStringLiteral("Parent");
    parent->primary = shared;

    Note note;
    note.title = QStringLiteral("Día uno ✍️");
    // Does not fit in 32 bits, so a narrowing anywhere on the way would show.
    note.count = -9'000'000'000;
    note.score = 4.5;
    note.pinned = true;
    note.created = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    // The length is given because the first byte is zero and would otherwise end the string at
    // once.
    note.blob = QByteArray("\0\1\2", 3);
    note.extra = { { QStringLiteral("nested"), QVariantList { 1, QStringLiteral("x") } } };
    note.primary = shared;
    // Holds a null between objects and one tag twice, so both the positions and the sharing have
    // to survive.
    note.tags = { shared, other, nullptr, shared };
    note.byName = { { QStringLiteral("j"), shared }, { QStringLiteral("t"), other } };
    note.parent = parent;

    // The XML form has to carry the same references, dates and bytes as the binary one, so every
    // check below runs for both.
    for (PropertyListFormat format : { PropertyListFormat::Binary, PropertyListFormat::XML }) {
        const QMResult<QByteArray> data = KeyedArchive::encode(note, format);
        ASSERT_TRUE(data.ok()) << data.error().description().toStdString();
        EXPECT_EQ(PropertyList::formatOf(*data), format);

        // Three distinct objects besides the root and its parent: each stored once.
        EXPECT_EQ(tree(*data).value(QStringLiteral("$objects")).toList().size(), 1 + 4);

        const auto decoded = KeyedArchive::decodeObjectOfClass<Note>(*data, noteClasses);
        ASSERT_TRUE(decoded.ok()) << decoded.error().description().toStdString();
        const Note& copy = **decoded;
        EXPECT_EQ(copy.title, note.title);
        EXPECT_EQ(copy.count, note.count);
        EXPECT_EQ(copy.score, note.score);
        EXPECT_TRUE(copy.pinned);
        EXPECT_EQ(copy.created, note.created);
        EXPECT_EQ(copy.blob, note.blob);
        // The nested 1 went in as an int and is expected back as a 64-bit integer.
        EXPECT_EQ(
            copy.extra, QVariantMap({ { QStringLiteral("nested"), QVariantList { qint64(1), QStringLiteral("x") } } }));

        // Stops here when the object is missing, since the next line dereferences it.
        ASSERT_TRUE(copy.primary);
        EXPECT_EQ(copy.primary->name, QStringLiteral("journal"));
        ASSERT_EQ(copy.tags.size(), 4);
        EXPECT_EQ(copy.tags[1]->name, QStringLiteral("travel"));
        // The null keeps its place in the list instead of being dropped, which would shift the
        // last tag.
        EXPECT_EQ(copy.tags[2], nullptr);
        // Shared references decode as one instance.
        EXPECT_EQ(copy.tags[0], copy.primary);
        // Compares the pointers, not the names: a second Tag also called "journal" would fail
        // here.
        EXPECT_EQ(copy.tags[3], copy.primary);
        EXPECT_EQ(copy.byName.value(QStringLiteral("j")), copy.primary);
        EXPECT_EQ(copy.byName.value(QStringLiteral("t")), copy.tags[1]);
        ASSERT_TRUE(copy.parent);
        EXPECT_EQ(copy.parent->title, QStringLiteral("Parent"));
        // Sharing holds across objects too: the parent's tag is the very instance the child has.
        EXPECT_EQ(copy.parent->primary, copy.primary);
        EXPECT_EQ(copy.parent->parent, nullptr);
    }
}

TEST_F(KeyedArchiveTest, classes_outside_the_allow_list_are_refused_and_never_built)
{
    Note note;
    note.title = QStringLiteral("has a forbidden neighbour");
    const QByteArray clean = *KeyedArchive::encode(note);

    // Swap the tag-free note's class for one that is registered but not allowed.
    QVariantMap archive = tree(clean);
    // The lists and maps taken out of a QVariant are copies. Each level that is changed has to be
    // put back into the one above it, or the edit is lost.
    QVariantList objects = archive.value(QStringLiteral("$objects")).toList();
    // Entry 0 of the table is "$null", so the root object is entry 1.
    QVariantMap root = objects[1].toMap();
    root[QStringLiteral("$class")] = QStringLiteral("TestForbidden");
    objects[1] = root;
    archive[QStringLiteral("$objects")] = objects;

    // The counter is global to the program, so it starts from zero here whatever ran before.
    g_forbiddenConstructions = 0;
    expectCorrupt(KeyedArchive::decode(bytes(archive), noteClasses), "forbidden root", QStringLiteral("TestForbidden"));
    // An error alone would not show that the class was refused before its constructor ran; the
    // counter does.
    EXPECT_EQ(g_forbiddenConstructions.load(), 0);

    // Nested: a note whose tag list holds a forbidden object.
    Forbidden forbidden;
    Scripted holder;
    // The holder only serves to get a Forbidden into the table with a valid reference to it. The
    // lines below turn the holder into a note.
    holder.write = [&](KeyedArchiver& a) { a.encodeObject(QStringLiteral("inner"), &forbidden); };
    QVariantMap nested = tree(*KeyedArchive::encode(holder));
    QVariantList nestedObjects = nested.value(QStringLiteral("$objects")).toList();
    QVariantMap holderObject = nestedObjects[1].toMap();
    holderObject[QStringLiteral("$class")] = QStringLiteral("TestNote");
    // Moves the reference to the key that Note's constructor reads, so decoding the note leads to
    // the forbidden object.
    holderObject[QStringLiteral("primary")] = holderObject.take(QStringLiteral("inner"));
    nestedObjects[1] = holderObject;
    nested[QStringLiteral("$objects")] = nestedObjects;
    // The root's class is allowed here, so the check has to be made again for each object that is
    // reached. The error names the inner class.
    expectCorrupt(
        KeyedArchive::decode(bytes(nested), noteClasses), "forbidden nested", QStringLiteral("TestForbidden"));
    EXPECT_EQ(g_forbiddenConstructions.load(), 0);

    // The same archive decodes once the class is allowed.
    QSet<QString> allowed = noteClasses;
    // Extends a copy, which leaves the fixture's own set as it is.
    allowed.insert(QStringLiteral("TestForbidden"));
    const auto permitted = KeyedArchive::decode(bytes(archive), allowed);
    ASSERT_TRUE(permitted.ok()) << permitted.error().description().toStdString();
    // Exactly one: the archive has a single object, now of this class, and it is built once. This
    // also shows that the counter works, so the zeros above mean something.
    EXPECT_EQ(g_forbiddenConstructions.load(), 1);

    // Allowed but unknown to this program.
    QVariantMap unknown = archive;
    QVariantList unknownObjects = unknown.value(QStringLiteral("$objects")).toList();
    QVariantMap unknownRoot = unknownObjects[1].toMap();
    unknownRoot[QStringLiteral("$class")] = QStringLiteral("TestNeverRegistered");
    unknownObjects[1] = unknownRoot;
    unknown[QStringLiteral("$objects")] = unknownObjects;
    // Being on the allow-list is not enough: a name that was not registered has nothing to build
    // it with.
    expectCorrupt(KeyedArchive::decode(bytes(unknown), { QStringLiteral("TestNeverRegistered") }), "unregistered",
        QStringLiteral("TestNeverRegistered"));
}

TEST_F(KeyedArchiveTest, depth_object_count_and_size_limits_are_enforced)
{
    const QSet<QString> links { QStringLiteral("TestLink") };
    const QByteArray deep = *KeyedArchive::encode(*chain(300));

    KeyedArchiveLimits limits; // default depth 256
    // The error has to state the limit that was exceeded, which is the default here.
    expectCorrupt(KeyedArchive::decode(deep, links, limits), "depth 300", QStringLiteral("256"));
    // The limit is inclusive and the root counts as the first level: 300 links pass at 300 and
    // fail at 299.
    limits.maxDepth = 300;
    EXPECT_TRUE(KeyedArchive::decode(deep, links, limits).ok());
    limits.maxDepth = 299;
    EXPECT_FALSE(KeyedArchive::decode(deep, links, limits).ok());

    KeyedArchiveLimits few;
    // One less than the ten links of the chain below. At 10 the same archive passes although its
    // table has eleven entries, so "$null" is not counted.
    few.maxObjectCount = 9;
    const QByteArray ten = *KeyedArchive::encode(*chain(10));
    expectCorrupt(KeyedArchive::decode(ten, links, few), "object count");
    few.maxObjectCount = 10;
    EXPECT_TRUE(KeyedArchive::decode(ten, links, few).ok());

    KeyedArchiveLimits small;
    // One byte too small for the archive that has just been decoded without trouble, so only the
    // size can be the reason.
    small.maxInputSize = ten.size() - 1;
    expectCorrupt(KeyedArchive::decode(ten, links, small), "input size");

    // Plain values nested beyond the depth limit are refused too.
    QVariant nestedValue = QVariantList {};
    // The innermost empty list and 40 wrappings give 41 levels, well within the default depth of
    // 256 but beyond the 20 set below.
    for (int i = 0; i < 40; ++i)
        nestedValue = QVariantList { nestedValue };
    Scripted holder;
    holder.write = [&](KeyedArchiver& a) { a.encode(QStringLiteral("value"), nestedValue); };
    // Scripted has no decoding constructor, so it is registered with a factory. The factory reads
    // the value and drops it, because only the reading matters here.
    KeyedArchive::registerClass(QStringLiteral("TestScripted"), [](KeyedUnarchiver& u) -> std::shared_ptr<Codable> {
        u.decodeValue(QStringLiteral("value"));
        return std::make_shared<Scripted>();
    });
    KeyedArchiveLimits shallow;
    shallow.maxDepth = 20;
    expectCorrupt(KeyedArchive::decode(*KeyedArchive::encode(holder), { QStringLiteral("TestScripted") }, shallow),
        "value depth");
}

TEST_F(KeyedArchiveTest, an_object_table_of_shared_arrays_is_refused_before_it_is_expanded)
{
    // A well-formed archive whose object table holds six arrays of fifteen
    // references to the next: twelve million values once expanded.
    std::vector<QByteArray> objects {
        QByteArray("\xD3\x01\x02\x03\x04\x05\x06", 7), // {$version: 1, $top: {root: UID 1}, $objects: [...]}
        QByteArray("\x58$version"),
        QByteArray("\x54$top"),
        QByteArray("\x58$objects"),
        QByteArray("\x10\x01", 2),
        QByteArray("\xD1\x07\x08", 3),
        QByteArray("\xA2\x09\x0A", 3),
        QByteArray("\x54root"),
        QByteArray("\x80\x01", 2),
        QByteArray("\x55$null"),
    };
    // Each array refers to others by table index, so the number of entries already there, ten, is
    // passed as the index where the new ones begin.
    for (const QByteArray& array : plisttests::referenceBombObjects(6, 15, int(objects.size())))
        objects.push_back(array);
    const QByteArray archive = plisttests::binaryPlist(objects, 0, 1);
    // Shows how little the input size tells: 15 + 15² + … + 15⁶ is 12,204,240 values, from fewer
    // than 300 bytes.
    ASSERT_LT(archive.size(), 300);

    const QMResult<std::shared_ptr<Codable>> decoded = KeyedArchive::decode(archive, { QStringLiteral("TestTag") });
    expectCorrupt(decoded, "shared arrays");
    // Repeated because the ASSERT in expectCorrupt does not end this test, and the lines below
    // need an error to look at.
    ASSERT_FALSE(decoded.ok());
    const std::optional<QMError> underlying = decoded.error().underlyingError();
    ASSERT_TRUE(underlying.has_value()) << decoded.error().description().toStdString();
    // The underlying error is the property list reader's, which shows that the refusal came while
    // the bytes were read and not from a later check of the objects.
    EXPECT_TRUE(underlying->is(QMCocoaErrorDomain, QMPropertyListReadCorruptError));

    // The same table at a modest size reaches the object checks.
    std::vector<QByteArray> modest(objects.begin(), objects.begin() + 10);
    // Two levels of fifteen are 15 + 225 = 240 values. The 10 is again the first free index, after
    // the ten entries copied above.
    for (const QByteArray& array : plisttests::referenceBombObjects(2, 15, 10))
        modest.push_back(array);
    const QMResult<std::shared_ptr<Codable>> checked
        = KeyedArchive::decode(plisttests::binaryPlist(modest, 0, 1), { QStringLiteral("TestTag") });
    // This time the property list can be read and the archive's own check refuses it, as an array
    // stands where an object's dictionary belongs. That is why there is no underlying error.
    expectCorrupt(checked, "modest shared arrays", QStringLiteral("not a dictionary"));
    EXPECT_FALSE(checked.error().underlyingError().has_value());
}

TEST_F(KeyedArchiveTest, reference_cycles_are_refused_both_ways)
{
    auto a = std::make_shared<Link>();
    auto b = std::make_shared<Link>();
    a->next = b;
    b->next = a;
    // Encoding has to notice that `a` is reached again while it is still being written; following
    // the pointers would not end.
    const QMResult<QByteArray> encoded = KeyedArchive::encode(*a);
    ASSERT_FALSE(encoded.ok());
    // The encoding side has its own code; the corrupt-archive error is kept for reading.
    EXPECT_EQ(encoded.error().code(), platform::kCoderInvalidValueError);
    b->next.reset(); // break the cycle so the objects are freed

    // A hand-made archive whose objects point at each other.
    const QVariantMap archive {
        { QStringLiteral("$version"), qint64(1) },
        { QStringLiteral("$top"),
            QVariantMap { { QStringLiteral("root"), QVariant::fromValue(PropertyListUID { 1 }) } } },
        { QStringLiteral("$objects"),
            QVariantList { QStringLiteral("$null"),
                QVariantMap { { QStringLiteral("$class"), QStringLiteral("TestLink") },
                    { QStringLiteral("next"), QVariant::fromValue(PropertyListUID { 2 }) } },
                QVariantMap { { QStringLiteral("$class"), QStringLiteral("TestLink") },
                    { QStringLiteral("next"), QVariant::fromValue(PropertyListUID { 1 }) } } } },
    };
    // The encoder refuses to write such an archive, so it is built by hand. The error has to
    // mention the cycle, so a refusal with another text does not pass.
    expectCorrupt(
        KeyedArchive::decode(bytes(archive), { QStringLiteral("TestLink") }), "cycle", QStringLiteral("cycle"));
}

TEST_F(KeyedArchiveTest, damaged_archives_fail_cleanly)
{
    Note note;
    note.title = QStringLiteral("t");
    note.primary = std::make_shared<Tag>(QStringLiteral("x"));
    const QByteArray good = *KeyedArchive::encode(note);
    const QVariantMap archive = tree(good);

    // Changes a copy, so each case starts from the good archive and has just one thing wrong with
    // it.
    auto with = [&](const QString& key, const QVariant& value) {
        QVariantMap changed = archive;
        changed[key] = value;
        return bytes(changed);
    };
    // The index is the one in the object table; the cases below use 1, the root note.
    auto withObjectField = [&](int index, const QString& key, const QVariant& value) {
        QVariantMap changed = archive;
        QVariantList objects = changed.value(QStringLiteral("$objects")).toList();
        QVariantMap object = objects[index].toMap();
        object[key] = value;
        objects[index] = object;
        changed[QStringLiteral("$objects")] = objects;
        return bytes(changed);
    };

    struct Case {
        const char* what;
        QByteArray data;
    };
    // Most cases stay readable property lists, so they get past the reader and reach the archive's
    // own checks. The last one copies the reference under "primary" to "parent": it points at an
    // existing, allowed object, only of the wrong class.
    const Case cases[] = {
        { "not a property list", QByteArray("definitely not an archive") },
        { "truncated", good.left(good.size() / 2) },
        { "array root", *PropertyList::write(QVariantList { 1 }, PropertyListFormat::Binary) },
        { "future version", with(QStringLiteral("$version"), qint64(2)) },
        { "no object table", with(QStringLiteral("$objects"), QStringLiteral("none")) },
        { "table without null", with(QStringLiteral("$objects"), QVariantList { qint64(1) }) },
        { "root not a reference", with(QStringLiteral("$top"), QVariantMap { { QStringLiteral("root"), qint64(1) } }) },
        { "root past the table",
            with(QStringLiteral("$top"),
                QVariantMap { { QStringLiteral("root"), QVariant::fromValue(PropertyListUID { 99 }) } }) },
        { "object without class", withObjectField(1, QStringLiteral("$class"), qint64(5)) },
        { "string field holds a number", withObjectField(1, QStringLiteral("title"), qint64(5)) },
        { "object field holds a value", withObjectField(1, QStringLiteral("primary"), QStringLiteral("x")) },
        { "reference past the table",
            withObjectField(1, QStringLiteral("primary"), QVariant::fromValue(PropertyListUID { 42 })) },
        { "reference to a tag where a note is expected",
            withObjectField(1, QStringLiteral("parent"),
                archive.value(QStringLiteral("$objects")).toList()[1].toMap().value(QStringLiteral("primary"))) },
    };
    for (const Case& c : cases)
        expectCorrupt(KeyedArchive::decode(c.data, noteClasses), c.what);

    // The wrong-type error names the key and the class.
    const auto wrongType = KeyedArchive::decode(withObjectField(1, QStringLiteral("title"), qint64(5)), noteClasses);
    ASSERT_FALSE(wrongType.ok());
    // The key is expected in typographic quotes, so a change to the wording of the message can
    // fail this line.
    EXPECT_TRUE(wrongType.error().localizedDescription().contains(QStringLiteral("“title”")));
    EXPECT_TRUE(wrongType.error().localizedDescription().contains(QStringLiteral("TestNote")));

    // A null root is reported as missing, not as damage.
    const auto nullRoot = KeyedArchive::decode(
        with(QStringLiteral("$top"),
            QVariantMap { { QStringLiteral("root"), QVariant::fromValue(PropertyListUID { 0 }) } }),
        noteClasses);
    ASSERT_FALSE(nullRoot.ok());
    // Reference 0 is the "$null" entry, a valid way to say that there is no object, hence a code
    // of its own.
    EXPECT_TRUE(nullRoot.error().is(QMCocoaErrorDomain, QMCoderValueNotFoundError));

    // The root is a Note, not a Tag.
    const auto wrongRoot = KeyedArchive::decodeObjectOfClass<Tag>(good, noteClasses);
    ASSERT_FALSE(wrongRoot.ok());
    EXPECT_TRUE(wrongRoot.error().is(QMCocoaErrorDomain, QMCoderReadCorruptError));
}

TEST_F(KeyedArchiveTest, encoding_refuses_reserved_keys_smuggled_references_and_invalid_values)
{
    struct Case {
        const char* what;
        std::function<void(KeyedArchiver&)> write;
        // Two different codes are expected: the archiver's own for what an archive may not hold,
        // and the property list writer's for a value it cannot store.
        int code;
    };
    const Case cases[] = {
        { "reserved key", [](KeyedArchiver& a) { a.encode(QStringLiteral("$class"), QStringLiteral("Other")); },
            platform::kCoderInvalidValueError },
        { "reference inside a value",
            [](KeyedArchiver& a) {
                // The reference sits inside a list, so a check of the outermost value alone would
                // miss it.
                a.encode(QStringLiteral("v"), QVariantList { QVariant::fromValue(PropertyListUID { 1 }) });
            },
            platform::kCoderInvalidValueError },
        { "value a property list cannot hold",
            [](KeyedArchiver& a) {
                // A map with integer keys is a valid QVariant, but not a property list dictionary.
                a.encode(QStringLiteral("v"), QVariant::fromValue(QMap<int, int> { { 1, 2 } }));
            },
            QMPropertyListWriteInvalidError },
    };
    for (const Case& c : cases) {
        Scripted object;
        object.write = c.write;
        const QMResult<QByteArray> result = KeyedArchive::encode(object);
        ASSERT_FALSE(result.ok()) << c.what;
        // Only the code is compared, which leaves the message free to change.
        EXPECT_EQ(result.error().code(), c.code) << c.what;
    }

    // An invalid value means "absent": the key decodes as missing.
    Scripted absent;
    absent.write = [](KeyedArchiver& a) {
        a.encode(QStringLiteral("gone"), QStringLiteral("first"));
        // Encoding the same key again replaces the first value, and as the new one is invalid, the
        // key goes away altogether instead of keeping "first".
        a.encode(QStringLiteral("gone"), QVariant());
        // A default QDateTime is invalid and is left out in the same way.
        a.encode(QStringLiteral("no date"), QDateTime());
        // A null string is still a valid value of type QString, so unlike the two above it is
        // stored.
        a.encode(QStringLiteral("kept"), QString());
    };
    const QVariantMap stored
        = tree(*KeyedArchive::encode(absent)).value(QStringLiteral("$objects")).toList()[1].toMap();
    EXPECT_FALSE(stored.contains(QStringLiteral("gone")));
    EXPECT_FALSE(stored.contains(QStringLiteral("no date")));
    // Also fails when the key is missing: value() would then return an invalid QVariant, which
    // does not equal one that holds an empty string.
    EXPECT_EQ(stored.value(QStringLiteral("kept")), QVariant(QString()));
}
