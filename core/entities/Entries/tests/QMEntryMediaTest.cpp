// Entry media: ordering by the text, embedding unembedded attachments, detaching removed embeds,
// photo-first entries and mapper removals.
#include "core/entities/Entries/tests/QMEntryContentTestSupport.h"

#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/model/Store/tests/LogCapture.h"

#include <gtest/gtest.h>

using namespace entrycontent;

namespace {

// Each test fills a store with entries and attachments, sets markdown or rich text JSON, calls
// QMEntry operations and checks the text, owner links or order numbers that result. An attachment
// is tied to an entry in two ways, by its owner link and by an embed in the text, and many tests
// make the two disagree to pin down which one decides. GoogleTest builds a new fixture, and so a
// new store, for each test, which lets identifiers such as P1 recur between tests.
class QMEntryMediaTest : public ::testing::Test {
protected:
    QMTestStore store;
};

TEST_F(QMEntryMediaTest, ordering_follows_the_text_and_skips_other_entries_media)
{
    QMEntry* entry = newEntry(store);
    QMEntry* other = newEntry(store);
    QMPhoto* a = newAttachment<QMPhoto>(store, QStringLiteral("A"), entry);
    QMPhoto* b = newAttachment<QMPhoto>(store, QStringLiteral("B"), entry);
    QMPhoto* c = newAttachment<QMPhoto>(store, QStringLiteral("C"), other);
    // The seeds 7 and 9 lie outside the 0 to 2 that three embeds could receive, so a leftover
    // value cannot pass for a computed one.
    a->setOrderInEntryValue(7);
    c->setOrderInEntryValue(9);
    // The text order B, C, A differs from the creation order A, B, C. C sits in the middle on
    // purpose: if it used up a number, A would get 2 instead of 1.
    entry->setMarkdownText(photoEmbed(QStringLiteral("B")) + QStringLiteral("\n") + photoEmbed(QStringLiteral("C"))
        + QStringLiteral("\n") + photoEmbed(QStringLiteral("A")));

    entry->updateAttachmentOrdering();

    EXPECT_EQ(b->orderInEntryValue(), 0);
    EXPECT_EQ(a->orderInEntryValue(), 1);
    EXPECT_EQ(c->orderInEntryValue(), 9) << "another entry's photo takes no number";
    // Embeds resolve to attachments whoever owns them, so C is listed here, while orderedPhotos
    // keeps to the entry's own photos.
    EXPECT_EQ(entry->embeddedAttachments(), (QList<QMAttachment*> { b, c, a }));
    EXPECT_EQ(entry->orderedPhotos(), (QList<QMPhoto*> { b, a }));
    EXPECT_EQ(entry->firstPhoto(), b);

    // Saving clears the changes pending from setup and the first run; without it hasChanges would
    // be true whatever the second run did.
    QMTestStore::save(store.mainContext());
    entry->updateAttachmentOrdering();
    EXPECT_FALSE(a->hasChanges()) << "a repeated run writes nothing";
    EXPECT_FALSE(b->hasChanges());
}

TEST_F(QMEntryMediaTest, unembedded_attachments_are_embedded_in_markdown)
{
    QMEntry* entry = newEntry(store, QStringLiteral("Hi"));
    newAttachment<QMPhoto>(store, QStringLiteral("P1"), entry);
    entry->embedAllNonEmbeddedAttachmentsInText();
    EXPECT_EQ(entry->markdownText(), QStringLiteral("Hi\n\n![](quillmark-moment://P1)\n\n"));

    entry->embedAllNonEmbeddedAttachmentsInText();
    EXPECT_EQ(entry->markdownText(), QStringLiteral("Hi\n\n![](quillmark-moment://P1)\n\n"))
        << "all embedded: no change";

    QMEntry* front = newEntry(store, QStringLiteral("Hi"));
    newAttachment<QMAudio>(store, QStringLiteral("A1"), front);
    // Passing false puts the embed in front, with a blank line before the old text and nothing
    // added after it. Audio is written with an audio path segment, whereas a photo's identifier
    // follows the scheme directly.
    front->embedAllNonEmbeddedAttachmentsInTextAtEnd(false);
    EXPECT_EQ(front->markdownText(), QStringLiteral("![](quillmark-moment:/audio/A1)\n\nHi"));
}

TEST_F(QMEntryMediaTest, unembedded_attachments_are_embedded_in_rich_text)
{
    QMEntry* entry = newEntry(store);
    entry->setRichTextJSON(QStringLiteral(R"({"contents":[{"text":"Hi\n"}]})"));
    newAttachment<QMPhoto>(store, QStringLiteral("P1"), entry);
    entry->embedAllNonEmbeddedAttachmentsInText();
    // Only the embed object is compared, key order included, so the layout of the surrounding JSON
    // stays free to change.
    EXPECT_TRUE(
        entry->richTextJSON().contains(QStringLiteral(R"({"embeddedObjects":[{"type":"photo","identifier":"P1"}]})")))
        << entry->richTextJSON().toStdString();
    EXPECT_EQ(entry->embeddedAttachmentIDs(), QStringList { QStringLiteral("P1") });
}

TEST_F(QMEntryMediaTest, detaches_removed_embeds_and_attaches_orphans)
{
    QMEntry* entry = newEntry(store);
    QMPhoto* kept = newAttachment<QMPhoto>(store, QStringLiteral("K"), entry);
    QMPhoto* deletedEmbed = newAttachment<QMPhoto>(store, QStringLiteral("D"), entry);
    // With no owner, this photo can be found only through the identifier in the text.
    QMPhoto* orphan = newAttachment<QMPhoto>(store, QStringLiteral("O"), nullptr);
    entry->setMarkdownText(
        photoEmbed(QStringLiteral("K")) + QStringLiteral(" text ") + photoEmbed(QStringLiteral("O")));

    // The capture has to exist before the call to record what is logged during it.
    storeside::LogCapture log;
    entry->removeAndAttachEmbeddedObjectsAsNeeded();

    EXPECT_EQ(kept->entry(), entry);
    // D has an owner but no embed, so its link is cleared; O is the reverse and gains one; K has
    // both and stays as it was.
    EXPECT_EQ(deletedEmbed->entry(), nullptr);
    EXPECT_FALSE(deletedEmbed->isDeleted()) << "detached, not deleted";
    EXPECT_EQ(orphan->entry(), entry);
    EXPECT_TRUE(log.messages()
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("Removing non embedded attachment: quillmark-moment://D")))
        << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(QMEntryMediaTest, starts_with_photo_only_at_position_zero)
{
    // A single space or newline before the embed is enough for false: leading whitespace is not
    // trimmed.
    const struct {
        QString prefix;
        bool starts;
    } cases[] = { { QString(), true }, { QStringLiteral(" "), false }, { QStringLiteral("\n"), false } };
    for (const auto& c : cases) {
        QMEntry* entry = newEntry(store);
        // The three entries share one store, so the identifier is derived from the prefix to keep
        // their photos apart. The embed below must rebuild the same string or it would not
        // resolve.
        newAttachment<QMPhoto>(store, QStringLiteral("P") + QString::number(qHash(c.prefix)), entry);
        entry->setMarkdownText(
            c.prefix + photoEmbed(QStringLiteral("P") + QString::number(qHash(c.prefix))) + QStringLiteral(" after"));
        EXPECT_EQ(entry->startsWithPhoto(), c.starts) << "prefix '" << c.prefix.toStdString() << "'";
    }
    // The embed is at position zero here, but no attachment backs it, so position alone does not
    // suffice.
    QMEntry* unresolved = newEntry(store, photoEmbed(QStringLiteral("NOPHOTO")));
    EXPECT_FALSE(unresolved->startsWithPhoto());
}

TEST_F(QMEntryMediaTest, a_mapper_without_answers_removes_the_chosen_embeds)
{
    QMEntry* entry = newEntry(store);
    const QString text = QStringLiteral("a ") + photoEmbed(QStringLiteral("P"))
        + QStringLiteral(" b ![](quillmark-moment:///audio/A) c ") + photoEmbed(QStringLiteral("Q"));
    const auto none = [](QMAttachment*) -> std::optional<QString> { return std::nullopt; };
    // Only the embed itself is cut. The spaces on both sides remain, hence the double space
    // between a and b, and the photo variant leaves the audio embed alone.
    EXPECT_EQ(entry->modifyTextByMappingEmbeddedPhotos(text, none),
        QStringLiteral("a  b ![](quillmark-moment:///audio/A) c "));
    EXPECT_EQ(entry->modifyTextByMappingEmbeddedAttachments(text, none), QStringLiteral("a  b  c "));
    EXPECT_EQ(entry->modifyTextByMappingEmbeddedPhotos(std::nullopt, none), QString(QLatin1String("")));

    // Created only after the removal checks, so that P now resolves while Q still does not.
    QMPhoto* p = newAttachment<QMPhoto>(store, QStringLiteral("P"), entry);
    QList<QMAttachment*> seen;
    const QString mapped
        = entry->modifyTextByMappingEmbeddedPhotos(text, [&](QMAttachment* a) -> std::optional<QString> {
              seen.append(a);
              return QStringLiteral("[photo]");
          });
    EXPECT_EQ(mapped, QStringLiteral("a [photo] b ![](quillmark-moment:///audio/A) c [photo]"));
    // The mapper runs once per photo embed in text order and receives null for an unresolved one,
    // so a mapper must check its argument before using it.
    EXPECT_EQ(seen, (QList<QMAttachment*> { p, nullptr }));
}

TEST_F(QMEntryMediaTest, embedded_identifiers_include_unresolved_embeds)
{
    QMEntry* entry = newEntry(store);
    QMPhoto* present = newAttachment<QMPhoto>(store, QStringLiteral("HERE"), entry);
    QMAudio* audio = newAttachment<QMAudio>(store, QStringLiteral("AU"), entry);
    entry->setMarkdownText(photoEmbed(QStringLiteral("GONE")) + QStringLiteral("\n")
        + photoEmbed(QStringLiteral("HERE")) + QStringLiteral("\n") + photoEmbed(QStringLiteral("HERE"))
        + QStringLiteral("\n![](quillmark-moment:///audio/AU)\n![](quillmark-moment:///audio/NONE)"));
    // Identifiers come in order of first appearance and without repeats: HERE is embedded twice
    // but listed once. The attachment lists below drop GONE and NONE, which have no object.
    EXPECT_EQ(entry->embeddedPhotoIDs(), (QStringList { QStringLiteral("GONE"), QStringLiteral("HERE") }));
    EXPECT_EQ(entry->embeddedPhotos(), QList<QMPhoto*> { present });
    EXPECT_EQ(entry->embeddedAudioIDs(), (QStringList { QStringLiteral("AU"), QStringLiteral("NONE") }));
    EXPECT_EQ(entry->embeddedAudios(), QList<QMAudio*> { audio });
}

TEST_F(QMEntryMediaTest, media_sets_by_kind)
{
    QMEntry* entry = newEntry(store);
    QMPhoto* p1 = newAttachment<QMPhoto>(store, QStringLiteral("P1"), entry);
    QMVideo* v1 = newAttachment<QMVideo>(store, QStringLiteral("V1"), entry);
    QMAudio* a1 = newAttachment<QMAudio>(store, QStringLiteral("A1"), entry);
    // The order values run against creation order, so the video with 1 must come before the photo
    // with 2.
    p1->setOrderInEntryValue(2);
    v1->setOrderInEntryValue(1);
    EXPECT_EQ(entry->videosAndPhotosCount(), 2);
    EXPECT_EQ(entry->orderedVideosAndPhotos(), (QList<QMAttachment*> { v1, p1 }));
    EXPECT_EQ(entry->attachmentWithIdentifier(QStringLiteral("A1")), a1);
    EXPECT_EQ(entry->attachmentWithIdentifier(QStringLiteral("X")), nullptr);

    QMPhoto* p2 = newAttachment<QMPhoto>(store, QStringLiteral("P2"), nullptr);
    // This replaces the whole photo set: P2 gains the entry as owner and P1 loses it.
    entry->setPhotos({ p2 });
    EXPECT_EQ(entry->photos(), QSet<QMPhoto*> { p2 });
    EXPECT_EQ(p1->entry(), nullptr);
    EXPECT_EQ(v1->entry(), entry) << "other kinds stay";
    EXPECT_TRUE(entry->hasVisualMedia());
}

TEST_F(QMEntryMediaTest, markdown_embeds_get_new_identifiers)
{
    QMEntry* entry = newEntry(store);
    QMPhoto* photo = newAttachment<QMPhoto>(store, QStringLiteral("OLD"), entry);
    entry->setMarkdownText(QStringLiteral("x ") + photoEmbed(QStringLiteral("OLD")) + QStringLiteral(" ")
        + photoEmbed(QStringLiteral("MISSING")));
    entry->regenerateIdentifiersForEmbeddedContent();
    EXPECT_NE(photo->identifier(), QStringLiteral("OLD"));
    EXPECT_EQ(photo->identifier().size(), 32);
    // The new identifier is not known beforehand, so the expected text is built from the photo.
    // The final space is the one that stood before the removed embed.
    EXPECT_EQ(entry->markdownText(), QStringLiteral("x ") + photoEmbed(photo->identifier()) + QStringLiteral(" "))
        << "an embed without attachment is removed";
}

TEST_F(QMEntryMediaTest, rich_text_embeds_get_new_identifiers)
{
    QMEntry* entry = newEntry(store);
    QMAudio* audio = newAttachment<QMAudio>(store, QStringLiteral("OLDA"), entry);
    // The preview object has no identifier and must come through the rewrite intact.
    entry->setRichTextJSON(QStringLiteral(
        R"({"contents":[{"text":"x"},{"embeddedObjects":[{"type":"audio","identifier":"OLDA"},{"type":"preview","url":"https://a.example"}]}]})"));
    entry->regenerateIdentifiersForEmbeddedContent();
    // This stops the test on failure, because the two checks that follow contradict each other if
    // the identifier is unchanged.
    ASSERT_NE(audio->identifier(), QStringLiteral("OLDA"));
    EXPECT_TRUE(entry->richTextJSON().contains(audio->identifier()));
    EXPECT_FALSE(entry->richTextJSON().contains(QStringLiteral("OLDA")));
    // The rewritten JSON escapes forward slashes, so the address is searched for in that form and
    // not as it was entered.
    EXPECT_TRUE(entry->richTextJSON().contains(QStringLiteral(R"(https:\/\/a.example)")));
    // The lookup goes through the new JSON, showing that text and attachment were given the same
    // identifier.
    EXPECT_EQ(entry->embeddedAudios(), QList<QMAudio*> { audio });
}

} // namespace
