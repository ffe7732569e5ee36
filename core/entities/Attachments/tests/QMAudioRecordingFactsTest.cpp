// Recording facts of audio attachments: end time, bytes, length as text,
// titles from the time.

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/services/DataModel/tests/QMTestStore.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTimeZone>

namespace {

// Checks values that a QMAudio works out from its other attributes, its stored file or the clock.
// Each test sets attributes on a recording in a store of its own and reads the derived value back.
// The directory is declared before the store because members are built in that order and the
// store's path is made from it.
class QMAudioRecordingFactsTest : public ::testing::Test {
protected:
    QMAudioRecordingFactsTest()
        : directory(testsupport::makeScratchDirectory(QStringLiteral("audio-recording")))
        , store(QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")))
    {
    }
    QMAudio* newAudio() { return QMAudio::insertInManagedObjectContext(&store.mainContext()); }
    QString directory;
    QMTestStore store;
};

} // namespace

TEST_F(QMAudioRecordingFactsTest, end_time_and_duration_follow_each_other)
{
    QMAudio* audio = newAudio();
    EXPECT_FALSE(audio->audioEndTime().isValid()) << "no date, no end";
    const QDateTime start(QDate(2024, 5, 6), QTime(9, 0), QTimeZone::utc());
    audio->setDate(start);
    audio->setDurationValue(90.5);
    // The fraction counts: 90.5 s puts the end 90,500 ms after the start.
    EXPECT_EQ(audio->audioEndTime(), start.addMSecs(90500));
    // Setting the end changes the duration, measured from the date set above.
    audio->setAudioEndTime(start.addSecs(600));
    EXPECT_DOUBLE_EQ(audio->durationValue(), 600.0);
}

TEST_F(QMAudioRecordingFactsTest, formatted_durations)
{
    // Fractions are dropped, so 65.4 gives 1:05, and a negative length counts as 0. Minutes run
    // past 59 with no hours field: 3725 = 62 x 60 + 5.
    const struct {
        double seconds;
        const char* text;
    } cases[] = { { 0, "0:00" }, { -3, "0:00" }, { 5, "0:05" }, { 65.4, "1:05" }, { 720, "12:00" }, { 3725, "62:05" } };
    QMAudio* audio = newAudio();
    for (const auto& c : cases) {
        audio->setDurationValue(c.seconds);
        EXPECT_EQ(audio->formattedDuration(), QString::fromLatin1(c.text)) << c.seconds;
    }
}

TEST_F(QMAudioRecordingFactsTest, bytes_of_the_file_or_none)
{
    QMAudio* audio = newAudio();
    EXPECT_EQ(audio->audioData(), std::nullopt) << "no digest, no file";
    const QByteArray bytes("recorded sound");
    ASSERT_TRUE(audio->importDataBytes(bytes));
    EXPECT_EQ(audio->audioData(), std::optional<QByteArray>(bytes));
    // The digest stays while the file goes, so a missing file is enough to give none.
    ASSERT_TRUE(QFile::remove(audio->dataURL().toLocalFile()));
    EXPECT_EQ(audio->audioData(), std::nullopt);
}

TEST_F(QMAudioRecordingFactsTest, titles_from_the_time_carry_the_watch_symbol_only_from_a_watch)
{
    QMAudio* audio = newAudio();
    audio->addTitleWithCurrentTime(false);
    const QString plain = audio->title();
    EXPECT_FALSE(plain.isEmpty());
    EXPECT_TRUE(plain.at(0).isDigit()) << qPrintable(plain);

    audio->addTitleWithCurrentTime(true);
    // U+231A is the watch, U+FE0F asks for its emoji form, and a space separates it from the time.
    EXPECT_TRUE(audio->title().startsWith(QString::fromUtf16(u"\u231A\uFE0F "))) << qPrintable(audio->title());

    const QDateTime start(QDate(2024, 5, 6), QTime(9, 0));
    audio->addTitleWithStartAndEndTimes(false, start, start.addSecs(3600));
    EXPECT_FALSE(audio->title().isEmpty());
    EXPECT_NE(audio->title(), plain);
}
