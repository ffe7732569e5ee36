// Property descriptions: padded and indented lines, self references, bytes, collections, the ignore
// list and byte counts.
#include "core/foundation/Appearance/QMPropertyDescription.h"

#include <gtest/gtest.h>

namespace {

// A describable object whose property list each test fills in directly. The base class builds the
// text from the two overrides, and the class name appears where an object refers to itself.
class DescribedSample : public QMPropertyDescribing {
public:
    QList<QMDescribedProperty> properties;
    QString qm_className() const override { return QStringLiteral("Sample"); }
    QList<QMDescribedProperty> qm_declaredProperties() const override { return properties; }
};

} // namespace

TEST(QMPropertyDescription, lines_are_padded_and_indented)
{
    DescribedSample sample;
    // "description" is on the ignore list and drops out of both the names and the text. It does
    // not widen the column either: names are padded to the five letters of "count". True is
    // printed as 1 and an invalid variant as (null).
    sample.properties = { { QStringLiteral("name"), QStringLiteral("Ann") }, { QStringLiteral("count"), 3 },
        { QStringLiteral("description"), QStringLiteral("left out") }, { QStringLiteral("on"), true },
        { QStringLiteral("none"), QVariant() } };

    EXPECT_EQ(sample.qm_propertyNames(),
        (QStringList {
            QStringLiteral("name"), QStringLiteral("count"), QStringLiteral("on"), QStringLiteral("none") }));
    EXPECT_EQ(sample.qm_propertyDescription(),
        QStringLiteral("{\n\tname  : Ann\n\tcount : 3\n\ton    : 1\n\tnone  : (null)\n}"));
    // One level of indent puts four spaces before every line, braces included, and the tab before
    // each property stays.
    EXPECT_EQ(sample.qm_propertyDescriptionWithIndent(1),
        QStringLiteral("    {\n    \tname  : Ann\n    \tcount : 3\n    \ton    : 1\n    \tnone  : (null)\n    }"));
}

TEST(QMPropertyDescription, self_references_bytes_and_collections)
{
    DescribedSample sample;
    const QByteArray longBytes(200, '\x01');
    // The first property points back to the sample itself. Describing it by its properties again
    // would never end, so its class name and address are expected instead.
    sample.properties = { { QStringLiteral("me"), QVariant::fromValue<const QMPropertyDescribing*>(&sample) },
        { QStringLiteral("data"), longBytes }, { QStringLiteral("short"), QByteArray("\x0a\x0b", 2) },
        { QStringLiteral("list"), QVariantList { 1, QStringLiteral("b") } } };

    const QStringList lines = sample.qm_propertyDescription().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[1],
        QStringLiteral("\tme    : <Sample: %1>").arg(QString::asprintf("%p", static_cast<const void*>(&sample))));
    // Four bytes print as eight digits and a space, so "<" and 11 groups make 100 characters.
    // Taking 99 drops the last space, which leaves 44 of the 200 bytes before the dots and the
    // full count.
    const QString dataText = QStringLiteral("<") + QStringLiteral("01010101 ").repeated(11);
    EXPECT_EQ(lines[2], QStringLiteral("\tdata  : %1... (200 bytes)").arg(dataText.left(99)));
    EXPECT_EQ(lines[3], QStringLiteral("\tshort : <0a0b>"));
    // A collection starts on a new line and spans several, so everything after its label is
    // compared at once. The brackets are indented by four spaces and the elements by eight.
    EXPECT_EQ(sample.qm_propertyDescription().section(QStringLiteral("\tlist  : "), 1),
        QStringLiteral("\n    (\n        1,\n        b\n    )\n}"));
}

TEST(QMPropertyDescription, ignore_list_and_byte_counts)
{
    // Compared as a set, so the order of the ignored names does not matter.
    EXPECT_EQ(QMPropertyDescribing::qm_nsObjectPropertyNames(),
        (QSet<QString> { "hash", "superclass", "description", "debugDescription" }));
    EXPECT_EQ(QMByteCountDescription(0), QStringLiteral("0 bytes"));
    EXPECT_EQ(QMByteCountDescription(1023), QStringLiteral("1023 bytes"));
    EXPECT_EQ(QMByteCountDescription(1024), QStringLiteral("1 KB"));
    // The unit changes at 1024, not at 1000, and 1536 / 1024 is 1.5. Whole results are written
    // without a decimal part.
    EXPECT_EQ(QMByteCountDescription(1536), QStringLiteral("1.5 KB"));
    EXPECT_EQ(QMByteCountDescription(3 * 1024 * 1024), QStringLiteral("3 MB"));
}
