// Plain previews: paragraphs without blank lines and photos, the cut, and
// the caller's cache.

#include "core/services/DataModel/tests/QMTestStoreStack.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Preview/QMEntryPreviewCache.h"
#include "core/entities/Preview/QMEntryPreviewGenerator.h"

#include <gtest/gtest.h>

namespace {

TEST(QMEntryPlainPreview, paragraphs_are_joined_and_cut_with_an_ellipsis)
{
    const QString twelveHundred = QString(1200, QLatin1Char('a'));
    const QString fiveHundred = QString(500, QLatin1Char('b'));
    // A maximum of 0 means no cut. Text of exactly the maximum stays whole, while 1200 characters
    // cut at 500 give 501 with the ellipsis. Runs of line breaks shrink to one and \r\n counts as
    // a single break, but a line of spaces is kept. In the last case the text has four UTF-16
    // units and the cut at 3 would fall inside the surrogate pair, so the whole pair goes.
    const struct {
        QString text;
        qsizetype maximum;
        QString expected;
    } cases[] = {
        { twelveHundred, 500, QString(500, QLatin1Char('a')) + QStringLiteral("…") },
        { fiveHundred, 500, fiveHundred },
        { QStringLiteral("one\n\n\ntwo\r\nthree"), 0, QStringLiteral("one\ntwo\nthree") },
        { QStringLiteral("one\n   \ntwo"), 0, QStringLiteral("one\n   \ntwo") },
        { QStringLiteral("\n\n"), 10, QString() },
        { QString::fromUtf8("ab\xF0\x9F\x98\x80"), 3, QStringLiteral("ab…") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMEntryPreviewGenerator::plainPreviewText(c.text, c.maximum), c.expected)
            << c.text.left(20).toStdString() << " / " << c.maximum;
}

class QMEntryPlainPreviewTest : public ::testing::Test {
protected:
    // The entry is saved before it is handed out, so previews and cache keys are asked for a
    // stored object.
    QMEntry* entry(const QString& markdown)
    {
        QMEntry* made = QMEntry::insertInManagedObjectContext(&stack->mainContext());
        made->setMarkdownText(markdown);
        QMTestStore::save(stack->mainContext());
        return made;
    }

    // The stack below is initialised from this member, so it has to be declared first.
    QMSharedTestStoreStack shared;
    const std::shared_ptr<QMTestStoreStack> stack = shared.stack;
};

TEST_F(QMEntryPlainPreviewTest, previews_are_kept_in_the_callers_cache_until_discarded)
{
    QMEntry* first = entry(QStringLiteral("Hello\n\nworld"));
    QMEntry* second = entry(QStringLiteral("Other"));
    QMEntryPreviewGenerator generator;

    // Without a cache every call builds the preview again.
    EXPECT_EQ(generator.plainTextPreviewForEntry(*first), QStringLiteral("Hello\nworld"));
    first->setMarkdownText(QStringLiteral("Changed"));
    EXPECT_EQ(generator.plainTextPreviewForEntry(*first), QStringLiteral("Changed"));

    QMEntryPreviewCache cache;
    generator.setPreviewCache(&cache);
    // This call finds the cache empty, builds the preview and stores it under the entry's plain
    // key, which is read back further down.
    EXPECT_EQ(generator.plainTextPreviewForEntry(*first), QStringLiteral("Changed"));
    EXPECT_EQ(generator.plainTextPreviewForEntry(*second), QStringLiteral("Other"));
    const QString key = QMEntryPreviewGenerator::keyForCachingPlainTextPreviewOfEntry(*first);
    EXPECT_TRUE(key.startsWith(QStringLiteral("plain-")));
    EXPECT_NE(key, QMEntryPreviewGenerator::keyForCachingPlainTextPreviewOfEntry(*second));
    // The plain prefix is six characters long and the rich one five; what follows is the same for
    // both, so the two previews of an entry never share a key.
    EXPECT_EQ(QMEntryPreviewGenerator::keyForCachingRichTextPreviewOfEntry(*first).mid(5), key.mid(6));
    EXPECT_EQ(cache.plainText(key), QStringLiteral("Changed"));

    // A cached preview answers until it is discarded.
    first->setMarkdownText(QStringLiteral("Again"));
    // The key doesn't change with the text, so the old preview is still found. Whoever changes an
    // entry has to discard its previews to see the new text.
    EXPECT_EQ(generator.plainTextPreviewForEntry(*first), QStringLiteral("Changed"));
    // Another generator on the same cache finds it too.
    QMEntryPreviewGenerator other;
    other.setPreviewCache(&cache);
    EXPECT_EQ(other.plainTextPreviewForEntry(*first), QStringLiteral("Changed"));

    // Discarding works on the cache alone and needs no generator. It drops what belongs to this
    // entry and leaves the second entry's preview in place.
    QMEntryPreviewGenerator::discardCachedPreviewsForEntry(*first, &cache);
    EXPECT_FALSE(cache.plainText(key).has_value());
    EXPECT_EQ(cache.plainText(QMEntryPreviewGenerator::keyForCachingPlainTextPreviewOfEntry(*second)),
        QStringLiteral("Other"));
    EXPECT_EQ(generator.plainTextPreviewForEntry(*first), QStringLiteral("Again"));
}

} // namespace
