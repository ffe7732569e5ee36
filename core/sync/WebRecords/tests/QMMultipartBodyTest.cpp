// Multipart bodies: type texts, empty bodies, framed parts, the content type, fresh boundaries and
// unsafe names.
#include "core/sync/WebRecords/QMMultipartBody.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace multipart_body_test {

using Type = MultipartBody::MultipartType;

TEST(QMMultipartBody, type_texts_round_trip_and_nothing_else_reads)
{
    // Reading is an exact match: a capital letter, a trailing space, an unlisted subtype and the
    // empty text all give no type.
    const std::vector<std::pair<QString, std::optional<Type>>> cases = {
        { "multipart/form-data", Type::formData },
        { "multipart/mixed", Type::generic },
        { "multipart/related", Type::related },
        { "multipart/Related", std::nullopt },
        { "multipart/related ", std::nullopt },
        { "multipart/alternative", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& [text, type] : cases) {
        EXPECT_EQ(MultipartBody::typeFromRawValue(text), type) << text.toStdString();
        // Just the three known types have a text to write back, and it must equal the one that was
        // read.
        if (type) {
            EXPECT_EQ(MultipartBody::rawValue(*type), text);
        }
    }
}

TEST(QMMultipartBody, an_empty_body_is_the_closing_line_alone)
{
    MultipartBody body(Type::formData, QStringLiteral("Boundary-ab"));
    // With no parts there is no opening delimiter and no line break before or after the closing
    // one.
    EXPECT_EQ(body.bodyData(), QByteArray("--Boundary-ab--"));
}

TEST(QMMultipartBody, parts_are_framed_in_order_with_their_disposition)
{
    // The length is passed because the first byte is zero and would otherwise end the data at
    // once. The content also holds a line break and the delimiter text, which must come out byte
    // for byte.
    const QByteArray blob("\x00\xff\r\n--Boundary-ab\x01", 17);
    MultipartBody related(Type::related, QStringLiteral("Boundary-ab"));
    // A ready made segment without a name gets a bare attachment disposition and keeps its own
    // content type.
    ASSERT_TRUE(related.addPart(MultipartSegment::withData(blob, std::nullopt, QStringLiteral("vnd/sealed"))));
    // Text given with a name gets no file name and defaults to UTF-8 plain text, so the accented
    // letter is written as the two bytes C3 A9.
    ASSERT_TRUE(related.addPart(QStringLiteral("caf\u00e9"), QStringLiteral("meta.json")));
    // Bytes given with a name use it twice, as name and as filename, and default to
    // application/octet-stream.
    ASSERT_TRUE(related.addPart(QByteArray("raw"), QStringLiteral("key-1")));
    // A blank line ends the headers of a part, and the line break before the next delimiter
    // belongs to the framing, not to the content. Receivers split on these exact bytes, so the
    // whole body is compared.
    const QByteArray expected = QByteArray("--Boundary-ab\r\n"
                                           "Content-Disposition: attachment\r\n"
                                           "Content-Type: vnd/sealed\r\n\r\n")
        + blob
        + "\r\n--Boundary-ab\r\n"
          "Content-Disposition: attachment; name=\"meta.json\"\r\n"
          "Content-Type: text/plain; charset=utf-8\r\n\r\n"
          "caf\xc3\xa9\r\n"
          "--Boundary-ab\r\n"
          "Content-Disposition: attachment; name=\"key-1\"; filename=\"key-1\"\r\n"
          "Content-Type: application/octet-stream\r\n\r\n"
          "raw\r\n"
          "--Boundary-ab--";
    EXPECT_EQ(related.bodyData(), expected);

    MultipartBody form(Type::formData, QStringLiteral("Boundary-ab"));
    // In this overload the content type comes before the name, and the name may be absent.
    ASSERT_TRUE(form.addPart(QByteArray("x"), QStringLiteral("text/csv"), std::nullopt));
    // The disposition follows the type of the body: form-data here, attachment in the related body
    // above. QList::value gives a default segment if the list is empty, so a failure is reported
    // without an out of range read.
    EXPECT_EQ(form.segments().value(0).disposition, QStringLiteral("form-data"));
    EXPECT_TRUE(form.bodyData().startsWith("--Boundary-ab\r\nContent-Disposition: form-data\r\n"));
}

TEST(QMMultipartBody, content_type_names_the_type_and_boundary)
{
    MultipartBody body(Type::related);
    // The boundary was generated, so the expected header is built from the body's own identifier.
    // The header must carry the same boundary as the data, or a receiver cannot find the parts.
    EXPECT_EQ(body.contentType(), QStringLiteral("multipart/related; boundary=") + body.boundaryIdentifier());
    MultipartBody mixed(Type::generic, QStringLiteral("Boundary-1"));
    EXPECT_EQ(mixed.contentType(), QStringLiteral("multipart/mixed; boundary=Boundary-1"));
}

TEST(QMMultipartBody, fresh_boundaries_are_four_hex_numbers_and_differ)
{
    // Numbers written without leading zeros vary in length: four of them with one to eight digits
    // each give 4 to 32 digits in total.
    const QRegularExpression shape(QStringLiteral("^Boundary-[0-9a-f]{4,32}$"));
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        MultipartBody body(Type::formData);
        EXPECT_TRUE(shape.match(body.boundaryIdentifier()).hasMatch()) << body.boundaryIdentifier().toStdString();
        seen.insert(body.boundaryIdentifier());
    }
    // Asks for two different values among twenty rather than twenty, so a chance repeat does not
    // fail the test.
    EXPECT_GT(seen.size(), 1);
}

TEST(QMMultipartBody, names_outside_the_safe_set_are_refused_and_leave_the_body_alone)
{
    // Names end up inside a quoted header parameter, where a quote would close the value and a
    // line break would start a new header. Space, semicolon and equals sign are harmless between
    // quotes and pass; control characters, slashes and letters outside ASCII do not.
    const std::vector<std::pair<QString, bool>> cases = {
        { "envelope", true },
        { "thumbnail.IMG-1", true },
        { "A.b-9", true },
        { "Master Key - 1234", true },
        { "a b", true },
        { "a_b", true },
        { "a;b=c", true },
        { "", false },
        { "a/b", false },
        { "x\"; filename=\"evil", false },
        { "\"", false },
        { "x\\", false },
        { "x\r\nX-Injected: 1", false },
        { "x\r", false },
        { "x\ny", false },
        { "a\tb", false },
        { "a\x7f", false },
        { QString(QChar(0)), false },
        { QString::fromUtf8("caf\xc3\xa9"), false },
    };
    for (const auto& [name, safe] : cases) {
        EXPECT_EQ(QMIsSafeMultipartName(name), safe) << name.toStdString();
        // A new body for each name makes the segment count below exactly 1 or 0.
        MultipartBody body(Type::related, QStringLiteral("Boundary-ab"));
        const QMStatus added = body.addPart(QByteArray("x"), name);
        EXPECT_EQ(added.ok(), safe) << name.toStdString();
        EXPECT_EQ(body.segments().size(), safe ? 1 : 0) << name.toStdString();
        // The error is read for refused names alone, as a successful status has none to compare.
        if (!safe) {
            EXPECT_EQ(added.error().domain(), QMMultipartErrorDomain);
            EXPECT_EQ(added.error().code(), QMMultipartErrorInvalidPartName);
        }
        // A file name alone is checked as strictly.
        MultipartSegment segment = MultipartSegment::withString(QStringLiteral("t"), QStringLiteral("ok"));
        // The name stays valid, so the file name decides the result. An empty file name is refused
        // too, not treated as absent.
        segment.filename = name;
        EXPECT_EQ(body.addPart(segment).ok(), safe) << name.toStdString();
    }
    MultipartBody body(Type::related, QStringLiteral("Boundary-ab"));
    // The content type is written into a header as well, so a line break in it is refused although
    // the name is fine.
    EXPECT_FALSE(body.addPart(QByteArray("x"), QStringLiteral("text/plain\r\nX-Evil: 1"), QStringLiteral("ok")));
}

TEST(QMMultipartEncoder, builds_form_data_parts)
{
    QMMultipartEncoder encoder(QStringLiteral("Boundary-1f"));
    // Here the name comes before the content type, the reverse of MultipartBody::addPart. Both are
    // strings, so swapped arguments would still compile.
    ASSERT_TRUE(encoder.addDataPart(QByteArray("{}"), QStringLiteral("envelope"), QStringLiteral("application/json")));
    ASSERT_TRUE(encoder.addStringPart(QStringLiteral("hi"), QStringLiteral("note"), QStringLiteral("text/markdown")));
    ASSERT_TRUE(encoder.addStringPart(QStringLiteral("yo"), QStringLiteral("plain")));
    // The refused part sits between the accepted ones and the output check, which shows that it
    // leaves nothing behind in the body.
    EXPECT_FALSE(encoder.addDataPart(QByteArray("{}"), QStringLiteral("../x"), QStringLiteral("application/json")));
    EXPECT_EQ(encoder.bodyData(),
        QByteArray("--Boundary-1f\r\n"
                   "Content-Disposition: form-data; name=\"envelope\"; filename=\"envelope\"\r\n"
                   "Content-Type: application/json\r\n\r\n{}\r\n"
                   "--Boundary-1f\r\n"
                   "Content-Disposition: form-data; name=\"note\"\r\n"
                   "Content-Type: text/markdown\r\n\r\nhi\r\n"
                   "--Boundary-1f\r\n"
                   "Content-Disposition: form-data; name=\"plain\"\r\n"
                   "Content-Type: text/plain; charset=utf-8\r\n\r\nyo\r\n"
                   "--Boundary-1f--"));
    EXPECT_EQ(encoder.boundaryIdentifier(), QStringLiteral("Boundary-1f"));
    // Two encoders made without a boundary each generate their own.
    EXPECT_NE(QMMultipartEncoder().boundaryIdentifier(), QMMultipartEncoder().boundaryIdentifier());
}

} // namespace multipart_body_test
