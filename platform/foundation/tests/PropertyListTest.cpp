// Property lists: every type round-trips, dates, refused values, corrupt and hostile input, nesting
// and expansion limits, atomic files.
#include "platform/foundation/Archives/PropertyList.h"

#include "platform/foundation/tests/BinaryPlistFixtures.h"
#include "platform/testsupport/TestHome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QUrl>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using platform::PropertyList;
using platform::PropertyListFormat;
using platform::PropertyListReadLimits;
using platform::PropertyListUID;
using plisttests::arrayOf;
using plisttests::binaryPlist;
using plisttests::dictionaryOf;

namespace {

// Writes values as XML and binary property lists, reads them back and compares, then gives the
// reader damaged, oversized or hand-built bytes and checks the error. The PropertyListFormats
// tests run once per format; the others choose formats themselves. Input the writer wouldn't
// produce is put together by binaryPlist from objects that refer to each other by position, the
// first being the root. Limit tests pin a boundary from both sides, passing at the limit and
// failing one step beyond. utc relabels the parsed time as UTC without shifting its digits, so
// dates don't depend on the local zone.
QDateTime utc(const char* iso)
{
    QDateTime value = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    value.setTimeSpec(Qt::UTC);
    return value;
}

// All 256 byte values in order, NUL included, so the data can't pass as text.
QByteArray allBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

// Depth counts the outermost list, so the loop starts at 1: nestedLists(1) is an empty list and
// nestedLists(3) is [[[]]]. A depth of 0 also gives one list.
QVariant nestedLists(int depth)
{
    QVariant value = QVariantList {};
    for (int i = 1; i < depth; ++i)
        value = QVariantList { value };
    return value;
}

// Holds no state; it only carries the format, so the TEST_P cases run once for XML and once for
// binary.
class PropertyListFormats : public ::testing::TestWithParam<PropertyListFormat> { };

} // namespace

TEST_P(PropertyListFormats, every_value_type_round_trips)
{
    const PropertyListFormat format = GetParam();
    // XML stores whole seconds, so a fraction there would make the final comparison fail; binary
    // gets the milliseconds to prove that they're kept.
    const QDateTime when
        = utc(format == PropertyListFormat::Binary ? "2004-11-29T21:33:09.654" : "2004-11-29T21:33:09");

    // Includes the edges of the integer range: 9223372036854775807 still fits qint64, while the
    // next number up needs quint64. Empty strings, data, arrays and maps have to come back as
    // empty values rather than vanish.
    const QVariantMap original {
        { QStringLiteral("unicode"), QStringLiteral("Grüße, 日本語, emoji 🎉, tags <&> \"quoted\" 'single'") },
        { QStringLiteral("empty string"), QString() },
        { QStringLiteral("whitespace"), QStringLiteral("  tab\there\nnew line\r\ncrlf  ") },
        { QStringLiteral("zero"), qint64(0) },
        { QStringLiteral("negative"), qint64(-42) },
        { QStringLiteral("min"), std::numeric_limits<qint64>::min() },
        { QStringLiteral("max"), std::numeric_limits<qint64>::max() },
        { QStringLiteral("above int64"), std::numeric_limits<quint64>::max() },
        { QStringLiteral("just above int64"), quint64(std::numeric_limits<qint64>::max()) + 1 },
        { QStringLiteral("real"), 3.25 },
        { QStringLiteral("tiny real"), -1.5e-300 },
        { QStringLiteral("true"), true },
        { QStringLiteral("false"), false },
        { QStringLiteral("date"), when },
        { QStringLiteral("data"), allBytes() },
        { QStringLiteral("empty data"), QByteArray() },
        { QStringLiteral("empty array"), QVariantList() },
        { QStringLiteral("empty dict"), QVariantMap() },
        { QStringLiteral("uid"), QVariant::fromValue(PropertyListUID { 7 }) },
        { QStringLiteral("ключ 🔑"), QStringLiteral("unicode key") },
        { QStringLiteral("nested"),
            QVariantList { qint64(1), QStringLiteral("two"),
                QVariantMap { { QStringLiteral("inner"), QVariantList { QVariantList {}, QVariantMap {}, 2.5 } } } } },
    };

    const QMResult<QByteArray> written = PropertyList::write(original, format);
    ASSERT_TRUE(written.ok()) << written.error().description().toStdString();
    EXPECT_EQ(PropertyList::formatOf(*written), format);

    const QMResult<QVariant> read = PropertyList::read(*written);
    ASSERT_TRUE(read.ok()) << read.error().description().toStdString();
    // Checked before toMap(), which would turn an unrelated type into an empty map and hide the
    // real cause of a mismatch.
    ASSERT_EQ(read->metaType(), QMetaType::fromType<QVariantMap>());
    const QVariantMap map = read->toMap();
    // QVariant compares integers of different types by value, so this alone doesn't prove which
    // type came back; the metaType checks do.
    EXPECT_EQ(map, original);

    // Integers come back as 64-bit types, the unsigned one only above INT64_MAX.
    EXPECT_EQ(map.value(QStringLiteral("negative")).metaType(), QMetaType::fromType<qint64>());
    EXPECT_EQ(map.value(QStringLiteral("max")).metaType(), QMetaType::fromType<qint64>());
    EXPECT_EQ(map.value(QStringLiteral("above int64")).metaType(), QMetaType::fromType<quint64>());
    EXPECT_EQ(map.value(QStringLiteral("min")).toLongLong(), std::numeric_limits<qint64>::min());
    EXPECT_EQ(map.value(QStringLiteral("date")).toDateTime().timeSpec(), Qt::UTC);
}

TEST_P(PropertyListFormats, scalar_and_array_roots_round_trip)
{
    // The root needn't be a dictionary. The byte array is given its length because the literal
    // begins with a NUL, where a plain string would end.
    const QVariant roots[] = { QVariant(QStringLiteral("just text")), QVariant(qint64(-7)), QVariant(true),
        QVariant(QVariantList { QStringLiteral("a"), QVariantList {} }), QVariant(QByteArray("\0\1", 2)) };
    for (const QVariant& root : roots) {
        const QMResult<QByteArray> written = PropertyList::write(root, GetParam());
        ASSERT_TRUE(written.ok()) << root.typeName();
        const QMResult<QVariant> read = PropertyList::read(*written);
        ASSERT_TRUE(read.ok()) << root.typeName();
        EXPECT_EQ(*read, root) << root.typeName();
    }
}

TEST_P(PropertyListFormats, a_long_list_reads_back_whole_and_in_order)
{
    // As a selection of every entry stores its identifiers.
    QVariantList identifiers;
    // The index is padded to six digits, so 7 becomes 9F2C1A4B-000007 and the 20000 strings
    // differ; a swap or a loss shows in the comparison.
    for (int i = 0; i < 20000; ++i)
        identifiers.append(QStringLiteral("9F2C1A4B-%1").arg(i, 6, 10, QLatin1Char('0')));
    // A list among the strings and an empty one at the end show that reading resumes at the right
    // place after a nested array closes. Wrapping in QVariant makes each list one element;
    // appended bare, the empty list would add its elements, which are none.
    identifiers.insert(7, QVariant(QVariantList { qint64(1), QVariantList {}, QStringLiteral("inner") }));
    identifiers.append(QVariant(QVariantList {}));
    const QVariant root(QVariantMap { { QStringLiteral("openEntryIDs"), identifiers } });
    const QMResult<QByteArray> written = PropertyList::write(root, GetParam());
    ASSERT_TRUE(written.ok());
    const QMResult<QVariant> read = PropertyList::read(*written);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, root);
}

TEST_P(PropertyListFormats, other_integral_and_container_types_are_written_as_their_plist_kind)
{
    const QVariantMap original {
        { QStringLiteral("int"), int(-3) },
        { QStringLiteral("uint"), 4000000000u },
        { QStringLiteral("float"), 0.5f },
        { QStringLiteral("hash"), QVariantHash { { QStringLiteral("k"), 1 } } },
        { QStringLiteral("strings"), QStringList { QStringLiteral("x"), QStringLiteral("y") } },
        { QStringLiteral("string map"),
            QVariant::fromValue(QMap<QString, QString> { { QStringLiteral("a"), QStringLiteral("b") } }) },
    };
    const QMResult<QByteArray> written = PropertyList::write(original, GetParam());
    ASSERT_TRUE(written.ok()) << written.error().description().toStdString();
    // Reading returns the plist's own kinds: 4000000000 exceeds a 32-bit int but fits qint64, so
    // it comes back signed; 0.5 is exact in binary, so float and double agree.
    const QVariantMap map = PropertyList::read(*written)->toMap();
    EXPECT_EQ(map.value(QStringLiteral("int")), QVariant(qint64(-3)));
    EXPECT_EQ(map.value(QStringLiteral("uint")), QVariant(qint64(4000000000)));
    EXPECT_EQ(map.value(QStringLiteral("float")), QVariant(0.5));
    EXPECT_EQ(map.value(QStringLiteral("hash")), QVariant(QVariantMap { { QStringLiteral("k"), qint64(1) } }));
    EXPECT_EQ(
        map.value(QStringLiteral("strings")), QVariant(QVariantList { QStringLiteral("x"), QStringLiteral("y") }));
    EXPECT_EQ(map.value(QStringLiteral("string map")),
        QVariant(QVariantMap { { QStringLiteral("a"), QStringLiteral("b") } }));
}

// The last argument names the two runs, so a failure report says which format broke.
INSTANTIATE_TEST_SUITE_P(Formats, PropertyListFormats,
    ::testing::Values(PropertyListFormat::XML, PropertyListFormat::Binary),
    [](const auto& info) { return info.param == PropertyListFormat::XML ? "XML" : "Binary"; });

TEST(PropertyList, dates_keep_milliseconds_in_binary_and_whole_seconds_in_xml)
{
    struct Case {
        const char* written;
        const char* binary;
        const char* xml;
    };
    // XML cuts the fraction off instead of rounding, so 51.999 becomes 51.000. Dates before 2001
    // test the sign: 23:59:59.250 on the last day of 2000 lies 0.75 seconds before the reference
    // date, and cutting towards zero would give midnight, not 23:59:59.
    const Case cases[] = {
        { "2004-11-29T21:33:09.654", "2004-11-29T21:33:09.654", "2004-11-29T21:33:09.000" },
        { "2001-01-01T00:00:00.000", "2001-01-01T00:00:00.000", "2001-01-01T00:00:00.000" },
        // Within the first second before the reference date.
        { "2000-12-31T23:59:59.250", "2000-12-31T23:59:59.250", "2000-12-31T23:59:59.000" },
        { "1997-02-02T02:26:51.999", "1997-02-02T02:26:51.999", "1997-02-02T02:26:51.000" },
        { "1970-01-01T00:00:00.001", "1970-01-01T00:00:00.001", "1970-01-01T00:00:00.000" },
        { "2068-12-31T23:59:59.500", "2068-12-31T23:59:59.500", "2068-12-31T23:59:59.000" },
    };
    for (const Case& c : cases) {
        const QVariant value(utc(c.written));
        for (const auto& [format, expected] :
            { std::pair { PropertyListFormat::Binary, c.binary }, std::pair { PropertyListFormat::XML, c.xml } }) {
            const QMResult<QVariant> read = PropertyList::read(*PropertyList::write(QVariantList { value }, format));
            ASSERT_TRUE(read.ok()) << c.written;
            EXPECT_EQ(read->toList().value(0).toDateTime(), utc(expected))
                << c.written << (format == PropertyListFormat::XML ? " XML" : " binary") << " read back as "
                << read->toList().value(0).toDateTime().toString(Qt::ISODateWithMs).toStdString();
        }
    }
}

TEST(PropertyList, values_a_property_list_cannot_hold_are_refused)
{
    // The wrapping list adds a level, so this is 601 deep.
    QVariantList tooDeep { nestedLists(600) };
    struct Case {
        const char* what;
        QVariant value;
        PropertyListFormat format;
    };
    // Each case names the format it is tried in. That matters for control characters such as the
    // bell, which XML can't carry and binary can.
    const Case cases[] = {
        { "null root", QVariant(), PropertyListFormat::Binary },
        { "null inside a map", QVariantMap { { QStringLiteral("k"), QVariant() } }, PropertyListFormat::XML },
        { "non-string keys", QVariant::fromValue(QMap<int, QString> { { 1, QStringLiteral("x") } }),
            PropertyListFormat::Binary },
        { "unsupported type", QUrl(QStringLiteral("https://example.com")), PropertyListFormat::Binary },
        { "NUL in a string", QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")),
            PropertyListFormat::Binary },
        { "NUL in a key", QVariantMap { { QString(QChar(0)), 1 } }, PropertyListFormat::Binary },
        { "control character in XML", QStringLiteral("bell\x07"), PropertyListFormat::XML },
        { "control character in an XML key", QVariantMap { { QStringLiteral("\x01"), 1 } }, PropertyListFormat::XML },
        { "invalid date", QDateTime(), PropertyListFormat::Binary },
        { "date before 1932", utc("1900-01-01T00:00:00"), PropertyListFormat::Binary },
        { "date after 2069", utc("2100-01-01T00:00:00"), PropertyListFormat::XML },
        { "nesting beyond 512", tooDeep, PropertyListFormat::Binary },
    };
    for (const Case& c : cases) {
        const QMResult<QByteArray> written = PropertyList::write(c.value, c.format);
        ASSERT_FALSE(written.ok()) << c.what;
        // The refusal has one domain and code whatever the cause, so callers can't tell the causes
        // apart by code.
        EXPECT_TRUE(written.error().is(QMCocoaErrorDomain, QMPropertyListWriteInvalidError)) << c.what;
    }

    // Control characters are representable in binary form.
    const QString bell = QStringLiteral("bell\x07");
    EXPECT_EQ(*PropertyList::read(*PropertyList::write(bell, PropertyListFormat::Binary)), QVariant(bell));
}

TEST(PropertyList, corrupt_input_is_an_error)
{
    const QByteArray valid = *PropertyList::write(
        QVariantMap { { QStringLiteral("list"), QVariantList { 1, QStringLiteral("two"), 3.0 } } },
        PropertyListFormat::Binary);
    // Byte arrays with a NUL inside pass their length, or they'd end there. Literals are split
    // after a hex escape when a letter from a to f follows, since the escape would swallow it. In
    // the built files the numbers are object positions from 0: a lone array naming 5 points
    // nowhere, and two arrays naming 1 and 0 point at each other.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("bplist00"),
        valid.left(valid.size() - 1),
        valid.left(20),
        QByteArray("hello world"),
        QByteArray("<?xml version=\"1.0\"?><plist><dict><key>a</key>"),
        QByteArray("<plist><array><string>x</array></plist>"),
        binaryPlist({ arrayOf({ 5 }) }), // reference to a missing object
        binaryPlist({ arrayOf({ 1 }), arrayOf({ 0 }) }), // reference cycle
        // Strings and data longer than the object area.
        binaryPlist({ arrayOf({ 1 }),
            QByteArray("\x4F\x10\xFF"
                       "abc",
                6) }),
        binaryPlist({ arrayOf({ 1 }),
            QByteArray("\x5F\x13\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
                       "abc",
                13) }),
        binaryPlist({ arrayOf({ 1 }), QByteArray("\x63\0a\0b", 5) }),
        // Dictionary keys with a NUL character, or not strings at all: the
        // parser would abort the process on these.
        binaryPlist({ dictionaryOf(1, 2),
            QByteArray("\x53"
                       "a\0b",
                4),
            QByteArray("\x09", 1) }),
        binaryPlist({ dictionaryOf(1, 2), QByteArray("\x62\0a\0\0", 5), QByteArray("\x09", 1) }),
        binaryPlist({ dictionaryOf(1, 2), QByteArray("\x10\x05", 2), QByteArray("\x09", 1) }),
        QByteArray("<plist><dict><key>a\0b</key><true/></dict></plist>", 49),
    };
    for (const QByteArray& data : cases) {
        const QMResult<QVariant> read = PropertyList::read(data);
        ASSERT_FALSE(read.ok()) << data.toHex().toStdString();
        EXPECT_TRUE(read.error().is(QMCocoaErrorDomain, QMPropertyListReadCorruptError)) << data.toHex().toStdString();
    }
}

TEST(PropertyList, damaged_binary_data_never_crashes)
{
    const QByteArray valid = *PropertyList::write(
        QVariantMap {
            { QStringLiteral("a"),
                QVariantList { qint64(1), QStringLiteral("two"), QVariantMap { { QStringLiteral("b"), true } } } },
            { QStringLiteral("d"), QByteArray("xyz") } },
        PropertyListFormat::Binary);
    int failures = 0;
    for (qsizetype at = 0; at < valid.size(); ++at) {
        // With six replacements and one truncation, seven damaged copies are read per position. A
        // replacement may equal the byte already there or give another readable list, so a
        // successful read isn't counted as wrong.
        for (unsigned char replacement : { 0x00, 0x0f, 0x7f, 0xaf, 0xdf, 0xff }) {
            QByteArray damaged = valid;
            damaged[at] = char(replacement);
            if (!PropertyList::read(damaged).ok())
                ++failures;
        }
        // Lengths from 0 to one less than the size are tried, one per position, so these failures
        // alone add up to the size.
        if (!PropertyList::read(valid.left(at)).ok())
            ++failures;
    }
    // Every truncation at least is detected; the rest only must not crash.
    EXPECT_GE(failures, valid.size());
}

TEST(PropertyList, nesting_beyond_the_limit_is_refused_before_parsing)
{
    // Deep enough to overflow the parser's stack if it ever saw it.
    const int depth = 200000;
    // Built as text because write() itself refuses such nesting.
    QByteArray xml("<plist>");
    xml.append(QByteArray("<array>").repeated(depth));
    xml.append(QByteArray("</array>").repeated(depth));
    xml.append("</plist>");

    std::vector<QByteArray> chain;
    // Object i names i + 1 and the last is an empty array, which gives 200000 levels from one
    // array apiece.
    for (int i = 0; i < depth - 1; ++i)
        chain.push_back(arrayOf({ quint32(i + 1) }));
    chain.push_back(arrayOf({}));
    const QByteArray binary = binaryPlist(chain);

    for (const QByteArray& data : { xml, binary }) {
        const QMResult<QVariant> read = PropertyList::read(data);
        ASSERT_FALSE(read.ok());
        EXPECT_TRUE(read.error().is(QMCocoaErrorDomain, QMPropertyListReadCorruptError));
    }

    // The limit is inclusive and applies to both formats alike.
    PropertyListReadLimits limits;
    // Ten lists are read and eleven refused. Both are far below the writer's own 512, so the
    // failure comes from the reader.
    limits.maxDepth = 10;
    for (PropertyListFormat format : { PropertyListFormat::XML, PropertyListFormat::Binary }) {
        EXPECT_TRUE(PropertyList::read(*PropertyList::write(nestedLists(10), format), limits).ok());
        EXPECT_FALSE(PropertyList::read(*PropertyList::write(nestedLists(11), format), limits).ok());
    }
}

TEST(PropertyList, shared_binary_objects_count_once_per_use)
{
    // Each array holds its successor twice: 2^60 values once expanded.
    std::vector<QByteArray> objects;
    // The last array names index 60, the value pushed after the loop. Only 61 objects are stored,
    // so a count of stored objects would miss the expansion; uses have to be counted.
    for (quint32 i = 0; i < 60; ++i)
        objects.push_back(arrayOf({ i + 1, i + 1 }));
    objects.push_back(QByteArray("\x09", 1)); // true
    const QMResult<QVariant> read = PropertyList::read(binaryPlist(objects));
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.error().is(QMCocoaErrorDomain, QMPropertyListReadCorruptError));

    // Modest sharing is fine: 2^4 copies of `true`.
    std::vector<QByteArray> small;
    // Four arrays and a leaf expand to 1 + 2 + 4 + 8 + 16 = 31 values, so a limit of 30 is one
    // short.
    for (quint32 i = 0; i < 4; ++i)
        small.push_back(arrayOf({ i + 1, i + 1 }));
    small.push_back(QByteArray("\x09", 1));
    const QMResult<QVariant> ok = PropertyList::read(binaryPlist(small));
    ASSERT_TRUE(ok.ok()) << ok.error().description().toStdString();
    // Follows the path to the fourth array, choosing either of the equal references on the way.
    EXPECT_EQ(ok->toList().value(0).toList().value(1).toList().value(0).toList().size(), 2);

    PropertyListReadLimits limits;
    limits.maxValues = 30; // 31 values in the small list
    EXPECT_FALSE(PropertyList::read(binaryPlist(small), limits).ok());
}

TEST(PropertyList, arrays_of_references_to_one_array_are_refused_before_parsing)
{
    // Six arrays of fifteen references to the next: twelve million values
    // from 156 bytes, well inside the value limit alone.
    const QByteArray bomb = plisttests::referenceBomb(6, 15);
    // These two checks guard the test's premise: the input is small and its expansion stays under
    // maxValues, so it takes another limit to refuse it.
    ASSERT_LT(bomb.size(), 160);
    ASSERT_LT(plisttests::referenceBombValues(6, 15), PropertyListReadLimits {}.maxValues);
    const QMResult<QVariant> read = PropertyList::read(bomb);
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.error().is(QMCocoaErrorDomain, QMPropertyListReadCorruptError))
        << read.error().description().toStdString();

    // The same shape at a modest size is read, and the allowance for values
    // beyond the input's size is exact.
    const QByteArray modest = plisttests::referenceBomb(3, 15);
    const quint64 values = plisttests::referenceBombValues(3, 15);
    const QMResult<QVariant> ok = PropertyList::read(modest);
    ASSERT_TRUE(ok.ok()) << ok.error().description().toStdString();
    EXPECT_EQ(ok->toList().value(14).toList().value(14).toList().size(), 15);
    PropertyListReadLimits limits;
    // Values are allowed up to the input's size in bytes plus maxExtraValues. The difference makes
    // that sum equal the real count, so this passes and one less fails. The subtraction is
    // unsigned, so the expansion must exceed the input's size.
    limits.maxExtraValues = values - quint64(modest.size());
    EXPECT_TRUE(PropertyList::read(modest, limits).ok());
    limits.maxExtraValues -= 1;
    const QMResult<QVariant> over = PropertyList::read(modest, limits);
    ASSERT_FALSE(over.ok());
    EXPECT_TRUE(over.error().is(QMCocoaErrorDomain, QMPropertyListReadCorruptError));
}

TEST(PropertyList, shared_strings_and_data_count_their_bytes_per_use)
{
    // One 4 KiB data object referenced 8,192 times: 32 MiB from 37 KiB.
    const int uses = 8192;
    const int size = 4096;
    const QByteArray shared = plisttests::dataObject(size);
    // The vector holds 8192 copies of index 1, which names the one data object behind the array.
    const QByteArray spread = binaryPlist({ arrayOf(std::vector<quint32>(uses, 1)), shared });
    const QMResult<QVariant> read = PropertyList::read(spread);
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.error().is(QMCocoaErrorDomain, QMPropertyListReadCorruptError))
        << read.error().description().toStdString();

    // A few uses are fine; the allowance beyond the input's size is exact.
    const QByteArray few = binaryPlist({ arrayOf(std::vector<quint32>(16, 1)), shared });
    const QMResult<QVariant> ok = PropertyList::read(few);
    ASSERT_TRUE(ok.ok()) << ok.error().description().toStdString();
    EXPECT_EQ(ok->toList().value(15).toByteArray().size(), size);

    PropertyListReadLimits limits;
    const quint64 expanded = 16 * size;
    // 16 uses of 4096 bytes expand to 65536. The input earns a fixed number of bytes for each of
    // its own, and the rest is charged to maxExtraBytes, so the difference is the smallest
    // allowance that passes. It is unsigned too and relies on expanded being the larger.
    limits.maxExtraBytes = expanded - PropertyListReadLimits::kExpandedBytesPerInputByte * quint64(few.size());
    EXPECT_TRUE(PropertyList::read(few, limits).ok());
    limits.maxExtraBytes -= 1;
    const QMResult<QVariant> over = PropertyList::read(few, limits);
    ASSERT_FALSE(over.ok());
    EXPECT_TRUE(over.error().is(QMCocoaErrorDomain, QMPropertyListReadCorruptError));
}

TEST(PropertyList, written_data_never_counts_as_expansion)
{
    // The writer stores equal strings once and refers to them from every
    // use; that sharing must stay within the input's own size.
    QVariantList objects;
    // Only 50 titles and 7 counts occur in 3000 maps, and the class name and tags repeat
    // throughout, so nearly everything can be shared.
    for (int i = 0; i < 3000; ++i) {
        objects.append(QVariantMap { { QStringLiteral("$class"), QStringLiteral("QMTestSharedClassName") },
            { QStringLiteral("title"), QStringLiteral("entry %1").arg(i % 50) },
            { QStringLiteral("tags"), QVariantList { QStringLiteral("travel"), QStringLiteral("family") } },
            { QStringLiteral("count"), qint64(i % 7) } });
    }
    // With both allowances at 0, the file has to pay for its expansion by its own size.
    PropertyListReadLimits limits;
    limits.maxExtraValues = 0;
    limits.maxExtraBytes = 0;
    for (PropertyListFormat format : { PropertyListFormat::XML, PropertyListFormat::Binary }) {
        const QMResult<QVariant> read = PropertyList::read(*PropertyList::write(objects, format), limits);
        ASSERT_TRUE(read.ok()) << read.error().description().toStdString();
        EXPECT_EQ(read->toList(), objects);
    }
}

TEST(PropertyList, files_are_written_atomically_and_read_back)
{
    const QDir dir(testsupport::makeScratchDirectory(QStringLiteral("plist")));
    const QString path = dir.filePath(QStringLiteral("Settings.plist"));
    const QVariantMap settings { { QStringLiteral("name"), QStringLiteral("Quillmark") },
        { QStringLiteral("count"), qint64(3) } };

    ASSERT_TRUE(PropertyList::writeFile(path, settings, PropertyListFormat::XML).ok());
    const QMResult<QVariantMap> read = PropertyList::readDictionaryFile(path);
    ASSERT_TRUE(read.ok()) << read.error().description().toStdString();
    EXPECT_EQ(*read, settings);

    // Valid as a property list but with an array at the root; readDictionaryFile reports that as
    // corrupt instead of returning an empty map.
    const QString listPath = dir.filePath(QStringLiteral("List.plist"));
    ASSERT_TRUE(PropertyList::writeFile(listPath, QVariantList { 1 }, PropertyListFormat::Binary).ok());
    const QMResult<QVariantMap> notADictionary = PropertyList::readDictionaryFile(listPath);
    ASSERT_FALSE(notADictionary.ok());
    EXPECT_TRUE(notADictionary.error().is(QMCocoaErrorDomain, QMPropertyListReadCorruptError));

    const QString missing = dir.filePath(QStringLiteral("Missing.plist"));
    // A missing file has its own code, distinct from damaged content, and the error carries the
    // path so a caller can name the file.
    const QMResult<QVariant> none = PropertyList::readFile(missing);
    ASSERT_FALSE(none.ok());
    EXPECT_TRUE(none.error().is(QMCocoaErrorDomain, QMFileReadNoSuchFileError));
    EXPECT_EQ(none.error().userInfo().value(QMFilePathErrorKey).toString(), missing);

    const QString garbage = dir.filePath(QStringLiteral("Garbage.plist"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a property list");
    // Closing writes the buffered bytes out, so readFile sees the content and not an empty file.
    file.close();
    const QMResult<QVariant> corrupt = PropertyList::readFile(garbage);
    ASSERT_FALSE(corrupt.ok());
    EXPECT_TRUE(corrupt.error().is(QMCocoaErrorDomain, QMPropertyListReadCorruptError));
    EXPECT_EQ(corrupt.error().userInfo().value(QMFilePathErrorKey).toString(), garbage);
}
