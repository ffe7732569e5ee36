// PDF links: annotations over allowed links per line and page, their escaped targets, and no mark
// outside a PDF.
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/PDFContext/QMPDFContext.h"
#include "core/services/PDFContext/QMPDFLinkAnnotation.h"
#include "core/services/PDFContext/tests/QMPDFTestSupport.h"

#include "platform/text/tests/FontProcess.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

namespace {

// One annotation as read back from a finished page, in the same units and with the same origin as
// poppler's word boxes, so that the two can be compared.
struct PageLink {
    QString url;
    QRectF area; // points, origin top left
};

QList<PageLink> linksOnPage(Poppler::Page& page)
{
    QList<PageLink> links;
    const QSizeF size = page.pageSizeF();
    for (const std::unique_ptr<Poppler::Link>& link : page.links()) {
        // Poppler gives the area as fractions of the page, and normalized() swaps edges where a
        // width or height is negative. On a 300 x 400 page (0.1, 0.5, 0.2, 0.05) becomes (30, 200,
        // 60, 20).
        const QRectF n = link->linkArea().normalized();
        const QRectF area(
            n.x() * size.width(), n.y() * size.height(), n.width() * size.width(), n.height() * size.height());
        // The type is checked before the cast, as only a Browse link is a LinkBrowse. Other kinds
        // stay in the list under a text that equals no expected target, so they still upset the
        // counts.
        const QString url = link->linkType() == Poppler::Link::Browse
            ? static_cast<const Poppler::LinkBrowse&>(*link).url()
            : QStringLiteral("<not a web link>");
        links.append({ url, area });
    }
    return links;
}

// The box poppler gives the word `word` on the page; empty when absent.
QRectF wordBox(Poppler::Page& page, const QString& word)
{
    for (const std::unique_ptr<Poppler::TextBox>& box : page.textList()) {
        // Exact match, first box wins: a word with punctuation attached is not found under its
        // bare spelling.
        if (box->text() == word)
            return box->boundingBox();
    }
    return {};
}

void appendText(platform::MutableAttributedString& text, const QString& part, const QString& link = QString())
{
    // Read before the append, since it is where the new part will begin. Adding "Website" to a
    // text of 5 characters marks the range from 5 with length 7.
    const qsizetype start = text.length();
    text.append(platform::AttributedString(part)); // without the attributes before it
    // No scheme is filtered here: a javascript: or file: target goes into the text like any other,
    // so the tests see what the printing makes of it.
    if (!link.isEmpty())
        text.addAttribute(QMTextAttributes::linkURL(), QUrl(link), platform::TextRange(start, part.length()));
}

} // namespace

// Three words carry links, but only the https one may come out as an annotation; the other two
// must still print as plain text. The 30 filler lines fill the first page, so an annotation placed
// without regard to the page break would show up on the wrong page or miss its word.
TEST(QMPDFEntryLinks, only_an_allowed_link_becomes_an_annotation_over_its_word_on_its_page)
{
    // The area is compared with poppler's box for the word: its sides within one point, its top
    // and bottom only around the word's centre, because a line is taller than its letters. The
    // final text check would catch a target or marker printed as visible text.
    EXPECT_WITH_FONTS({
        QMTestStore store;
        QMEntry* entry = pdftest::makeEntry(store, QString());
        // Enough lines to push the links onto the second page.
        platform::MutableAttributedString text;
        appendText(text, pdftest::numberedLines(QStringLiteral("Filler"), 30) + '\n');
        appendText(text, QStringLiteral("Read "));
        appendText(text, QStringLiteral("Website"), QStringLiteral("https://example.com/page?x=1"));
        appendText(text, QStringLiteral(" but not "));
        appendText(text, QStringLiteral("Trap"), QStringLiteral("javascript:alert(1)"));
        appendText(text, QStringLiteral(" nor "));
        appendText(text, QStringLiteral("Local"), QStringLiteral("file:///etc/passwd"));
        appendText(text, QStringLiteral(" end"));
        pdftest::setRichBody(*entry, text);

        const std::shared_ptr<QMPDFContext> context = pdftest::makeContext();
        context->style().useDate = false;
        context->style().useTime = false;
        const pdftest::Rendered rendered = pdftest::renderList(*context, { entry });
        ASSERT_FALSE(rendered.error);
        const std::unique_ptr<Poppler::Document> document = pdftest::readPDF(*context->pdfOutputDefaultMutableData());
        ASSERT_TRUE(document);
        ASSERT_EQ(document->numPages(), 2);
        std::unique_ptr<Poppler::Page> first = document->page(0);
        std::unique_ptr<Poppler::Page> second = document->page(1);
        EXPECT_TRUE(linksOnPage(*first).isEmpty());
        const QList<PageLink> links = linksOnPage(*second);
        ASSERT_EQ(links.size(), 1);
        EXPECT_EQ(links[0].url, QStringLiteral("https://example.com/page?x=1"));

        const QRectF website = wordBox(*second, QStringLiteral("Website"));
        const QRectF read = wordBox(*second, QStringLiteral("Read"));
        const QRectF trap = wordBox(*second, QStringLiteral("Trap"));
        ASSERT_FALSE(website.isEmpty());
        ASSERT_FALSE(read.isEmpty());
        ASSERT_FALSE(trap.isEmpty());
        // Over the linked word, within a point of its ends, and not over its
        // neighbours.
        EXPECT_NEAR(links[0].area.left(), website.left(), 1.0);
        EXPECT_NEAR(links[0].area.right(), website.right(), 1.0);
        EXPECT_LE(links[0].area.top(), website.center().y());
        EXPECT_GE(links[0].area.bottom(), website.center().y());
        EXPECT_GE(links[0].area.left(), read.right() - 0.5);
        EXPECT_FALSE(links[0].area.intersects(trap));
        // The link adds nothing to the page's text.
        EXPECT_TRUE(
            second->text(QRectF()).simplified().contains(QStringLiteral("Read Website but not Trap nor Local end")));
    });
}

// The count is a lower bound, because where the lines break depends on the font's widths. Each
// piece must carry the whole target, and the first must lie over "one", the first linked word.
// Neighbouring lines may overlap by half a point, so touching areas pass.
TEST(QMPDFEntryLinks, a_link_over_two_lines_gets_one_annotation_per_line)
{
    EXPECT_WITH_FONTS({
        QMTestStore store;
        QMEntry* entry = pdftest::makeEntry(store, QString());
        platform::MutableAttributedString text;
        appendText(text, QStringLiteral("Start "));
        appendText(text, QStringLiteral("one two three four five six seven eight nine ten eleven twelve"),
            QStringLiteral("mailto:someone@example.com"));
        pdftest::setRichBody(*entry, text);
        const std::shared_ptr<QMPDFContext> context = pdftest::makeContext();
        const pdftest::Rendered rendered = pdftest::renderList(*context, { entry });
        ASSERT_FALSE(rendered.error);
        const std::unique_ptr<Poppler::Document> document = pdftest::readPDF(*context->pdfOutputDefaultMutableData());
        ASSERT_TRUE(document);
        std::unique_ptr<Poppler::Page> page = document->page(0);
        const QList<PageLink> links = linksOnPage(*page);
        ASSERT_GE(links.size(), 2) << "the link text is wider than the 260-point column";
        for (const PageLink& link : links)
            EXPECT_EQ(link.url, QStringLiteral("mailto:someone@example.com"));
        EXPECT_LT(links[0].area.bottom(), links[1].area.top() + 0.5) << "one below the other";
        const QRectF one = wordBox(*page, QStringLiteral("one"));
        EXPECT_TRUE(links[0].area.contains(one.center()));
    });
}

// Nothing is drawn here: pdfLinkTarget() is called directly. In a PDF a string stands between
// parentheses and a backslash starts an escape, so either of them left raw in a target could end
// the string early or change what follows it.
TEST(QMPDFEntryLinks, targets_are_written_as_printable_ascii_without_string_delimiters)
{
    // The input is read as UTF-8 and the expected form as Latin-1, which is enough since it is
    // plain ASCII.
    struct Case {
        const char* url;
        const char* written;
    };
    // Characters with a role in a URL, such as ? & = and #, stay as they are. The others become
    // the hex of their UTF-8 bytes: ")" is %29, a space %20, and the accented e, two bytes long,
    // %C3%A9.
    const Case cases[] = {
        { "https://example.com/a?b=c&d=e#f", "https://example.com/a?b=c&d=e#f" },
        { "https://example.com/x)>>/A<</S/JavaScript/JS(app.alert(1",
            "https://example.com/x%29%3E%3E/A%3C%3C/S/JavaScript/JS%28app.alert%281" },
        { "https://example.com/back\\slash", "https://example.com/back%5Cslash" },
        { "https://example.com/caf\u00e9 au lait", "https://example.com/caf%C3%A9%20au%20lait" },
        { "mailto:a@example.com", "mailto:a@example.com" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(pdfLinkTarget(QUrl(QString::fromUtf8(c.url))), QString::fromLatin1(c.written)) << c.url;
}

// Goes past the entry printing and calls drawLinkAnnotation() on a bare PDF writer, so the refusal
// of javascript: and data: targets is shown to happen in that function itself.
TEST(QMPDFEntryLinks, a_drawn_annotation_covers_its_rectangle_and_keeps_a_hostile_target_inside_its_string)
{
    EXPECT_WITH_FONTS({
        struct Case {
            const char* url;
            // 0 for a refused target; readBack is then not looked at.
            int links;
            const char* readBack;
        };
        const Case cases[] = {
            { "https://example.com/plain", 1, "https://example.com/plain" },
            { "https://example.com/x)>>/A<</S/JavaScript/JS(app.alert(1", 1,
                "https://example.com/x%29%3E%3E/A%3C%3C/S/JavaScript/JS%28app.alert%281" },
            { "javascript:alert(1)", 0, "" },
            { "data:text/html,hello", 0, "" },
        };
        const QRectF rect(40, 60, 120, 18);
        for (const Case& c : cases) {
            QByteArray bytes;
            {
                // The inner block matters: leaving it destroys the painter, then the writer, then
                // the buffer, and the PDF is complete only after that. Reading the bytes inside it
                // would give poppler an unfinished document.
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                QPdfWriter writer(&buffer);
                // At 72 dpi one painter unit is one point, so the rectangle can be compared with
                // the area read back without scaling.
                writer.setResolution(72);
                writer.setPageSize(QPageSize(QSizeF(300, 400), QPageSize::Point));
                // With margins the painter's origin would move inwards and the annotation would no
                // longer start at (40, 60) of the page.
                writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
                QPainter painter(&writer);
                drawLinkAnnotation(painter, rect, QUrl(QString::fromUtf8(c.url)));
            }
            const std::unique_ptr<Poppler::Document> document = pdftest::readPDF(bytes);
            ASSERT_TRUE(document) << c.url;
            std::unique_ptr<Poppler::Page> page = document->page(0);
            const QList<PageLink> links = linksOnPage(*page);
            // Must stop the test on a mismatch, as links[0] is read next.
            ASSERT_EQ(links.size(), c.links) << c.url;
            if (c.links == 1) {
                EXPECT_EQ(links[0].url, QString::fromLatin1(c.readBack)) << c.url;
                // The hundredth of a point allows for rounding, both in the numbers written to the
                // file and in the way back from page fractions.
                EXPECT_NEAR(links[0].area.left(), rect.left(), 0.01);
                EXPECT_NEAR(links[0].area.top(), rect.top(), 0.01);
                EXPECT_NEAR(links[0].area.width(), rect.width(), 0.01);
                EXPECT_NEAR(links[0].area.height(), rect.height(), 0.01);
            }
            // An empty rectangle asks poppler for the text of the whole page.
            EXPECT_TRUE(page->text(QRectF()).simplified().isEmpty()) << c.url << ": no text added";
        }
    });
}

// The target is one that a PDF would accept, so a white image shows that the kind of device
// decides, not the link. The painter is closed before the pixels are read, and every pixel must
// equal pure white, without the tolerance an ink check would give.
TEST(QMPDFEntryLinks, drawing_an_annotation_elsewhere_than_a_pdf_leaves_no_mark)
{
    EXPECT_WITH_FONTS({
        QImage image(200, 100, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            drawLinkAnnotation(painter, QRectF(10, 10, 150, 50), QUrl(QStringLiteral("https://example.com")));
        }
        bool allWhite = true;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                allWhite = allWhite && image.pixel(x, y) == qRgb(255, 255, 255);
        EXPECT_TRUE(allWhite);
    });
}
