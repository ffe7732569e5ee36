// UUID attribute values: equality by class and identifier, run splitting, copies, descriptions and
// secure archive round trips.
#include "core/model/Model/QMUniversallyUniqueAttribute.h"

#include "platform/foundation/Archives/KeyedArchive.h"
#include "platform/text/AttributedString.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using platform::KeyedArchive;
using platform::KeyedArchiver;
using platform::KeyedUnarchiver;

namespace {

// Treats the UUID attributes as values whose identity is their class together with their
// identifier, and checks that this holds in comparison, in attributed text and through archives.
// The two fixed identifiers let a test vary class and identifier separately. RawObject writes
// archives with chosen class names and contents, to probe what decoding accepts, while Runs stores
// several attributes in one archive. The decoding tests start from the classes that allowed()
// returns and widen or narrow that set.
const QUuid kFirstUUID = QUuid::fromString(QStringLiteral("{6f1c2b7e-3a4d-4e5f-8a9b-0c1d2e3f4a5b}"));
const QUuid kSecondUUID = QUuid::fromString(QStringLiteral("{0a1b2c3d-4e5f-4a6b-9c7d-8e9fa0b1c2d3}"));

// An archive entry of our own shape, to build archives that the attribute
// itself would never write.
class RawObject : public platform::Codable {
public:
    RawObject(QString name, std::function<void(KeyedArchiver&)> body)
        : m_name(std::move(name))
        , m_body(std::move(body))
    {
    }
    // The archive records this name as the entry's class, so an object named QMTextAtomicUnit is
    // decoded as that attribute although its contents come from the body.
    QString className() const override { return m_name; }
    // The body runs here, during encoding, and not at construction, so whatever it captures must
    // still be valid by then.
    void encode(KeyedArchiver& archiver) const override { m_body(archiver); }

private:
    QString m_name;
    std::function<void(KeyedArchiver&)> m_body;
};

// A run list: several attribute values in one archive, as an attributed
// string would store them.
class Runs : public platform::Codable {
public:
    Runs() = default;
    // The decoding constructor, used once the class is registered with KeyedArchive. Its key has
    // to be the one that encode() writes.
    explicit Runs(KeyedUnarchiver& u)
        : values(u.decodeObjectsOfClass<QMUniversallyUniqueAttribute>(QStringLiteral("runs")))
    {
    }
    // This name has to agree with the one given to registerClass and the one added to the allow
    // list, or the archive cannot be decoded.
    QString className() const override { return QStringLiteral("TestRuns"); }
    void encode(KeyedArchiver& a) const override { a.encodeObjects(QStringLiteral("runs"), values); }
    QList<std::shared_ptr<QMUniversallyUniqueAttribute>> values;
};

QSet<QString> allowed()
{
    return QMUniversallyUniqueAttribute::secureCodingClasses();
}

} // namespace

TEST(QMUniversallyUniqueAttribute, equality_needs_the_same_class_and_identifier)
{
    const auto a = QMUniversallyUniqueAttribute::create();
    const auto b = QMUniversallyUniqueAttribute::create();
    EXPECT_FALSE(a->isEqual(b.get()));
    EXPECT_NE(a->identifier(), b->identifier());

    const auto first = QMUniversallyUniqueAttribute::createWithIdentifier(kFirstUUID);
    const auto firstAgain = QMUniversallyUniqueAttribute::createWithIdentifier(kFirstUUID);
    EXPECT_TRUE(first->isEqual(firstAgain.get()));
    EXPECT_EQ(first->hash(), firstAgain->hash());
    // The hash comes from the identifier alone. Equal objects therefore hash alike, as sets and
    // maps require.
    EXPECT_EQ(first->hash(), qHash(kFirstUUID));

    const auto unit = QMTextAtomicUnit::createWithIdentifier(kFirstUUID);
    const auto unitAgain = QMTextAtomicUnit::createWithIdentifier(kFirstUUID);
    const auto content = QMTextProtectedContent::createWithIdentifier(kFirstUUID);
    EXPECT_TRUE(unit->isEqual(unitAgain.get()));
    // One identifier in two classes is not equal, and the checks run in both directions, also
    // between base class and subclass, so that the relation stays symmetric.
    EXPECT_FALSE(unit->isEqual(content.get()));
    EXPECT_FALSE(content->isEqual(unit.get()));
    EXPECT_FALSE(first->isEqual(unit.get()));
    EXPECT_FALSE(unit->isEqual(first.get()));
    EXPECT_FALSE(unit->isEqual(nullptr));
    EXPECT_FALSE(unit->isEqual(QMTextAtomicUnit::createWithIdentifier(kSecondUUID).get()));
}

TEST(QMUniversallyUniqueAttribute, as_attribute_values_runs_split_on_class_or_identifier)
{
    const QString key = QStringLiteral("marker");
    const auto unit = QMTextAtomicUnit::createWithIdentifier(kFirstUUID);
    // Held as the general attribute type, so that the comparison below goes through the overload
    // taking a reference to that type instead of the pointer one used above.
    const std::shared_ptr<const platform::TextAttributeObject> sameUnit
        = QMTextAtomicUnit::createWithIdentifier(kFirstUUID);
    const std::shared_ptr<const platform::TextAttributeObject> sameIDOtherClass
        = QMTextProtectedContent::createWithIdentifier(kFirstUUID);
    EXPECT_TRUE(unit->isEqual(*sameUnit));
    EXPECT_FALSE(unit->isEqual(*sameIDOtherClass));

    struct Case {
        std::shared_ptr<const platform::TextAttributeObject> second;
        size_t runs;
    };
    // The first value is always an atomic unit with the first identifier, so each row changes the
    // class, the identifier or neither. The last row shows that the base class does not merge with
    // its subclass.
    const Case cases[] = {
        { QMTextAtomicUnit::createWithIdentifier(kFirstUUID), 1 }, // equal value: one run
        { QMTextAtomicUnit::createWithIdentifier(kSecondUUID), 2 }, // other identifier
        { QMTextProtectedContent::createWithIdentifier(kFirstUUID), 2 }, // other class
        { QMUniversallyUniqueAttribute::createWithIdentifier(kFirstUUID), 2 },
    };
    for (const Case& c : cases) {
        // Each of the two characters gets its own value: range (0, 1) covers "a" and (1, 1) covers
        // "b". Equal neighbours must join into one run even though they are separate objects.
        platform::MutableAttributedString text(QStringLiteral("ab"));
        text.addAttribute(key, platform::attributeValue(unit), platform::TextRange(0, 1));
        text.addAttribute(key, platform::attributeValue(c.second), platform::TextRange(1, 1));
        EXPECT_EQ(text.runs().size(), c.runs);
        // Compares pointers, not values: position 0 must still hand out the very object that was
        // put there, also after its run has joined an equal one.
        EXPECT_EQ(platform::attributeObject<QMTextAtomicUnit>(text.attribute(key, 0)), unit);
    }
}

TEST(QMUniversallyUniqueAttribute, copy_is_the_receiver_itself)
{
    const auto unit = QMTextAtomicUnit::createWithIdentifier(kFirstUUID);
    const auto copy = unit->copy();
    // Copying makes no new object. A change of identifier through either pointer is therefore seen
    // through the other, which the two assignments below check in both directions.
    EXPECT_EQ(copy.get(), unit.get());
    EXPECT_EQ(unit->mutableCopy().get(), unit.get());
    copy->resetIdentifier(kSecondUUID);
    EXPECT_EQ(unit->identifier(), kSecondUUID);
    unit->setIdentifier(kFirstUUID);
    EXPECT_EQ(copy->identifier(), kFirstUUID);
}

TEST(QMUniversallyUniqueAttribute, description_names_class_address_and_upper_case_identifier)
{
    const auto unit = QMTextAtomicUnit::createWithIdentifier(kFirstUUID);
    const QString description = unit->description();
    // The address changes from run to run, so the expected text is built from the live object. The
    // two spaces before "identifier" and the missing closing bracket belong to the expected
    // format.
    const QString address = QString::asprintf("%p", static_cast<const void*>(unit.get()));
    EXPECT_EQ(description,
        QStringLiteral("<QMTextAtomicUnit: ") + address
            + QStringLiteral("  identifier=6F1C2B7E-3A4D-4E5F-8A9B-0C1D2E3F4A5B"));
    // Checks the form without the exact values; the 36 characters of the identifier are 32
    // hexadecimal digits and four hyphens.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^<QMTextAtomicUnit: 0x[0-9a-f]+  identifier=[0-9A-F-]{36}$"))
                    .match(description)
                    .hasMatch())
        << description.toStdString();
    EXPECT_TRUE(QMUniversallyUniqueAttribute::create()->description().startsWith(
        QStringLiteral("<QMUniversallyUniqueAttribute: 0x")));
}

TEST(QMUniversallyUniqueAttribute, secure_archive_round_trip_keeps_class_and_identifier)
{
    EXPECT_TRUE(QMUniversallyUniqueAttribute::supportsSecureCoding());
    const std::shared_ptr<QMUniversallyUniqueAttribute> originals[] = {
        QMUniversallyUniqueAttribute::createWithIdentifier(kFirstUUID),
        QMTextAtomicUnit::createWithIdentifier(kFirstUUID),
        QMTextProtectedContent::createWithIdentifier(kSecondUUID),
    };
    for (const auto& original : originals) {
        const QMResult<QByteArray> data = KeyedArchive::encode(*original);
        ASSERT_TRUE(data.ok()) << data.error().description().toStdString();
        // Asks for the base class on purpose: the object that comes back must still have the
        // subclass that was archived, which the class name check confirms.
        const auto decoded = KeyedArchive::decodeObjectOfClass<QMUniversallyUniqueAttribute>(*data, allowed());
        ASSERT_TRUE(decoded.ok()) << decoded.error().description().toStdString();
        EXPECT_EQ((*decoded)->className(), original->className());
        EXPECT_TRUE((*decoded)->isEqual(original.get())) << original->className().toStdString();
    }
}

TEST(QMUniversallyUniqueAttribute, every_run_keeps_its_own_identifier_in_one_archive)
{
    allowed();
    KeyedArchive::registerClass<Runs>(QStringLiteral("TestRuns"));
    Runs runs;
    // The first two values share a class and the first and third share an identifier, so an
    // archive that mixed up entries by either one would give a wrong value back.
    runs.values = { QMTextAtomicUnit::createWithIdentifier(kFirstUUID),
        QMTextAtomicUnit::createWithIdentifier(kSecondUUID), QMTextProtectedContent::createWithIdentifier(kFirstUUID) };
    const QMResult<QByteArray> data = KeyedArchive::encode(runs);
    ASSERT_TRUE(data.ok());
    // The container's class must be allowed as well as the attributes inside it.
    QSet<QString> classes = allowed();
    classes.insert(QStringLiteral("TestRuns"));
    const auto decoded = KeyedArchive::decodeObjectOfClass<Runs>(*data, classes);
    ASSERT_TRUE(decoded.ok()) << decoded.error().description().toStdString();
    ASSERT_EQ((*decoded)->values.size(), 3);
    // Compares position by position, so the order of the values has to survive too.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE((*decoded)->values[i]->isEqual(runs.values[i].get())) << i;
}

TEST(QMUniversallyUniqueAttribute, archives_without_a_uuid_object_fail_to_decode)
{
    allowed();
    const auto uuidBytes = [](QByteArray bytes) {
        // The bytes are captured by value because the body runs later, when the parameter no
        // longer exists.
        return std::make_shared<RawObject>(
            QStringLiteral("NSUUID"), [bytes](KeyedArchiver& a) { a.encode(QStringLiteral("bytes"), bytes); });
    };
    // Its class is on the allow list but is not a UUID, so being allowed is not enough to serve as
    // an identifier.
    const std::shared_ptr<RawObject> wrongClass
        = std::make_shared<RawObject>(QStringLiteral("QMTextAtomicUnit"), [](KeyedArchiver& a) {
              a.encodeObject(QStringLiteral("_identifier"), QMTextAtomicUnit::createWithIdentifier(kFirstUUID));
          });
    // One byte short of the 16 that a UUID takes.
    const std::shared_ptr<RawObject> shortBytes = uuidBytes(QByteArray(15, 'x'));
    const struct {
        const char* name;
        std::function<void(KeyedArchiver&)> body;
    } cases[] = {
        { "no identifier", [](KeyedArchiver&) {} },
        { "a string", [](KeyedArchiver& a) { a.encode(QStringLiteral("_identifier"), kFirstUUID.toString()); } },
        { "raw bytes", [](KeyedArchiver& a) { a.encode(QStringLiteral("_identifier"), kFirstUUID.toRfc4122()); } },
        { "another allowed class",
            [wrongClass](KeyedArchiver& a) { a.encodeObject(QStringLiteral("_identifier"), wrongClass); } },
        { "a short uuid",
            [shortBytes](KeyedArchiver& a) { a.encodeObject(QStringLiteral("_identifier"), shortBytes); } },
    };
    for (const auto& c : cases) {
        // The root carries the attribute's class name, so each body stands in for what the
        // attribute would have written.
        const RawObject root(QStringLiteral("QMTextAtomicUnit"), c.body);
        const QMResult<QByteArray> data = KeyedArchive::encode(root);
        // Writing such an archive succeeds; the refusal has to come from decoding, and for every
        // case with the same error code.
        ASSERT_TRUE(data.ok()) << c.name;
        const auto refused = KeyedArchive::decode(*data, allowed());
        ASSERT_FALSE(refused.ok()) << c.name;
        EXPECT_TRUE(refused.error().is(QMCocoaErrorDomain, QMCoderReadCorruptError))
            << c.name << " " << refused.error().description().toStdString();
    }

    // The same archive shape with a proper UUID object decodes.
    const std::shared_ptr<RawObject> good = uuidBytes(kSecondUUID.toRfc4122());
    // The counterpart to the failures above: it is built with the same helpers but with all 16
    // bytes, so those refusals are due to the identifier and not to the hand-made entries.
    const RawObject root(QStringLiteral("QMTextAtomicUnit"),
        [good](KeyedArchiver& a) { a.encodeObject(QStringLiteral("_identifier"), good); });
    const auto decoded = KeyedArchive::decodeObjectOfClass<QMTextAtomicUnit>(*KeyedArchive::encode(root), allowed());
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ((*decoded)->identifier(), kSecondUUID);
}

TEST(QMUniversallyUniqueAttribute, decoding_refuses_classes_outside_the_allow_list)
{
    const auto unit = QMTextAtomicUnit::createWithIdentifier(kFirstUUID);
    const QMResult<QByteArray> data = KeyedArchive::encode(*unit);
    ASSERT_TRUE(data.ok());
    QSet<QString> withoutUUID = allowed();
    withoutUUID.remove(QStringLiteral("NSUUID"));
    // The first list allows the attribute but not the UUID nested in it; the second allows the
    // UUID but not the attribute. Both the root object and the objects inside it are thus held to
    // the list.
    for (const QSet<QString>& classes :
        { withoutUUID, QSet<QString> { QStringLiteral("NSUUID"), QStringLiteral("QMTextProtectedContent") } }) {
        const auto refused = KeyedArchive::decode(*data, classes);
        ASSERT_FALSE(refused.ok());
        EXPECT_TRUE(refused.error().is(QMCocoaErrorDomain, QMCoderReadCorruptError))
            << refused.error().description().toStdString();
    }
}
