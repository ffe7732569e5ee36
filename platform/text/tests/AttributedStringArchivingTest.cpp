// Archived attributed text: every value kind and empty strings round-trip, refused classes and
// values, damaged archives, limits.
#include "platform/text/AttributedStringArchiving.h"

#include "platform/foundation/Archives/PropertyList.h"
#include "platform/text/TextValues.h"

#include "TextTestSupport.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QUrl>

#include <gtest/gtest.h>

using namespace platform;
using texttest::describeRuns;
using texttest::makeString;
using texttest::Marker;

namespace {

// Must hold the same name that SetUp() registers Marker under, or the round trip of the marker
// attribute is refused.
const QSet<QString> kMarkerAllowed { QStringLiteral("TestMarker") };

class AttributedStringArchiving : public ::testing::Test {
protected:
    void SetUp() override { KeyedArchive::registerClass<Marker>(QStringLiteral("TestMarker")); }
};

// Each field set here differs from its default, so one that got lost in the archive would come
// back as the default and fail the comparison.
ParagraphStyle sampleParagraphStyle()
{
    ParagraphStyle style;
    style.alignment = TextAlignment::Justified;
    style.firstLineHeadIndent = 12;
    style.headIndent = 24.5;
    style.tailIndent = -10;
    style.lineHeightMultiple = 1.25;
    style.paragraphSpacingBefore = 3;
    style.baseWritingDirection = WritingDirection::RightToLeft;
    style.lineBreakMode = LineBreakMode::ByTruncatingTail;
    style.allowsDefaultTighteningForTruncation = true;
    style.textLists = { TextList(QStringLiteral("{decimal}."), 3), TextList(QStringLiteral("{disc}")) };
    // The stops are deliberately out of location order, 100 before 36. QList compares element by
    // element, so a decoder that sorted them would fail.
    style.tabStops = { TextTab { TextAlignment::Right, 100 }, TextTab { TextAlignment::Left, 36 } };
    style.defaultTabInterval = 28;
    return style;
}

TextAttachment sampleAttachment()
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 200));
    // One opaque pixel in the second row of a translucent image: lost alpha, or rows in the wrong
    // order, would make the images unequal.
    image.setPixelColor(1, 1, QColor(255, 0, 0, 255));
    // The length is passed explicitly because the first byte is zero; taken as a C string, the
    // contents would be empty.
    return TextAttachment { QByteArray("\x00\x01raw", 5), QStringLiteral("image/png"), image, QRectF(0, -2, 30, 20) };
}

TEST_F(AttributedStringArchiving, every_kind_of_value_round_trips)
{
    QFont font;
    font.setFamily(QStringLiteral("Serif Test"));
    font.setPointSizeF(13.5);
    font.setWeight(QFont::DemiBold);
    font.setItalic(true);

    // Each piece covers some kinds of value, starting with one that has no attributes. The date
    // has 123 milliseconds, so rounding to whole seconds would show. The emoji in the last piece
    // takes two UTF-16 units, so a run length counted in code points would be one short.
    const AttributedString original = makeString({
        { QStringLiteral("plain "), {} },
        { QStringLiteral("values "),
            { { QStringLiteral("bool"), true }, { QStringLiteral("int"), 42 }, { QStringLiteral("real"), 2.5 },
                { QStringLiteral("text"), QStringLiteral("hello") },
                { QStringLiteral("data"), QByteArray("\x00\xff", 2) },
                { QStringLiteral("date"), QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC) } } },
        { QStringLiteral("link "), { { AttributeName::link, QUrl(QStringLiteral("https://example.org/a b?q=1#f")) } } },
        { QStringLiteral("style "),
            { { AttributeName::foregroundColor, QColor(255, 128, 0, 64) }, { AttributeName::font, font },
                { AttributeName::paragraphStyle, QVariant::fromValue(sampleParagraphStyle()) },
                { QStringLiteral("list"), QVariant::fromValue(TextList(QStringLiteral("({lower-roman})"), 2)) } } },
        { QString(AttachmentCharacter), { { AttributeName::attachment, QVariant::fromValue(sampleAttachment()) } } },
        { QStringLiteral(" \U0001F600 marked"),
            { { QStringLiteral("marker"), texttest::marker(QStringLiteral("m1")) } } },
    });

    const QMResult<QByteArray> data = archivedData(original);
    ASSERT_TRUE(data.ok()) << data.error().description().toStdString();
    // The allow list names just the marker's class. Colors, fonts, paragraph styles, lists and
    // attachments are expected to decode without being listed.
    const QMResult<AttributedString> decoded = unarchivedAttributedString(*data, kMarkerAllowed);
    ASSERT_TRUE(decoded.ok()) << decoded.error().description().toStdString();

    EXPECT_EQ(decoded->string(), original.string());
    // An assertion rather than an expectation: the loop indexes the decoded runs by the count of
    // the source runs and would read past the end if there were fewer.
    ASSERT_EQ(decoded->runs().size(), original.runs().size());
    for (size_t i = 0; i < original.runs().size(); ++i) {
        const auto& want = original.runs()[i];
        const auto& got = decoded->runs()[i];
        EXPECT_EQ(got.range, want.range) << i;
        // Compared separately because the loop below walks the expected keys and would miss an
        // extra one in the decoded run.
        EXPECT_EQ(got.attributes.keys(), want.attributes.keys()) << i;
        for (const QString& key : want.attributes.keys()) {
            EXPECT_TRUE(attributeValuesEqual(got.attributes.value(key), want.attributes.value(key)))
                << key.toStdString() << ": " << got.attributes.value(key).toString().toStdString() << " vs "
                << want.attributes.value(key).toString().toStdString();
        }
    }
    // Repeats the check through the string's own comparison; the loop above is there to tell which
    // run and key differ.
    EXPECT_EQ(*decoded, original);
    // Types survive, not just values.
    const TextAttributes& styled = decoded->attributesAt(original.string().indexOf(QStringLiteral("style")));
    // value<T>() gives a default-constructed object when the variant holds an unrelated type, so a
    // style that came back as something else fails here.
    EXPECT_EQ(styled.value(AttributeName::paragraphStyle).value<ParagraphStyle>(), sampleParagraphStyle());
    EXPECT_EQ(styled.value(AttributeName::font).value<QFont>(), font);
    EXPECT_EQ(decoded->attributesAt(0).size(), 0);
    // A link attribute may be a QUrl or a QString, and both can show the same text, so the stored
    // type itself is checked.
    EXPECT_EQ(
        decoded->attributesAt(original.string().indexOf(QStringLiteral("link"))).value(AttributeName::link).metaType(),
        QMetaType::fromType<QUrl>());
    // The last unit of the text lies in the marked piece, whatever the lengths of the pieces
    // before it.
    const auto marker
        = attributeObject<Marker>(decoded->attributesAt(original.length() - 1).value(QStringLiteral("marker")));
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->name, QStringLiteral("m1"));
}

TEST_F(AttributedStringArchiving, empty_string_round_trips)
{
    const QMResult<QByteArray> data = archivedData(AttributedString());
    ASSERT_TRUE(data.ok());
    // An empty allow list is enough, as there are no attributes and so no object classes to
    // permit.
    const QMResult<AttributedString> decoded = unarchivedAttributedString(*data, {});
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->length(), 0);
    EXPECT_TRUE(decoded->runs().empty());
}

TEST_F(AttributedStringArchiving, object_class_outside_the_allow_list_is_refused)
{
    const AttributedString original(
        QStringLiteral("x"), { { QStringLiteral("m"), texttest::marker(QStringLiteral("a")) } });
    const QMResult<QByteArray> data = archivedData(original);
    ASSERT_TRUE(data.ok());
    // Encoding the marker succeeds; it is the decode that applies the allow list. The list is not
    // empty here, so the refusal depends on the name being absent from it, and the error has to
    // name the refused class.
    const QMResult<AttributedString> decoded = unarchivedAttributedString(*data, { QStringLiteral("SomethingElse") });
    ASSERT_FALSE(decoded.ok());
    EXPECT_TRUE(decoded.error().is(QMCocoaErrorDomain, QMCoderReadCorruptError));
    EXPECT_TRUE(decoded.error().localizedDescription().contains(QStringLiteral("TestMarker")));
}

TEST_F(AttributedStringArchiving, values_that_cannot_be_archived_fail_the_encode)
{
    // QSizeF stands for a value type the archive has no form for. The whole encode must fail and
    // name the attribute's key, rather than drop the value silently.
    const AttributedString original(QStringLiteral("x"), { { QStringLiteral("size"), QSizeF(1, 2) } });
    const QMResult<QByteArray> data = archivedData(original);
    ASSERT_FALSE(data.ok());
    EXPECT_EQ(data.error().code(), kCoderInvalidValueError);
    EXPECT_TRUE(data.error().localizedDescription().contains(QStringLiteral("size")));
}

// Rewrites the archive's plist tree to damage it in one place.
QByteArray tampered(const AttributedString& string, const std::function<void(QVariantList& objects)>& change)
{
    // Checks here are expectations because the fatal ASSERT macros can be used only in functions
    // that return void.
    const QMResult<QByteArray> data = archivedData(string);
    EXPECT_TRUE(data.ok());
    QVariantMap top = PropertyList::read(*data)->toMap();
    QVariantList objects = top.value(QStringLiteral("$objects")).toList();
    change(objects);
    // toList() returned a copy, so the changed list has to be put back before writing; the other
    // top-level entries stay as they were.
    top.insert(QStringLiteral("$objects"), objects);
    const auto written = PropertyList::write(top, PropertyListFormat::Binary);
    EXPECT_TRUE(written.ok());
    return written.ok() ? *written : QByteArray();
}

// Applies `change` to every archived object of `className`.
std::function<void(QVariantList&)> onClass(const QString& className, std::function<void(QVariantMap&)> change)
{
    // Captures by value: the returned function runs later, when the parameters and the temporaries
    // passed for them are gone.
    return [=](QVariantList& objects) {
        for (QVariant& object : objects) {
            QVariantMap fields = object.toMap();
            // An entry that is not a map converts to an empty one, does not match and is left
            // untouched.
            if (fields.value(QStringLiteral("$class")).toString() == className) {
                change(fields);
                // `fields` is a copy, so the change reaches the archive only through this
                // assignment.
                object = fields;
            }
        }
    };
}

struct DamageCase {
    const char* name;
    std::function<void(QVariantList&)> change;
};

// Derives from the fixture above so that its SetUp() runs before each damage case too.
class DamagedArchive : public AttributedStringArchiving, public ::testing::WithParamInterface<DamageCase> { };

TEST_P(DamagedArchive, fails_with_a_read_error)
{
    // Two runs, of 3 and 2 characters. The second carries a color, a link and a paragraph style,
    // so that the cases which damage those find something to change.
    const AttributedString original = makeString({ { QStringLiteral("abc"), { { QStringLiteral("n"), 1 } } },
        { QStringLiteral("de"),
            { { AttributeName::foregroundColor, QColor(Qt::red) },
                { AttributeName::link, QUrl(QStringLiteral("https://x.org")) },
                { AttributeName::paragraphStyle, QVariant::fromValue(sampleParagraphStyle()) } } } });
    const QMResult<AttributedString> decoded = unarchivedAttributedString(tampered(original, GetParam().change), {});
    ASSERT_FALSE(decoded.ok());
    EXPECT_TRUE(decoded.error().is(QMCocoaErrorDomain, QMCoderReadCorruptError))
        << decoded.error().description().toStdString();
}

// Each case damages one aspect and must end in the same read error. The names become part of the
// test names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, DamagedArchive,
    ::testing::Values(DamageCase { "run_longer_than_string",
                          onClass(QStringLiteral("AttributedStringRun"),
                              [](QVariantMap& f) { f.insert(QStringLiteral("length"), 50); }) },
        DamageCase { "zero_length_run",
            onClass(
                QStringLiteral("AttributedStringRun"), [](QVariantMap& f) { f.insert(QStringLiteral("length"), 0); }) },
        DamageCase { "runs_short_of_the_string",
            [](QVariantList& objects) {
                for (QVariant& o : objects) {
                    QVariantMap f = o.toMap();
                    if (f.value(QStringLiteral("$class")) == QStringLiteral("AttributedString")) {
                        // The string grows to 8 characters while the runs still cover 5, which
                        // leaves the last 3 without a run.
                        f.insert(QStringLiteral("string"), QStringLiteral("abcdefgh"));
                        o = f;
                    }
                }
            } },
        DamageCase { "container_as_plain_value",
            onClass(QStringLiteral("AttributedStringRun"),
                [](QVariantMap& f) {
                    // Runs without the field are skipped, so the case tests a replaced value and
                    // not an added field.
                    if (f.contains(QStringLiteral("values")))
                        f.insert(QStringLiteral("values"), QVariantMap { { QStringLiteral("n"), QVariantList { 1 } } });
                }) },
        DamageCase { "link_that_is_not_a_string",
            onClass(QStringLiteral("AttributedStringRun"),
                [](QVariantMap& f) {
                    // Replaces the URL map with one whose link is a number, keeping the
                    // attribute's name valid so that just the value's type is wrong.
                    if (f.contains(QStringLiteral("urls")))
                        f.insert(QStringLiteral("urls"), QVariantMap { { QStringLiteral("link"), 7 } });
                }) },
        DamageCase { "color_component_out_of_range",
            onClass(QStringLiteral("Color"), [](QVariantMap& f) { f.insert(QStringLiteral("red"), 3.0); }) },
        DamageCase { "unknown_alignment",
            onClass(
                QStringLiteral("ParagraphStyle"), [](QVariantMap& f) { f.insert(QStringLiteral("alignment"), 99); }) },
        DamageCase { "damaged_tab_stop",
            onClass(QStringLiteral("ParagraphStyle"),
                [](QVariantMap& f) { f.insert(QStringLiteral("tabStops"), QVariantList { QStringLiteral("tab") }); }) },
        DamageCase { "built_in_renamed_to_unknown_class",
            onClass(QStringLiteral("Color"),
                [](QVariantMap& f) { f.insert(QStringLiteral("$class"), QStringLiteral("Evil")); }) }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AttributedStringArchiving, archive_limits_are_honoured)
{
    const AttributedString original = makeString({ { QStringLiteral("a"), { { QStringLiteral("n"), 1 } } },
        { QStringLiteral("b"), { { QStringLiteral("n"), 2 } } },
        { QStringLiteral("c"), { { QStringLiteral("n"), 3 } } } });
    const QMResult<QByteArray> data = archivedData(original);
    ASSERT_TRUE(data.ok());
    KeyedArchiveLimits limits;
    // The three runs differ in their value, so they stay separate and are archived as an object
    // each, which already exceeds 2.
    limits.maxObjectCount = 2;
    EXPECT_FALSE(unarchivedAttributedString(*data, {}, limits).ok());
    // Back to the defaults, so that the next refusal can come only from the input size.
    limits = {};
    // One byte less than the archive has, the tightest limit that must still refuse it.
    limits.maxInputSize = data->size() - 1;
    EXPECT_FALSE(unarchivedAttributedString(*data, {}, limits).ok());
    // The same bytes decode under the default limits, which shows that the limits caused both
    // refusals above.
    EXPECT_TRUE(unarchivedAttributedString(*data, {}).ok());
    EXPECT_FALSE(unarchivedAttributedString(QByteArray("not an archive"), {}).ok());
}

} // namespace
