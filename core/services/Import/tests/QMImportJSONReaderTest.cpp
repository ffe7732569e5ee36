// The streaming reader of export documents: the same values as parsing the
// document whole, its checks before anything is made, and reading as the
// bytes arrive.

#include "core/services/Import/QMImportJSONReader.h"

#include "core/services/Import/QMImporterError.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Checks the two passes over an export document: survey() goes through it, judges its shape and
// gathers the entry count and identifiers, then readEntries() takes that survey and hands the
// entry objects to a callback one by one. readDocument() runs both over one buffer and leaves out
// the second when the first fails, so no entries are collected then. What is read is compared with
// Qt's own parser. The last two tests call the passes directly, to end the reading from the
// callback and to measure how far the buffer was read at each entry.
struct ReadDocument {
    QMResult<QMImportJSONReader::Survey> survey = QMImportJSONReader::Survey();
    QVariantList entries;
    QMStatus read;
};

ReadDocument readDocument(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ReadDocument result;
    result.survey = QMImportJSONReader::survey(buffer);
    // The second argument is where the document begins in the buffer: 0 here, 6 in the test that
    // starts in mid-stream.
    if (result.survey)
        result.read = QMImportJSONReader::readEntries(buffer, 0, *result.survey, [&](QVariantMap&& object) {
            result.entries.append(std::move(object));
            return QMStatus();
        });
    return result;
}

// The entries as QJsonDocument gives them.
QVariantList entriesParsedWhole(const QByteArray& bytes)
{
    // Missing or non-array "entries" give an empty list here and no error, so this serves as a
    // reference only for documents whose survey succeeded.
    return QJsonDocument::fromJson(bytes).object().value(QStringLiteral("entries")).toArray().toVariantList();
}

TEST(QMImportJSONReader, entry_objects_read_as_the_whole_document_parses_them)
{
    // count takes in each element of the list, identifiers only non-empty strings under an entry's
    // own "uuid": the repeated keys case has five entries but lists just "C". The numbers among
    // the scalars sit where types change: 3 against 3.0, values just past or well past the 64-bit
    // range, and 9007199254740993, which is 2^53 + 1 and has no exact double.
    const struct {
        const char* what;
        QByteArray document;
        qint64 count;
        QStringList identifiers;
    } cases[] = {
        { "empty list", R"({"entries":[]})", 0, {} },
        { "scalars", R"({"metadata":{"version":"1.0"},"entries":[{"uuid":"A","text":"caf\u00e9 \"q\"","starred":true,
             "isPinned":false,"gone":null,"n":3,"d":2.5,"whole":3.0,"e":1e2,"big":12345678901234567890,
             "low":-9223372036854775809,"tiny":1e-5,"exact":9007199254740993}]})",
            1, { "A" } },
        { "nesting", R"({"entries":[{"photos":[{"md5":"x","size":[1,[2,{"deep":[]}]]}],"location":{"region":
             {"center":{"latitude":1.5,"longitude":-2}}}},{"uuid":"B","tags":["a",{"name":"b"}]}]})",
            2, { "B" } },
        // A key given twice keeps its last value, "uuid" too; empty and
        // non-string identifiers are not listed.
        { "repeated keys", R"({"entries":[{"uuid":"first","uuid":"C","text":"a","text":"b"},{"uuid":""},
             {"uuid":5},{"uuid":{"x":"D"}},{"note":{"uuid":"nested"}}]})",
            5, { "C" } },
        // The last "entries" of the root counts.
        { "two entries keys", R"({"entries":[{"uuid":"old"}],"entries":[{"uuid":"E"},{"uuid":"F"}]})", 2,
            { "E", "F" } },
        { "leading space and byte-order mark", "\xEF\xBB\xBF \n{\"entries\":[{\"uuid\":\"G\"}]}\n", 1, { "G" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadDocument read = readDocument(c.document);
        ASSERT_TRUE(read.survey.ok()) << read.survey.error().description().toStdString();
        EXPECT_EQ(read.survey->entryCount, c.count);
        EXPECT_EQ(read.survey->identifiers, c.identifiers);
        ASSERT_TRUE(read.read.ok()) << read.read.error().description().toStdString();
        const QVariantList expected = entriesParsedWhole(c.document);
        // Must hold before the loop, which indexes both lists by the expected size.
        ASSERT_EQ(read.entries.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const QVariantMap got = read.entries[i].toMap();
            const QVariantMap want = expected[i].toMap();
            EXPECT_EQ(got, want) << "entry " << i;
            // QVariant compares numbers across types, so an integer 3 equals a double 3.0 above;
            // the type ids tell them apart. Only the entry's own keys are walked, not nested
            // values.
            for (auto it = want.begin(); it != want.end(); ++it)
                EXPECT_EQ(got.value(it.key()).typeId(), it.value().typeId()) << it.key().toStdString();
        }
    }
}

TEST(QMImportJSONReader, documents_of_another_shape_or_no_json_fail_before_any_entry)
{
    // A good entry before the stray element, or a good list before the last "entries", does not
    // save a document: the survey judges it whole, so it fails before an entry is handed over.
    const struct {
        const char* what;
        QByteArray document;
        bool wrongShape; // else a parse error
    } cases[] = {
        { "no entries", R"({"metadata":{}})", true },
        { "empty root", "{}", true },
        { "array root", R"([{"uuid":"x"}])", true },
        { "entries an object", R"({"entries":{"uuid":"x"}})", true },
        { "an element no object", R"({"entries":[{"text":"ok"},"stray"]})", true },
        { "the last entries no array", R"({"entries":[{"text":"ok"}],"entries":5})", true },
        { "cut off", R"({"entries":[{"text":"cut off)", false },
        { "garbage after the end", R"({"entries":[]} x)", false },
        { "nothing", "", false },
        // The shape is wrong, but the document is no JSON: the parse error wins.
        { "wrong and broken", R"([1, 2)", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadDocument read = readDocument(c.document);
        ASSERT_FALSE(read.survey.ok());
        // Compares two truth values, so it works both ways: a wrong shape must give
        // parsedJSONIncorrect and a parse error must not.
        EXPECT_EQ(QMImporterErrorIs(read.survey.error(), QMImporterError::parsedJSONIncorrect), c.wrongShape);
        if (!c.wrongShape) {
            EXPECT_EQ(read.survey.error().domain(), QMImportJSONErrorDomain);
            EXPECT_FALSE(read.survey.error().description().isEmpty());
        }
    }
}

TEST(QMImportJSONReader, an_error_of_an_entry_ends_the_reading)
{
    QBuffer buffer;
    buffer.setData(R"({"entries":[{"n":1},{"n":2},{"n":3}]})");
    buffer.open(QIODevice::ReadOnly);
    const QMResult<QMImportJSONReader::Survey> survey = QMImportJSONReader::survey(buffer);
    ASSERT_TRUE(survey.ok());
    QList<qlonglong> seen;
    // The return type is spelled out because the branches return a QMError and {}, from which none
    // could be deduced.
    const QMStatus read = QMImportJSONReader::readEntries(buffer, 0, *survey, [&](QVariantMap&& object) -> QMStatus {
        seen.append(object.value(QStringLiteral("n")).toLongLong());
        if (seen.size() == 2)
            return QMError::fromRecord(
                QStringLiteral("test"), 9, { { QMLocalizedDescriptionKey, QStringLiteral("full") } });
        return {};
    });
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().code(), 9);
    // The third entry is never handed over, and the callback's own error, code 9, comes back as
    // the result of readEntries().
    EXPECT_EQ(seen, (QList<qlonglong> { 1, 2 }));
}

// A buffer that counts how far it was read.
class CountingBuffer : public QBuffer {
public:
    // The highest offset from the start of the buffer that a read has reached; it only grows until
    // the test sets it back.
    qint64 furthest = 0;

protected:
    qint64 readData(char* data, qint64 length) override
    {
        const qint64 read = QBuffer::readData(data, length);
        // pos() is still the start of this read, as QIODevice moves it on after readData()
        // returns, so the length is added. A failed read gives -1 and counts as 0.
        furthest = std::max(furthest, pos() + std::max<qint64>(read, 0));
        return read;
    }
};

TEST(QMImportJSONReader, entries_arrive_while_the_document_is_still_being_read)
{
    // About 4 MB of entries; the reader starts from the middle of a stream.
    QByteArray document = "prefix{\"entries\":[";
    const QByteArray text(1000, 'w');
    for (int i = 0; i < 4000; ++i)
        document += (i ? ",{\"n\":" : "{\"n\":") + QByteArray::number(i) + ",\"text\":\"" + text + "\"}";
    document += "]}";
    CountingBuffer buffer;
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly);
    // Skips the 6 bytes of "prefix". The same 6 goes to readEntries(), which has to return to the
    // start of the document and not of the buffer.
    ASSERT_TRUE(buffer.seek(6));
    const QMResult<QMImportJSONReader::Survey> survey = QMImportJSONReader::survey(buffer);
    ASSERT_TRUE(survey.ok()) << survey.error().description().toStdString();
    EXPECT_EQ(survey->entryCount, 4000);

    // The survey has already read to the end, so without this reset each entry would seem to
    // arrive after the whole document.
    buffer.furthest = 0;
    std::vector<qint64> readBy;
    ASSERT_TRUE(QMImportJSONReader::readEntries(buffer, 6, *survey, [&](QVariantMap&& object) {
        // readBy has one element for each entry before this one, so its size is the number
        // expected here, 0 for the first.
        EXPECT_EQ(object.value(QStringLiteral("n")).toLongLong(), qlonglong(readBy.size()));
        readBy.push_back(buffer.furthest);
        return QMStatus();
    }).ok());
    ASSERT_EQ(readBy.size(), 4000u);
    // No more than the reader's own piece ahead of the entry it hands over.
    EXPECT_LT(readBy.front(), 128 * 1024);
    // Index 1999 is the 2000th of 4000 entries. The first half is slightly shorter than the
    // second, its numbers having fewer digits, so this entry ends before the middle, and 131072
    // bytes are allowed on top for reading ahead.
    EXPECT_LT(readBy[1999], document.size() / 2 + 128 * 1024);
}

} // namespace
