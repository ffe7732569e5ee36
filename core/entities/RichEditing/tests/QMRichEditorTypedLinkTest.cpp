// A web address typed alone on its line and ended with Return or Space
// gets its preview card right after it (the key is used up: the card's
// line breaks end the link), while automatic previews are on; anything
// else typed goes through as typed.

#include "core/entities/RichEditing/QMRichEditorEditingDelegate.h"

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/Editor/tests/QMEditorEditingTestView.h"
#include "core/foundation/Preferences/tests/QMAutomaticPreviewPrefs.h"

#include <gtest/gtest.h>

using platform::TextRange;

namespace typedlinktest {

// The one address used throughout: the cases build their texts and caret offsets from it, and the
// checks expect a card with this same URL. Each case sends one key to a new delegate, types it if
// allowed, and then looks for cards in the storage. Its length is 31 characters.
const QString kTypedLink = QStringLiteral("https://example.org/tides/today");

// The caret is an offset into the text and is also where the key goes in. The last field says
// whether a card is expected; if not, the key must appear in the text as typed.
struct TypedLinkCase {
    const char* name;
    QString text;
    qsizetype caret;
    QString key;
    bool automaticPreviews;
    bool card;
};

// Collects the URLs of preview cards in the order the analyzer reports them. The address as plain
// text does not count, so an empty list means no card even when the link is there.
QList<QUrl> previewLinks(const QMRichTextStorage& storage)
{
    QList<QUrl> links;
    storage.analyzer().enumerateEmbeddedContent(
        [&](const QMEditorContentAnalyzer::EmbeddedContentRef& content, TextRange, qsizetype, bool&) {
            // Embedded content need not hold a URL, so both pointers are tested before the type is
            // read.
            if (content && content->embeddedURL() && content->embeddedURL()->urlType() == QMEmbeddedURLTypePreview)
                links.append(content->embeddedURL()->url());
        });
    return links;
}

} // namespace typedlinktest

using namespace typedlinktest;

TEST(QMRichEditorTypedLink, return_or_space_after_a_link_alone_on_its_line_adds_its_card)
{
    // Ends in a line feed so that the link starts a line of its own. It is 13 characters long,
    // which puts the caret after the link at 44.
    const QString above = QStringLiteral("Harbour walk\n");
    // The first four cases expect a card. Each of the others breaks one condition: the setting,
    // the key, the text before or after the link, the caret's place, or the address itself.
    const QList<TypedLinkCase> cases = {
        { "Return at the end of the text", above + kTypedLink, above.size() + kTypedLink.size(), QStringLiteral("\n"),
            true, true },
        { "Space at the end of the text", above + kTypedLink, above.size() + kTypedLink.size(), QStringLiteral(" "),
            true, true },
        { "Return before the next line", kTypedLink + QStringLiteral("\nAfter"), kTypedLink.size(),
            QStringLiteral("\n"), true, true },
        { "the first line", kTypedLink, kTypedLink.size(), QStringLiteral("\n"), true, true },
        { "automatic previews off", above + kTypedLink, above.size() + kTypedLink.size(), QStringLiteral("\n"), false,
            false },
        { "a letter after the link", above + kTypedLink, above.size() + kTypedLink.size(), QStringLiteral("s"), true,
            false },
        { "words before the link", QStringLiteral("See ") + kTypedLink, 4 + kTypedLink.size(), QStringLiteral("\n"),
            true, false },
        { "words after the caret", kTypedLink + QStringLiteral(" today"), kTypedLink.size(), QStringLiteral(" "), true,
            false },
        { "the caret inside the link", above + kTypedLink, above.size() + 12, QStringLiteral("\n"), true, false },
        { "no web address", QStringLiteral("tides/today"), 11, QStringLiteral("\n"), true, false },
    };
    for (const TypedLinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays in scope for the whole case, so the second key press at the end runs under the
        // same setting.
        previewtest::ScopedPreviewPrefs prefs(c.automaticPreviews);
        editortest::EditingTestView view;
        QMRichEditorEditingDelegate delegate(view.mutator());
        view.load(c.text);
        view.setSelectedRange(TextRange(c.caret, 0));
        const bool letThrough = delegate.textViewShouldChangeTextInRange(view, TextRange(c.caret, 0), c.key);
        if (letThrough)
            view.typeText(TextRange(c.caret, 0), c.key);
        // Read after any typing, so a card that came with the typed character would be found as
        // well.
        const QList<QUrl> cards = previewLinks(view.storage());
        if (!c.card) {
            EXPECT_TRUE(letThrough) << "the key goes through as typed";
            EXPECT_TRUE(cards.isEmpty());
            // The insert works on a copy, since it changes the string in place and the case is
            // const.
            EXPECT_EQ(view.text(), QString(c.text).insert(c.caret, c.key));
            continue;
        }
        EXPECT_FALSE(letThrough) << "the card ends the link";
        // Fatal, because the checks below measure from a card that has to exist. Comparing whole
        // lists also rules out a second card.
        ASSERT_EQ(cards, QList<QUrl> { QUrl(kTypedLink) });
        // The link is not replaced, so its end is still at the old caret and the card starts
        // there.
        const qsizetype linkEnd = c.caret;
        EXPECT_EQ(view.text().mid(linkEnd - kTypedLink.size(), kTypedLink.size()), kTypedLink)
            << "the link's text stays";
        // For the link on the first line these are offsets 31 to 33, and the caret goes to 34. The
        // key adds nothing of its own: after Space there is no blank between link and card.
        EXPECT_EQ(view.text().mid(linkEnd, 3), QStringLiteral("\n") + QChar(0xFFFC) + QStringLiteral("\n"))
            << "the card follows the link";
        EXPECT_EQ(view.selectedRange(), TextRange(linkEnd + 3, 0)) << "the caret goes below the card";

        // Ending the same link again adds no second card.
        const qsizetype again = linkEnd;
        // The caret is below the card by now and has to go back to the link's end for the key to
        // end the link again.
        view.setSelectedRange(TextRange(again, 0));
        // The answer is ignored and nothing is typed, since just the number of cards matters here.
        delegate.textViewShouldChangeTextInRange(view, TextRange(again, 0), c.key);
        EXPECT_EQ(previewLinks(view.storage()).size(), 1);
    }
}
