// The attachment filter: the count limit by journal type, the size rules of
// each kind of candidate, and the order of both result lists.

#include "core/entities/Attachments/Import/QMAttachmentFilter.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/av/tests/AVFixtures.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// A candidate whose size rule answers what it is told and counts its asks.
class ScriptedCandidate : public QMAttachmentContents {
public:
    // The type is fixed to image because the override below replaces the size rule, so the kind
    // has no say in it.
    ScriptedCandidate(QString name, bool sizeAllowed)
        : QMAttachmentContents(QMAttachmentType::image, std::move(name))
        , m_sizeAllowed(sizeAllowed)
    {
    }
    bool isSizeAllowed() const override
    {
        ++asks;
        return m_sizeAllowed;
    }
    // Mutable because isSizeAllowed() is const and still has to count. Tests read it to see how
    // often the filter asked.
    mutable int asks = 0;

private:
    bool m_sizeAllowed;
};

// Returns the concrete type so that a test can keep its pointer and read asks after the filter has
// run on the same object.
std::shared_ptr<ScriptedCandidate> candidate(const char* name, bool sizeAllowed = true)
{
    return std::make_shared<ScriptedCandidate>(QString::fromLatin1(name), sizeAllowed);
}

// Keeps the order of the list, which the tests compare along with the content. A candidate without
// a display name appears as "?".
QStringList names(const std::vector<QMAttachmentContentsRef>& contents)
{
    QStringList result;
    for (const QMAttachmentContentsRef& item : contents)
        result << item->displayName().value_or(QStringLiteral("?"));
    return result;
}

// Picks out one reason and keeps the order within it, so the single excluded list can be compared
// reason by reason.
QStringList names(const std::vector<QMExcludedAttachment>& excluded, QMExcludedAttachmentReason reason)
{
    QStringList result;
    for (const QMExcludedAttachment& item : excluded)
        if (item.reason == reason)
            result << item.name().value_or(QStringLiteral("?"));
    return result;
}

class QMAttachmentFilterTest : public ::testing::Test {
protected:
    QMAttachmentFilterTest()
        : directory(testsupport::makeScratchDirectory(QStringLiteral("attachment-filter")))
    {
        // The shared preferences outlive a single test, so they are created only when none exist
        // yet.
        if (!QMPrefs::sharedPrefs()) {
            QMResult<std::shared_ptr<QMPrefs>> prefs = QMPrefs::createForTesting();
            if (prefs)
                QMPrefs::setSharedPrefs(*prefs);
        }
        // Read before a test body can change the limit. The destructor puts it back even when an
        // assertion ends the test early, so no limit leaks into the next test.
        savedLimit = QMPrefs::shared().videoMaxLengthSeconds();
    }
    ~QMAttachmentFilterTest() override { QMPrefs::shared().setVideoMaxLengthSeconds(savedLimit); }

    QString path(const QString& name) const { return QDir(directory).filePath(name); }
    // A sparse file of exactly `bytes` bytes.
    QUrl fileOfSize(const QString& name, qint64 bytes) const
    {
        QFile file(path(name));
        // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(bytes));
        return QUrl::fromLocalFile(path(name));
    }
    // The frame count sets the length: 15 frames make 1.5 seconds, so ten frames are one second.
    QString movieOfFrames(const QString& name, int frames) const
    {
        EXPECT_TRUE(avfixtures::writeMovie(path(name), avfixtures::movie(32, 16, frames)));
        return path(name);
    }

    QString directory;
    qint64 savedLimit = -1;
};

} // namespace

TEST_F(QMAttachmentFilterTest, an_empty_list_gives_two_empty_lists)
{
    const QMFilteredAttachmentContents result
        = QMAttachmentFilter::filteredPermittedAttachments({}, QMJournalType::personal, 0);
    EXPECT_TRUE(result.permittedAttachments.empty());
    EXPECT_TRUE(result.excludedAttachments.empty());
    EXPECT_EQ(result.totalAttachmentCount(), 0);
}

TEST_F(QMAttachmentFilterTest, the_count_limit_and_the_size_rule_split_the_candidates_in_order)
{
    // The limit is 30, counting existing attachments. With 28 existing, A is too large and uses no
    // place, so B and C fill places 29 and 30. With 30 existing, B would fail on size but is
    // reported under the limit, because the count is checked first. With 31 existing, the room
    // left is simply none.
    const struct {
        int existing;
        std::vector<std::pair<const char*, bool>> candidates; // name, size allowed
        QStringList permitted;
        QStringList tooLarge;
        QStringList limitReached;
    } cases[] = {
        { 30, { { "A", true }, { "B", false } }, {}, {}, { "A", "B" } },
        { 28, { { "A", false }, { "B", true }, { "C", true } }, { "B", "C" }, { "A" }, {} },
        { 29, { { "A", true }, { "B", true }, { "C", true } }, { "A" }, {}, { "B", "C" } },
        { 0, { { "A", true }, { "B", false }, { "C", true } }, { "A", "C" }, { "B" }, {} },
        { 31, { { "A", true } }, {}, {}, { "A" } },
    };
    // The same table runs for every journal type, so a type with a different limit would fail
    // here.
    for (const QMJournalType journalType : QMJournalTypeAllCases) {
        for (const auto& row : cases) {
            SCOPED_TRACE(testing::Message() << rawValue(journalType) << " with " << row.existing << " existing");
            std::vector<QMAttachmentContentsRef> input;
            for (const auto& [name, allowed] : row.candidates)
                input.push_back(candidate(name, allowed));
            const QMFilteredAttachmentContents result
                = QMAttachmentFilter::filteredPermittedAttachments(input, journalType, row.existing);
            EXPECT_EQ(names(result.permittedAttachments), row.permitted);
            EXPECT_EQ(names(result.excludedAttachments, QMExcludedAttachmentReason::attachmentTooLarge), row.tooLarge);
            EXPECT_EQ(names(result.excludedAttachments, QMExcludedAttachmentReason::maxLimitReached), row.limitReached);
            // Each candidate ends up in exactly one list, so the total must equal the input. The
            // cast avoids comparing signed with unsigned.
            EXPECT_EQ(result.totalAttachmentCount(), qsizetype(input.size()));
        }
    }
}

TEST_F(QMAttachmentFilterTest, a_candidate_over_the_count_limit_is_never_sized_and_others_once)
{
    const auto first = candidate("first");
    const auto second = candidate("second", false);
    const auto third = candidate("third");
    const auto fourth = candidate("fourth");
    // Starting from 28, first makes 29, second is refused for its size, and third makes 30. Fourth
    // is then excluded without being asked.
    QMAttachmentFilter::filteredPermittedAttachments({ first, second, third, fourth }, QMJournalType::personal, 28);
    EXPECT_EQ(first->asks, 1);
    EXPECT_EQ(second->asks, 1);
    EXPECT_EQ(third->asks, 1);
    EXPECT_EQ(fourth->asks, 0) << "the limit was reached by then";
}

TEST_F(QMAttachmentFilterTest, a_pdf_of_the_byte_limit_passes_and_one_byte_more_does_not)
{
    // The limit is inclusive and counted in decimal: 250,000,000 bytes pass, and a single byte
    // more is too large.
    const QUrl exact = fileOfSize(QStringLiteral("exact.pdf"), 250'000'000);
    const QUrl over = fileOfSize(QStringLiteral("over.pdf"), 250'000'001);
    const QMFilteredAttachmentContents result
        = QMAttachmentFilter::filteredPermittedAttachmentsFromURLs({ exact, over }, QMJournalType::personal, 0);
    EXPECT_EQ(names(result.permittedAttachments), QStringList { QStringLiteral("exact.pdf") });
    EXPECT_EQ(names(result.excludedAttachments, QMExcludedAttachmentReason::attachmentTooLarge),
        QStringList { QStringLiteral("over.pdf") });
}

TEST_F(QMAttachmentFilterTest, files_of_no_attachment_kind_are_in_neither_list)
{
    // These files hold nothing but zeros, so the extension alone decides whether each one is a
    // candidate.
    const QUrl noExtension = fileOfSize(QStringLiteral("README"), 10);
    const QUrl text = fileOfSize(QStringLiteral("notes.txt"), 10);
    const QUrl photo = fileOfSize(QStringLiteral("photo.jpg"), 10);
    const QMFilteredAttachmentContents result = QMAttachmentFilter::filteredPermittedAttachmentsFromURLs(
        { noExtension, text, photo }, QMJournalType::personal, 0);
    EXPECT_EQ(names(result.permittedAttachments), QStringList { QStringLiteral("photo.jpg") });
    EXPECT_TRUE(result.excludedAttachments.empty());
    // Files that are no attachment kind are dropped before the count, so they do not appear in the
    // total either.
    EXPECT_EQ(result.totalAttachmentCount(), 1);
}

TEST_F(QMAttachmentFilterTest, data_candidates_are_sized_through_a_copy_of_their_bytes)
{
    QFile over(path(QStringLiteral("big.pdf")));
    ASSERT_TRUE(over.open(QIODevice::WriteOnly));
    ASSERT_TRUE(over.resize(250'000'001));
    over.close();
    // With a limit of one second, the 25-frame movie (2.5 seconds) is too long and the 5-frame one
    // (0.5 seconds) fits.
    QMPrefs::shared().setVideoMaxLengthSeconds(1);
    QFile longMovie(movieOfFrames(QStringLiteral("long.mp4"), 25));
    ASSERT_TRUE(longMovie.open(QIODevice::ReadOnly));
    QFile shortMovie(movieOfFrames(QStringLiteral("short.mp4"), 5));
    ASSERT_TRUE(shortMovie.open(QIODevice::ReadOnly));

    // These candidates have bytes and a type identifier but no path or name. The identifier alone
    // selects the kind and thus the size rule.
    const auto longVideo = QMAttachmentDataContents::make(longMovie.readAll(), QStringLiteral("public.mpeg-4"));
    const auto shortVideo = QMAttachmentDataContents::make(shortMovie.readAll(), QStringLiteral("public.mpeg-4"));
    const auto smallPDF = QMAttachmentDataContents::make(QByteArray(100, 'x'), QStringLiteral("com.adobe.pdf"));
    const auto image
        = QMAttachmentDataContents::make(QByteArrayLiteral("not even an image"), QStringLiteral("public.png"));
    // make() returns null for a type it does not take, so all four are checked before they are
    // dereferenced.
    ASSERT_TRUE(longVideo && shortVideo && smallPDF && image);
    EXPECT_FALSE(longVideo->isSizeAllowed());
    EXPECT_TRUE(shortVideo->isSizeAllowed());
    EXPECT_TRUE(smallPDF->isSizeAllowed());
    // Bytes that are no picture still pass, so the size rule for images does not depend on
    // decoding them.
    EXPECT_TRUE(image->isSizeAllowed());
    EXPECT_EQ(QMAttachmentDataContents::make(QByteArrayLiteral("x"), QStringLiteral("public.plain-text")), nullptr);
    EXPECT_FALSE(longVideo->displayName());
}

TEST_F(QMAttachmentFilterTest, photo_library_videos_count_whole_seconds_and_other_kinds_always_pass)
{
    const QString video = movieOfFrames(QStringLiteral("library.mp4"), 15); // 1.5 seconds
    const auto asset = [](platform::PhotoMediaType type, const QString& file) {
        platform::PhotoAsset made;
        made.mediaType = type;
        made.filePath = file;
        return made;
    };
    // The 1.5 seconds count as 1, which is within a limit of 1 but over a limit of 0. A limit of
    // -1 means that there is no limit.
    const struct {
        qint64 limit;
        bool permitted;
    } limits[] = { { 1, true }, { 0, false }, { -1, true } };
    for (const auto& row : limits) {
        SCOPED_TRACE(row.limit);
        QMPrefs::shared().setVideoMaxLengthSeconds(row.limit);
        // The unknown asset points at the same readable movie, so it is its media type that leaves
        // it out. The image and audio assets have no path at all and pass regardless.
        const QMFilteredAttachmentContents result = QMAttachmentFilter::filteredAttachmentContents(
            { asset(platform::PhotoMediaType::Video, video), asset(platform::PhotoMediaType::Image, {}),
                asset(platform::PhotoMediaType::Audio, {}), asset(platform::PhotoMediaType::Unknown, video) },
            QMJournalType::personal, 0);
        EXPECT_EQ(result.totalAttachmentCount(), 3) << "the unknown asset is left out";
        EXPECT_EQ(result.permittedAttachments.size(), row.permitted ? 3u : 2u);
    }
    QMPrefs::shared().setVideoMaxLengthSeconds(60);
    // The file was never created. Even under a generous limit of 60 seconds, a length that cannot
    // be read counts as not allowed.
    EXPECT_FALSE(
        QMAttachmentAssetContents::make(asset(platform::PhotoMediaType::Video, path("gone.mp4")))->isSizeAllowed())
        << "an unreadable length is no length within the limit";
}

TEST_F(QMAttachmentFilterTest, a_video_asset_runs_the_length_rule_whatever_its_type_says)
{
    // With a limit of 0, the 1.5-second movie is too long, so the length rule must refuse it.
    QMPrefs::shared().setVideoMaxLengthSeconds(0);
    auto contents
        = QMAttachmentVideoAssetContents::make(QUrl::fromLocalFile(movieOfFrames(QStringLiteral("v.mp4"), 15)));
    // An image would pass whatever the limit, so the refusal below shows that the type does not
    // choose the rule here.
    contents->setType(QMAttachmentType::image);
    EXPECT_FALSE(contents->isSizeAllowed());
    // The same object now answers differently, so the limit is read at each ask and not kept from
    // creation.
    QMPrefs::shared().setVideoMaxLengthSeconds(-1);
    EXPECT_TRUE(contents->isSizeAllowed());
}

TEST_F(QMAttachmentFilterTest, the_limit_alert_names_the_personal_limit)
{
    EXPECT_EQ(QMAttachmentFilter::maxLimitReachedTitle(), QStringLiteral("Media Limit Reached"));
    // Only this part of the text is compared, so the rest may be reworded. The number has to agree
    // with the limit of 30 that the filter applies.
    EXPECT_TRUE(QMAttachmentFilter::maxLimitReachedDetail().contains(QStringLiteral("up to 30 photos")));
}
