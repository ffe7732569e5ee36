// Strings of an import document are bounded while they stream in: what
// lies past the limit is dropped without splitting an escape, a character
// or a surrogate pair, the document stays valid JSON, and an entry's text
// comes in whole unless it is longer than a document may hold.

#include "core/services/Import/tests/ImportTestSupport.h"

#include "core/entities/Editor/Editing/QMEditorEditingDelegate.h"
#include "core/services/Import/QMImportJSON.h"
#include "core/services/Import/QMImportJSONReader.h"
#include "core/services/Import/QMImportJSONStringCap.h"

#include <QJsonArray>

#include <istream>
#include <string>

namespace {

// Reads the whole document through a cap of `units` per string and returns what came out. The
// count of cut strings is taken after the stream is drained, because strings are cut while they
// are read. Callers that do not need the count pass no pointer.
QByteArray passThrough(const QByteArray& document, qint64 units, qint64* cut = nullptr)
{
    QBuffer device;
    device.setData(document);
    device.open(QIODevice::ReadOnly);
    QMImportJSONStringCap cap(device, units);
    std::istream stream(&cap);
    // The extra parentheses around the first iterator make this a variable; without them the line
    // would declare a function. These iterators hand over raw bytes, so white space in the
    // document is not skipped.
    std::string out((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (cut)
        *cut = cap.cutStrings();
    return QByteArray::fromStdString(out);
}

TEST(ImportJSONStringCap, strings_are_cut_at_the_limit_and_the_document_stays_json)
{
    // The limit used below is 5, counted in UTF-16 units and not in bytes: six two-byte letters
    // come out as five, and a four-byte character takes two units, so "ab", the character and "c"
    // fill the limit. An escaped pair that begins at the fifth unit is finished, which leaves that
    // row with six. The literals are broken before "cdef" because those letters would otherwise be
    // read as more hex digits of \x80.
    const struct {
        const char* label;
        QByteArray document;
        QByteArray expected;
        qint64 cut;
    } cases[] = {
        { "short strings pass", R"({"a":"abc","b":[1,"de"]})", R"({"a":"abc","b":[1,"de"]})", 0 },
        { "a long value is cut", R"({"a":"abcdefgh","b":2})", R"({"a":"abcde","b":2})", 1 },
        { "a long key is cut too", R"({"abcdefgh":1})", R"({"abcde":1})", 1 },
        { "an escape counts one", R"({"a":"ab\ncdefg"})", R"({"a":"ab\ncd"})", 1 },
        { "an escape past the limit goes whole", R"({"a":"abcde\u00e9f"})", R"({"a":"abcde"})", 1 },
        { "a pair of escapes is never split", R"({"a":"abcd\uD83D\uDE00xyz"})", R"({"a":"abcd\uD83D\uDE00"})", 1 },
        { "an escaped quote in the dropped part", R"({"a":"abcdefg\"hij","b":"k"})", R"({"a":"abcde","b":"k"})", 1 },
        { "an escaped backslash before the end", R"({"a":"abcdefg\\","b":"k"})", R"({"a":"abcde","b":"k"})", 1 },
        { "multi-byte characters are kept whole", "{\"a\":\"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\"}",
            "{\"a\":\"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\"}", 1 },
        { "a four-byte character counts two",
            "{\"a\":\"ab\xF0\x9F\x98\x80"
            "cdef\"}",
            "{\"a\":\"ab\xF0\x9F\x98\x80"
            "c\"}",
            1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Starts at a value that no row expects, so a count that was not written fails the check
        // below.
        qint64 cut = -1;
        const QByteArray out = passThrough(c.document, 5, &cut);
        EXPECT_EQ(out.toStdString(), c.expected.toStdString());
        EXPECT_EQ(cut, c.cut);
        // This also fails when an expected text in the table is itself not valid JSON, which the
        // comparison above would let through.
        QJsonParseError error;
        QJsonDocument::fromJson(out, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    }
}

TEST(ImportJSONStringCap, a_long_document_passes_in_pieces_with_only_its_long_string_cut)
{
    // Longer than the buffer, so strings and escapes straddle its pieces.
    QByteArray document = "{\"entries\":[";
    // Each of these texts decodes to at most sixteen units, far below the limit of 1,000, so a
    // wrong cut among them would raise the count above 1.
    for (int i = 0; i < 3000; ++i)
        document += "{\"text\":\"entry \\\"" + QByteArray::number(i) + "\\\" \\u00e9t\\u00e9\"},";
    document += "{\"text\":\"" + QByteArray(300000, 'x') + "\"}]}";
    qint64 cut = 0;
    const QByteArray out = passThrough(document, 1000, &cut);
    EXPECT_EQ(cut, 1);
    const QJsonArray entries = QJsonDocument::fromJson(out).object().value("entries").toArray();
    ASSERT_EQ(entries.size(), 3001);
    EXPECT_EQ(entries[1234].toObject().value("text").toString(), QString::fromUtf8("entry \"1234\" \xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(entries[3000].toObject().value("text").toString(), QString(1000, u'x'));
}

TEST(ImportJSONStringCap, an_imported_text_is_kept_whole_up_to_what_a_document_holds_and_a_cut_one_is_named)
{
    importtest::ImportStore store(QStringLiteral("import-long-text"));
    const qsizetype limit = QMImportJSONReader::maximumStringUnits;
    // Longer than the editor takes: kept whole, rich text and all.
    const QString longText = QString(QMEditorEditingDelegate::maximumTextLength + 1000, u'l');
    // The cut falls between the halves of a pair: the pair goes whole.
    const QString tooLong = QString(limit - 1, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + QString(1000, u'b');
    // The dates are a day apart, and the checks below index the stored entries in this order.
    const QList<QJsonObject> entries {
        QJsonObject { { "uuid", "11111111111111111111111111111111" }, { "creationDate", "2020-01-02T03:04:05Z" },
            { "text", tooLong }, { "richText", "{\"contents\":[{\"text\":\"whole\"}]}" } },
        QJsonObject { { "uuid", "22222222222222222222222222222222" }, { "creationDate", "2020-01-03T03:04:05Z" },
            { "text", longText }, { "richText", "{\"contents\":[{\"text\":\"kept\"}]}" } },
        QJsonObject { { "uuid", "33333333333333333333333333333333" }, { "creationDate", "2020-01-04T03:04:05Z" },
            { "text", "short" } },
    };
    const QString archive = store.path(QStringLiteral("Long.zip"));
    importtest::writeImportArchive(archive, { { "Long.json", importtest::exportDocument(entries) } });
    auto importer = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(archive));
    const std::optional<QMError> error = importtest::runImport(importer);
    ASSERT_FALSE(error.has_value()) << error->description().toStdString();
    const QList<QMEntry*> stored = store.entriesOf(QStringLiteral("Long"));
    ASSERT_EQ(stored.size(), 3);
    // The pair would have taken units `limit` and `limit` + 1. Keeping its first half would fill
    // the limit but leave a lone surrogate, so the text ends one unit short.
    EXPECT_EQ(stored[0]->markdownText(), QString(limit - 1, u'a'));
    // A cut entry comes in without its rich text, while the entry below that is merely longer than
    // the editor takes keeps its own.
    EXPECT_FALSE(stored[0]->richTextJSON().contains(QStringLiteral("whole")));
    EXPECT_EQ(stored[1]->markdownText().size(), longText.size());
    EXPECT_TRUE(stored[1]->richTextJSON().contains(QStringLiteral("kept")));
    EXPECT_EQ(stored[2]->markdownText(), QStringLiteral("short"));
    EXPECT_EQ(importer->totalEntryCount(), 3);
    // The long second entry was not shortened, so it does not count as cut.
    EXPECT_EQ(importer->cutEntryCount(), 1);
    ASSERT_EQ(importer->cutEntryTitles().size(), 1);
    EXPECT_TRUE(importer->cutEntryTitles().first().startsWith(QStringLiteral("aaa")))
        << importer->cutEntryTitles().first().left(100).toStdString();
}

} // namespace
