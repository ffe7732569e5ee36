// The link preview card: following the stored preview, a link shown whole, clicks and menu actions,
// and its style's size.
#include "QMXKit/EditorControls/QMXEditorURLPreviewView.h"

#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/Editor/Styles/QMTextEmbeddedContentStyle.h"

#include "platform/ui/text/Mnemonics.h"
#include "platform/ui/Pasteboard.h"
#include "platform/uniformtypes/TypeIdentifiers.h"

#include <QBuffer>
#include <QImage>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

// Draws the picture in memory, so the test needs no image file. The buffer writes straight into
// data, which is then encoded as text because the preview's "image" attribute holds a Base64
// string.
QString previewJPEGBase64()
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return QString::fromLatin1(data.toBase64());
}

// Wraps one link of the preview type in a content object. The attributes carry everything that was
// fetched for the link; an empty map stands for a link with no stored preview.
std::shared_ptr<QMTextEmbeddedContent> previewContent(const QString& link, const QVariantMap& attributes)
{
    return QMTextEmbeddedContent::create({ QMEmbeddedURL::create(
        QUrl(link), QMEmbeddedURLTypePreview, std::nullopt, std::nullopt, std::nullopt, attributes) });
}

} // namespace

TEST(QMXEditorURLPreviewView, the_card_follows_the_stored_preview)
{
    const QVariantMap both { { "title", "A page" }, { "description", "What it is about" } };
    // A description alone is enough to keep the card's face, and the missing title is replaced by
    // the loading text. With neither of the two there is no face at all.
    const QVariantMap descriptionOnly { { "description", "Only words" } };
    const struct {
        const char* name;
        QVariantMap attributes;
        bool face;
        QString siteName;
        bool image;
        bool spinner;
    } cases[] = {
        { "fetching its picture", { { "info", both }, { "imageState", "fetchingImage" } }, true, "A page", false,
            true },
        { "with its picture", { { "info", both }, { "imageState", "hasImage" }, { "image", previewJPEGBase64() } },
            true, "A page", true, false },
        { "no picture", { { "info", both }, { "imageState", "noImage" } }, true, "A page", false, false },
        { "no title yet", { { "info", descriptionOnly }, { "imageState", "fetchingImage" } }, true,
            "Loading Preview...", false, true },
        { "neither title nor description", { { "info", QVariantMap {} }, { "imageState", "noImage" } }, false, "",
            false, false },
        { "no attributes at all", {}, false, "", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMXEditorURLPreviewView view;
        view.setEmbeddedContent(previewContent(QStringLiteral("https://www.example.com/article?id=4"), c.attributes));
        EXPECT_EQ(view.isLinkFaceShown(), c.face);
        EXPECT_EQ(view.siteNameText(), c.siteName);
        // Picture and spinner are parts of the face, so they are compared just for the rows that
        // have one.
        if (c.face) {
            EXPECT_EQ(view.isImageShown(), c.image);
            EXPECT_EQ(view.isSpinnerShown(), c.spinner);
        }
        // Compared by its beginning, because the button's text goes on after the host. The host
        // line has to be there in all rows, with or without a face.
        EXPECT_TRUE(view.hostText().startsWith(QStringLiteral("www.example.com"))) << qPrintable(view.hostText());
    }
}

// A link without a host shows whole on its button: "file:///R&D.txt" showed
// as "file:///RD.txt", with Alt+D on it.
TEST(QMXEditorURLPreviewView, a_link_without_a_host_shows_its_ampersands_as_written)
{
    // Button text treats a single & as the mark for a shortcut key and shows && as one &. So "R&D"
    // has to be stored as "R&&D", and the two in "a && b" as four. The third link also checks that
    // its spaces are shown as typed.
    for (const QString& link : { QStringLiteral("file:///notes/R&D.txt"),
             QStringLiteral("mailto:tom&jerry@example.com"), QStringLiteral("file:///notes/a && b.txt") }) {
        QMXEditorURLPreviewView view;
        view.setEmbeddedContent(previewContent(link, {}));
        const QString text = view.hostText();
        // titleAsShown turns the button's text back into what the user sees, which has to be the
        // link followed by two spaces and the small triangle.
        EXPECT_EQ(platform::titleAsShown(text), link + QStringLiteral("  \u25BE")) << text.toStdString();
        EXPECT_TRUE(platform::mnemonicOf(text).isNull()) << text.toStdString();
        // Qt's own reading of the text is checked next to the platform helper's, since Qt is what
        // would set up the Alt shortcut.
        EXPECT_TRUE(QKeySequence::mnemonic(text).isEmpty()) << text.toStdString();
    }
}

TEST(QMXEditorURLPreviewView, click_opens_web_links_and_the_menu_copies_and_deletes)
{
    QMXEditorURLPreviewView view;
    QList<QUrl> opened;
    // Replaces the opening of links, so that no browser starts and the test can count what would
    // have been opened.
    view.linkOpener = [&](const QUrl& url) { opened.append(url); };
    std::shared_ptr<const QMTextEmbeddedContent> deleted;
    view.deletionHandler = [&](const std::shared_ptr<const QMTextEmbeddedContent>& content) { deleted = content; };

    // Nothing shown: no action does anything.
    view.clicked();
    // With no content set there is neither a link to open nor anything to delete, so both handlers
    // have to stay uncalled.
    view.deleteSelf();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(deleted);

    const auto content
        = previewContent(QStringLiteral("https://example.com/a b"), { { "info", QVariantMap { { "title", "T" } } } });
    view.setEmbeddedContent(content);
    view.clicked();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl(QStringLiteral("https://example.com/a b")));

    QMenu* menu = view.makeMenu();
    const QList<QAction*> actions = menu->actions();
    // The separator counts as an action: there are 4 entries for 3 commands, and Delete sits at
    // index 3.
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Copy"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Share"));
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Delete"));

    // Known text goes in first; without it, a Copy that did nothing could pass on what an earlier
    // test had left behind.
    platform::Pasteboard::general().setString(QStringLiteral("old"), platform::TypeIdentifier::UTF8PlainText);
    actions[0]->trigger();
    // The copied link is in its encoded form, so the space in "a b" arrives as %20 and can be
    // pasted where spaces aren't allowed.
    EXPECT_EQ(platform::Pasteboard::general().stringForType(platform::TypeIdentifier::UTF8PlainText),
        QStringLiteral("https://example.com/a%20b"));
    actions[3]->trigger();
    // Comparing shared pointers compares identity: the handler has to receive the very object that
    // was set, not an equal copy.
    EXPECT_EQ(deleted, content);
    // The menu was handed over by makeMenu() and is deleted by the test.
    delete menu;

    // Links that are no web addresses are not handed out.
    view.setEmbeddedContent(
        previewContent(QStringLiteral("file:///etc/passwd"), { { "info", QVariantMap { { "title", "T" } } } }));
    view.clicked();
    // Still 1 from the web link before: a click on a file link opens nothing, although its card
    // has a title and shows a face like any other.
    EXPECT_EQ(opened.size(), 1);
}

TEST(QMXEditorURLPreviewView, the_style_is_the_column_s_width_and_the_face_s_height)
{
    QMXEditorURLPreviewView view;
    view.setPreferredMaxLayoutWidth(520);
    std::optional<QSizeF> size;
    // updateStyle() passes the handler a function that edits a style. Running that function on a
    // local style and reading the size back shows what the view asked for, without a text view.
    view.setUpdateStyleHandler([&](const QMEmbeddedContentHandler::StyleEditor& editor) {
        QMMutableTextEmbeddedContentStyle style;
        editor(style);
        size = style.size();
    });
    view.setEmbeddedContent(
        previewContent(QStringLiteral("https://example.com"), { { "info", QVariantMap { { "title", "T" } } } }));
    view.updateStyle();
    ASSERT_TRUE(size);
    // Copied out, because the second updateStyle() overwrites size.
    const QSizeF withFace = *size;
    EXPECT_EQ(withFace.width(), 520);
    view.setEmbeddedContent(previewContent(QStringLiteral("https://example.com"), {}));
    view.updateStyle();
    // Without attributes the face is gone and the card shrinks, but the row with the link remains,
    // so the height may not drop to zero.
    EXPECT_LT(size->height(), withFace.height());
    EXPECT_GT(size->height(), 0);
}
