// The analytics source of an inserted attachment, from its media source.

#include "QMXKit/MediaViews/QMXAttachmentAnalyticsSource.h"

#include "core/foundation/Types/QMLoggedMediaSource.h"

#include <gtest/gtest.h>

TEST(QMXAttachmentAnalyticsSourceTest, media_sources_of_a_users_adding_have_their_analytics_source)
{
    // The first eight labels each have a source. Rotation, duplication and CSV import are labels
    // too but give no value, and neither does an empty string. Labels are read through their
    // getters, since they can be changed at run time.
    const struct {
        QString mediaSource;
        std::optional<QMAttachmentSource> expected;
    } cases[] = {
        { QMLoggedMediaSource::pasteboard(), QMAttachmentSource::paste },
        { QMLoggedMediaSource::dragAndDrop(), QMAttachmentSource::dragAndDrop },
        { QMLoggedMediaSource::filePicker(), QMAttachmentSource::filePicker },
        { QMLoggedMediaSource::camera(), QMAttachmentSource::camera },
        { QMLoggedMediaSource::documentScanner(), QMAttachmentSource::documentScanner },
        { QMLoggedMediaSource::photoLibrary(), QMAttachmentSource::photoLibrary },
        { QMLoggedMediaSource::audioRecorder(), QMAttachmentSource::audioRecorder },
        { QMLoggedMediaSource::videoRecorder(), QMAttachmentSource::videoRecorder },
        { QMLoggedMediaSource::rotation(), std::nullopt },
        { QMLoggedMediaSource::duplicatedEntry(), std::nullopt },
        { QMLoggedMediaSource::csvImport(), std::nullopt },
        { QString(), std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMXAttachmentAnalyticsSource(c.mediaSource), c.expected) << c.mediaSource.toStdString();
}

TEST(QMXAttachmentAnalyticsSourceTest, a_relabelled_source_is_found_by_its_current_label)
{
    // The label is shared by the whole process, so the present one is kept to be put back.
    const QString saved = QMLoggedMediaSource::pasteboard();
    QMLoggedMediaSource::setPasteboard(QStringLiteral("clipboard"));
    // Both look-ups run while the new label is in force, and the old one returns before the
    // checks, so a failed check cannot leave the label changed for other tests.
    const std::optional<QMAttachmentSource> relabelled = QMXAttachmentAnalyticsSource(QStringLiteral("clipboard"));
    const std::optional<QMAttachmentSource> old = QMXAttachmentAnalyticsSource(saved);
    QMLoggedMediaSource::setPasteboard(saved);
    EXPECT_EQ(relabelled, QMAttachmentSource::paste);
    // The former label no longer matches, which shows that the look-up compares with the current
    // label and not with a fixed string.
    EXPECT_EQ(old, std::nullopt);
}
