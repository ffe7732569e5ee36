// The entry upload file: byte-exact plain bodies, sealed content and thumbnails, deletions,
// boundaries and unsafe moment identifiers.
#include "core/sync/NetServices/Transfers/QMNSEntryUploadFile.h"
#include "core/sync/NetServices/tests/QMNSEntryUploadFakes.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace netservices_test;

namespace entry_upload_file_test {

// No data and empty data are different inputs: nullopt means that there are no bytes at hand, an
// empty QByteArray that there are bytes but none in them.
QMNSUploadMoment moment(const QString& id, QMNSUploadMomentKind kind, std::optional<QByteArray> data, QString md5 = {})
{
    return { id, kind, true, std::move(data), std::move(md5) };
}

// The entry is always a FakeUploadEntry, which a later test relies on when it casts entryValue
// back to that type.
std::shared_ptr<FakeUploadRevision> revisionWithMoments(std::vector<QMNSUploadMoment> moments)
{
    auto entry = std::make_shared<FakeUploadEntry>();
    entry->momentList = std::move(moments);
    auto revision = std::make_shared<FakeUploadRevision>();
    revision->entryValue = entry;
    return revision;
}

// Spells out the expected bytes by hand instead of using the encoder under test. The boundary is
// fixed, so tests must pass "Boundary-1f". The final line break belongs to the part; the closing
// delimiter that follows the last part has none.
QByteArray part(const QByteArray& name, const QByteArray& type, const QByteArray& bytes)
{
    return "--Boundary-1f\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"" + name
        + "\"\r\nContent-Type: " + type + "\r\n\r\n" + bytes + "\r\n";
}

TEST(QMNSEntryUploadFile, plain_journal_body_is_byte_exact)
{
    // Of these five moments only IMG-1 and VID-1 produce a part. The audio, the image without data
    // and the PDF with empty data are left out without an error. The length 6 must be given,
    // because the zero byte would otherwise end the literal after 4 bytes.
    auto revision = revisionWithMoments({
        moment("IMG-1", QMNSUploadMomentKind::image, QByteArray("\x89PNG\0\x01", 6)),
        moment("AUD-1", QMNSUploadMomentKind::audio, QByteArray("sound")),
        moment("IMG-2", QMNSUploadMomentKind::image, std::nullopt, "d41d8cd9"),
        moment("PDF-1", QMNSUploadMomentKind::pdf, QByteArray()),
        moment("VID-1", QMNSUploadMomentKind::video, QByteArray("frame")),
    });
    // An encryptor is present but "J1" is not set up for encryption, so its mere presence must not
    // seal anything.
    FakeEncryptor encryptor;
    auto body = QMNSMakeEntryUploadBody(*revision, "E1", "J1", &encryptor, "Boundary-1f");
    ASSERT_TRUE(body) << body.error().description().toStdString();
    // The order is part of the check: envelope, content, then thumbnails in the order of the
    // moments.
    const QByteArray expected = part("envelope", "application/json", R"({"revision":7})")
        + part("content", "application/json", R"({"id":"E1","text":"hello"})")
        + part("thumbnail.IMG-1", "application/octet-stream", QByteArray("\x89PNG\0\x01", 6))
        + part("thumbnail.VID-1", "application/octet-stream", "frame") + "--Boundary-1f--";
    EXPECT_EQ(body->data, expected);
    EXPECT_EQ(body->boundary, "Boundary-1f");
}

TEST(QMNSEntryUploadFile, encrypted_journal_seals_content_and_every_thumbnail)
{
    auto revision = revisionWithMoments({ moment("IMG-1", QMNSUploadMomentKind::image, QByteArray("pix")) });
    FakeEncryptor encryptor;
    auto body = QMNSMakeEntryUploadBody(*revision, "E1", "enc-J", &encryptor, "Boundary-1f");
    ASSERT_TRUE(body);
    // The envelope stays readable even in an encrypted journal. The content changes its part name
    // and type as well as its bytes, while a thumbnail keeps both and only has its bytes wrapped,
    // here "pix" as "Q7[pix]".
    const QByteArray expected = part("envelope", "application/json", R"({"revision":7})")
        + part("encrypted-content", "vnd/quillmark-encrypted", R"(Q7[{"id":"E1","text":"hello"}])")
        + part("thumbnail.IMG-1", "application/octet-stream", "Q7[pix]") + "--Boundary-1f--";
    EXPECT_EQ(body->data, expected);
}

TEST(QMNSEntryUploadFile, a_deletion_without_entry_holds_the_envelope_alone)
{
    FakeUploadRevision revision;
    revision.deletion = true;
    // The encryptor may be null, since there is no entry to seal.
    auto body = QMNSMakeEntryUploadBody(revision, "E1", "J1", nullptr, "Boundary-1f");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->data, part("envelope", "application/json", R"({"revision":7})") + "--Boundary-1f--");
    EXPECT_FALSE(body->data.endsWith("\r\n"));
}

TEST(QMNSEntryUploadFile, fresh_boundaries_are_four_hex_numbers)
{
    // Four numbers of 1 to 8 hex digits each, written without padding, give 4 to 32 digits. With
    // the 9 characters of "Boundary-" that makes the lengths 13 to 41 checked below.
    const QRegularExpression shape(QStringLiteral("^Boundary-[0-9a-f]{4,32}$"));
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        QMMultipartEncoder body;
        EXPECT_TRUE(shape.match(body.boundaryIdentifier()).hasMatch()) << body.boundaryIdentifier().toStdString();
        EXPECT_GE(body.boundaryIdentifier().size(), 13);
        EXPECT_LE(body.boundaryIdentifier().size(), 41);
        seen.insert(body.boundaryIdentifier());
    }
    // Asks only that the boundaries are not one constant; it does not demand 20 different ones, so
    // a chance repeat cannot fail the test.
    EXPECT_GT(seen.size(), 1);
}

TEST(QMNSEntryUploadFile, preparation_fails_instead_of_uploading_part_of_an_entry)
{
    // setUp spoils exactly one of the three collaborators, and the expected domain and code show
    // which step stopped the work.
    struct Case {
        const char* name;
        std::function<void(FakeUploadRevision&, FakeUploadEntry&, FakeEncryptor&)> setUp;
        QString journal;
        QString domain;
        int code;
    };
    // The two sealing rows need "enc-J": for "J1" the encryptor's methods would not be called and
    // its flags would change nothing.
    const std::vector<Case> cases = {
        { "envelope", [](auto& r, auto&, auto&) { r.failSerialising = true; }, "J1", QMCocoaErrorDomain, 4866 },
        { "entry json", [](auto&, auto& e, auto&) { e.failSerialising = true; }, "J1", QMCocoaErrorDomain, 4866 },
        { "entry sealing", [](auto&, auto&, auto& c) { c.failEntry = true; }, "enc-J", "QMCryptoErrorDomain", 1 },
        { "thumbnail sealing", [](auto&, auto&, auto& c) { c.failMedia = true; }, "enc-J", "QMCryptoErrorDomain", 2 },
    };
    for (const Case& c : cases) {
        auto revision = revisionWithMoments({ moment("IMG-1", QMNSUploadMomentKind::image, QByteArray("pix")) });
        FakeEncryptor encryptor;
        c.setUp(*revision, static_cast<FakeUploadEntry&>(*revision->entryValue), encryptor);
        auto body = QMNSMakeEntryUploadBody(*revision, "E1", c.journal, &encryptor, "Boundary-1f");
        // The result holds an error and no body, even when the envelope and the content had
        // already been produced, as in the thumbnail row.
        ASSERT_FALSE(body) << c.name;
        EXPECT_EQ(body.error().domain(), c.domain) << c.name;
        EXPECT_EQ(body.error().code(), c.code) << c.name;
    }
}

TEST(QMNSEntryUploadFile, moment_identifiers_outside_the_safe_set_never_reach_a_header)
{
    // The identifier ends up inside quotes in a part header, where a quote would close the name
    // early and a line break would begin another header. Letters, digits and hyphens pass; the
    // rows show that even a dot, a space or a letter outside ASCII is refused.
    const std::vector<std::pair<QString, bool>> cases = {
        { "ABC-def-123", true },
        { "", false },
        { "a/b", false },
        { "x\"; filename=\"evil", false },
        { "x\r\nX-Injected: 1", false },
        { QString::fromUtf8("caf\xc3\xa9"), false },
        { "a b", false },
        { "a.b", false },
    };
    for (const auto& [identifier, safe] : cases) {
        EXPECT_EQ(QMNSIsSafeMomentIdentifier(identifier), safe) << identifier.toStdString();
        auto revision = revisionWithMoments({ moment(identifier, QMNSUploadMomentKind::video, QByteArray("frame")) });
        auto body = QMNSMakeEntryUploadBody(*revision, "E1", "J1", nullptr, "Boundary-1f");
        // One bad identifier fails the whole body instead of dropping that moment, so the caller
        // learns that the entry was not uploaded in full.
        EXPECT_EQ(body.ok(), safe) << identifier.toStdString();
        if (!safe) {
            EXPECT_EQ(body.error().code(), QMNSEntryUploadInvalidMomentIdentifier);
        }
    }
}

} // namespace entry_upload_file_test
