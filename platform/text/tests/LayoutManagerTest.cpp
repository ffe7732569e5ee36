// The layout manager: right-to-left alignment, used rects, partial relayout, attachments, line
// fragments, hit tests, styles and drawing.
#include "platform/text/LayoutManager.h"

#include "platform/text/TextAttachmentObject.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"
#include "platform/text/TextValues.h"
#include "platform/text/tests/FontProcess.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <functional>
#include <sstream>
#include <memory>
#include <vector>

using platform::AttachmentCharacter;
using platform::LayoutManager;
using platform::TextAttributes;
using platform::TextContainer;
using platform::TextRange;
using platform::TextStorage;
using texttest::dejaVuSans;

namespace {

// Lays out small texts and compares the geometry that comes back with figures worked out from font
// metrics, from known box sizes, or from a second manager that starts from nothing. The test
// bodies run inside EXPECT_WITH_FONTS, so in a child process, and build a storage, a manager and
// an Attached that joins the two. Layout is lazy: an edit to the storage only makes work, and a
// query or ensureLayoutForTextContainer does it, which is why the counters are read around those
// calls. The layout manager subclasses override one hook apiece, so a test can pin down what that
// hook changes.
TextAttributes layoutTestFont(double size = 18)
{
    // Several tests compute their expected heights from dejaVuSans(18), so the default size and
    // those calls have to change together.
    return { { platform::AttributeName::font, dejaVuSans(size) } };
}

// One line fragment as the manager reported it. Two records match only if both rects and the glyph
// range agree; QRectF's own comparison allows for rounding noise.
struct LineRecord {
    QRectF rect;
    QRectF used;
    TextRange range;
    bool operator==(const LineRecord&) const = default;
};

// gtest finds this overload by argument-dependent lookup when it prints a record, so the name and
// parameter types have to stay. firstDifference also calls it directly. A range of 6 glyphs from
// 12 prints as 12+6.
void PrintTo(const LineRecord& r, std::ostream* os)
{
    *os << "{" << r.range.location << "+" << r.range.length << " rect " << r.rect.x() << "," << r.rect.y() << " "
        << r.rect.width() << "x" << r.rect.height() << " used " << r.used.x() << "," << r.used.y() << " "
        << r.used.width() << "x" << r.used.height() << "}";
}

// "" when equal, else the first line that differs.
std::string firstDifference(const std::vector<LineRecord>& a, const std::vector<LineRecord>& b)
{
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        // The size checks come first because the comparison after them indexes both lists.
        if (i >= a.size() || i >= b.size() || !(a[i] == b[i])) {
            std::ostringstream out;
            out << "line " << i << ": ";
            if (i < a.size())
                PrintTo(a[i], &out);
            out << " vs ";
            if (i < b.size())
                PrintTo(b[i], &out);
            return out.str();
        }
    }
    return {};
}

// Lists the lines in the order the manager enumerates them, laying out the text as needed. The
// empty last line after a final break holds no glyphs and does not appear here, so a caller that
// cares about it compares extraLineFragmentRect as well.
std::vector<LineRecord> allLines(LayoutManager& manager)
{
    std::vector<LineRecord> lines;
    manager.enumerateLineFragmentsForGlyphRange(
        TextRange(0, manager.numberOfGlyphs()), [&](QRectF rect, QRectF used, TextContainer&, TextRange range, bool&) {
            lines.push_back({ rect, used, range });
        });
    return lines;
}

// A layout manager with its own container, attached to `storage`.
struct Attached {
    // Only a reference: the manager is declared before its Attached and has to outlive it.
    LayoutManager& manager;
    // Shared with the manager. The tests use this handle to name the container in queries, to
    // resize it and to compare its address.
    std::shared_ptr<TextContainer> container;
    Attached(LayoutManager& manager, TextStorage& storage, QSizeF size)
        : manager(manager)
        , container(std::make_shared<TextContainer>(size))
    {
        manager.addTextContainer(container);
        storage.addLayoutManager(&manager);
    }
};

// The least an attachment object needs to be stored as an attribute, with a size that depends on
// the container so that a test can tell the container was really passed in.
class PlainAttachment : public platform::TextAttachmentObject {
public:
    QString className() const override { return QStringLiteral("TestHalfWidthAttachment"); }
    void encode(platform::KeyedArchiver&) const override { }
    // Identity, so two separate attachments are never taken for the same attribute value.
    bool isEqual(const platform::TextAttributeObject& other) const override { return &other == this; }
    // A constant agrees with any notion of equality; it costs only collisions.
    size_t hash() const override { return 0; }
    // Half the container wide, 50 high.
    QRectF attachmentBounds(TextContainer* container, QRectF, QPointF, qsizetype) const override
    {
        // In a container 640 wide this gives 320 by 50. Without a container the width is 0 instead
        // of a null dereference.
        return QRectF(0, 0, container ? container->size().width() / 2 : 0, 50);
    }
};

// Its 10 by 12 is far from the size PlainAttachment works out, so a measured size shows which of
// the two was asked.
class FixedCell : public platform::TextAttachmentCell {
public:
    QRectF cellFrame(TextContainer*, QRectF, QPointF, qsizetype) const override { return QRectF(0, 0, 10, 12); }
};

// Still inherits the half-width attachmentBounds, so a measured size of 10 by 12 proves that the
// cell takes precedence over it.
class CellAttachment : public PlainAttachment {
public:
    platform::TextAttachmentCell* attachmentCell() const override { return &cell; }
    // Mutable because attachmentCell() is const yet hands out a non-const pointer. The cell is a
    // member, so that pointer is good only as long as the attachment lives.
    mutable FixedCell cell;
};

class FormFeedBreaksParagraphs : public LayoutManager {
protected:
    unsigned actionForControlCharacterAtIndex(qsizetype index, unsigned proposed) override
    {
        // The paragraph break is added to the proposed actions with a bitwise or, so whatever the
        // manager already meant to do at the form feed still happens. Other control characters
        // pass through unchanged.
        return textStorage()->string().at(index) == QChar(0x0C) ? proposed | platform::ControlCharacterParagraphBreak
                                                                : proposed;
    }
};

// The empty override drops underlines alone; backgrounds and glyphs still go through the base
// class.
class NoUnderlines : public LayoutManager {
public:
    void drawUnderlineForGlyphRange(QPainter&, TextRange, int, double, QRectF, TextRange, QPointF) override { }
};

// Pixels of `row` in [from, to) that are mostly `color`.
int pixelsLike(const QImage& image, int row, int from, int to, QColor color)
{
    // The range is half open, so a run inked from end to end counts exactly to - from, which the
    // underline check relies on.
    int count = 0;
    for (int x = from; x < to; ++x) {
        const QColor pixel = image.pixelColor(x, row);
        // All three channels have to be within 59 of the target. A pixel half covered by red on
        // white is about (255, 128, 128), 128 away from red in green and blue, and is not counted.
        if (std::abs(pixel.red() - color.red()) < 60 && std::abs(pixel.green() - color.green()) < 60
            && std::abs(pixel.blue() - color.blue()) < 60)
            ++count;
    }
    return count;
}

// Makes the empty last line 50 high, and counts the calls.
class TallExtraLine : public LayoutManager {
public:
    // Lets the test see that the hook runs once while the text ends in a break, and not again
    // after that break is deleted.
    int calls = 0;
    void setExtraLineFragmentRect(QRectF rect, QRectF used, TextContainer* container) override
    {
        ++calls;
        // Both heights are changed before the base class receives them. The test then reads 50
        // back from the extra line's rect and finds the same 50 in the container's used rect.
        rect.setHeight(50);
        used.setHeight(50);
        LayoutManager::setExtraLineFragmentRect(rect, used, container);
    }
};

class SpacedParagraphs : public LayoutManager {
protected:
    // Adds to the style's own value instead of replacing it: a paragraph spacing of 3 becomes 10,
    // and one of 0 becomes 7.
    double paragraphSpacingAfterGlyphAtIndex(qsizetype, QRectF, double styleValue) override { return styleValue + 7; }
};

} // namespace

// Natural alignment follows each paragraph's own direction.
TEST(LayoutManager, a_right_to_left_paragraph_of_natural_alignment_stands_at_the_right_edge)
{
    // The Hebrew paragraph takes indexes 0 to 8 and its break 9, so index 11 is the "e" of
    // "hello". A short line in a container 400 wide that begins past 200 and ends past 380 can
    // only stand at the right edge; the bounds are loose enough to leave room for padding and for
    // the width of the font.
    EXPECT_WITH_FONTS({
        TextStorage storage(
            QString::fromUtf16(u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD\nhello\n"), layoutTestFont());
        LayoutManager manager;
        Attached attached(manager, storage, QSizeF(400, TextContainer::LargestSize));
        const QRectF rightToLeft = manager.lineFragmentUsedRectForGlyphAtIndex(0);
        const QRectF leftToRight = manager.lineFragmentUsedRectForGlyphAtIndex(11);
        EXPECT_GT(rightToLeft.left(), 200);
        EXPECT_GT(rightToLeft.right(), 380);
        EXPECT_LT(leftToRight.left(), 10);
    });
}

// The manager keeps a running count of the paragraphs it visited to work out used rects. Reading
// it before and after a query shows whether the earlier result was extended or built again from
// the top; the rect itself is checked against a new manager.
TEST(LayoutManager, the_used_rect_after_each_append_adds_up_only_the_new_paragraphs)
{
    EXPECT_WITH_FONTS({
        TextStorage storage(QStringLiteral("Start\n"), layoutTestFont());
        LayoutManager manager;
        Attached attached(manager, storage, QSizeF(260, TextContainer::LargestSize));
        const auto fromScratch = [&] {
            // A second manager on the same storage has nothing saved from earlier layouts, so its
            // answer is the reference for the one that has followed the edits.
            LayoutManager fresh;
            Attached freshAttached(fresh, storage, attached.container->size());
            const QRectF used = fresh.usedRectForTextContainer(*freshAttached.container);
            // The storage was handed a plain pointer to this local manager, so it is taken off
            // again before the manager goes out of scope.
            storage.removeLayoutManager(&fresh);
            return used;
        };
        for (int i = 0; i < 200; ++i) {
            // A page's title, address and selection, as the composer gets them.
            storage.replaceCharacters(TextRange(storage.length(), 0),
                QStringLiteral("Title %1\nhttps://example.com/%1\nwords chosen on page %1\n\n").arg(i));
            // Read after the append and before the query, so the difference covers the query
            // alone. The appended text has four breaks, hence four new paragraphs, and the limit
            // of 5 leaves room for one more, however long the text has grown.
            const qint64 before = manager.usedRectParagraphCount();
            const QRectF used = manager.usedRectForTextContainer(*attached.container);
            EXPECT_LE(manager.usedRectParagraphCount() - before, 5) << "append " << i;
            // A layout from scratch covers the whole text, so only appends 0, 50, 100 and 150 are
            // compared that way.
            if (i % 50 == 0) {
                EXPECT_EQ(used, fromScratch()) << "append " << i;
            }
        }
        // An edit high up moves everything below it.
        const struct {
            const char* name;
            std::function<void()> apply;
        } edits[] = {
            { "a larger font in the first line", [&] { storage.addAttributes(layoutTestFont(40), TextRange(0, 5)); } },
            { "a long word that wraps", [&] { storage.replaceCharacters(TextRange(2, 0), QString(80, u'w')); } },
            { "most of the text deleted", [&] { storage.deleteCharacters(TextRange(10, storage.length() - 40)); } },
        };
        for (const auto& edit : edits) {
            SCOPED_TRACE(edit.name);
            // The edits pile up on one storage, so their order matters. The last one deletes
            // length - 40 characters from index 10, which leaves the first 10 and the last 30.
            edit.apply();
            EXPECT_EQ(manager.usedRectForTextContainer(*attached.container), fromScratch());
        }
    });
}

// Counts paragraph layouts around each edit, so needless work shows up even when the resulting
// lines are right. The text has 100 breaks and counts as 100 paragraphs; the empty line after the
// last break is not one of them. Halving the container's width at the end has to lay out all the
// paragraphs again, since any of them may now wrap differently.
TEST(LayoutManager, an_edit_lays_out_only_the_paragraphs_it_touched)
{
    EXPECT_WITH_FONTS({
        QString text;
        for (int i = 0; i < 100; ++i)
            text += QStringLiteral("Paragraph %1 has a few words in it\n").arg(i);
        TextStorage storage(text, layoutTestFont());
        LayoutManager manager;
        Attached attached(manager, storage, QSizeF(260, TextContainer::LargestSize));
        EXPECT_EQ(manager.paragraphLayoutCount(), 0); // lazily
        manager.ensureLayoutForTextContainer(*attached.container);
        EXPECT_EQ(manager.paragraphLayoutCount(), 100);

        const auto paragraphStart
            = [&](int n) { return storage.string().indexOf(QStringLiteral("Paragraph %1 ").arg(n)); };
        struct Edit {
            const char* name;
            // Offsets are looked up when the edit runs, not when the table is built, because
            // earlier edits have moved the text by then. The space at the end of the searched
            // words keeps paragraph 1 from matching 10. An edit may also break up the words it
            // searched for, as the first does with 50, so later entries use other paragraphs.
            std::function<void()> apply;
            // Paragraphs the next layout has to do afresh: 2 when a break splits one paragraph, 1
            // when deleting a break joins two.
            qint64 relaidOut;
        };
        const std::vector<Edit> edits = {
            { "character typed mid-text",
                [&] { storage.replaceCharacters(TextRange(paragraphStart(50) + 3, 0), QStringLiteral("x")); }, 1 },
            { "break typed splits one paragraph into two",
                [&] { storage.replaceCharacters(TextRange(paragraphStart(10) + 5, 0), QStringLiteral("\n")); }, 2 },
            { "break deleted joins two", [&] { storage.deleteCharacters(TextRange(paragraphStart(21) - 1, 1)); }, 1 },
            { "attributes of one paragraph",
                [&] { storage.addAttributes(layoutTestFont(30), TextRange(paragraphStart(70), 4)); }, 1 },
            { "a whole paragraph deleted",
                [&] {
                    // Runs from the start of 30 to the start of 31, so the break goes too. Nothing
                    // of paragraph 30 is left, yet the expected count is 1: one of the remaining
                    // paragraphs is laid out again.
                    storage.deleteCharacters(TextRange(paragraphStart(30), paragraphStart(31) - paragraphStart(30)));
                },
                1 },
            { "typing on the empty last line",
                [&] { storage.replaceCharacters(TextRange(storage.length(), 0), QStringLiteral("end")); }, 1 },
            { "character typed in the first paragraph",
                [&] { storage.replaceCharacters(TextRange(0, 0), QStringLiteral("y")); }, 1 },
            { "text replaced across three paragraphs",
                [&] {
                    // Starts two characters into paragraph 80 and ends two characters into 82.
                    // What remains is "Pa", then "zz", then the rest of 82 from "ragraph", a
                    // single paragraph.
                    storage.replaceCharacters(
                        TextRange(paragraphStart(80) + 2, paragraphStart(82) - paragraphStart(80)),
                        QStringLiteral("zz"));
                },
                1 },
        };
        for (const Edit& edit : edits) {
            SCOPED_TRACE(edit.name);
            // Taken before the edit, so it serves both checks: no change right after the edit, and
            // the exact number once layout is asked for.
            const qint64 before = manager.paragraphLayoutCount();
            edit.apply();
            EXPECT_EQ(manager.paragraphLayoutCount(), before) << "an edit lays out nothing by itself";
            manager.ensureLayoutForTextContainer(*attached.container);
            EXPECT_EQ(manager.paragraphLayoutCount() - before, edit.relaidOut);

            // The same lines as a layout from scratch.
            LayoutManager fresh;
            // The right count alone would not show kept lines left at old positions or with old
            // ranges. A new manager on the same text and width gives the lines to compare with.
            Attached freshAttached(fresh, storage, attached.container->size());
            EXPECT_EQ(firstDifference(allLines(manager), allLines(fresh)), "");
            EXPECT_EQ(manager.extraLineFragmentRect(), fresh.extraLineFragmentRect());
            EXPECT_EQ(manager.paragraphCount(), fresh.paragraphCount());
            // Has to come before the next edit and before the local manager ends, since the
            // storage knows it by a plain pointer.
            storage.removeLayoutManager(&fresh);
        }

        // A container of another width lays everything out again.
        const qint64 before = manager.paragraphLayoutCount();
        const qsizetype lineCount = qsizetype(allLines(manager).size());
        attached.container->setSize(QSizeF(130, TextContainer::LargestSize));
        manager.ensureLayoutForTextContainer(*attached.container);
        EXPECT_EQ(manager.paragraphLayoutCount() - before, manager.paragraphCount());
        EXPECT_GT(qsizetype(allLines(manager).size()), lineCount);
    });
}

// In the first text the attachment is index 3, alone between two breaks, and index 5 is the "c" of
// the line below it. A size of (-1, -1) is the answer for a glyph that has no attachment, which
// keeps it apart from an attachment of no size.
TEST(LayoutManager, an_attachment_is_a_box_of_the_size_it_gives)
{
    // The inline box has bounds of y -5 and height 40, so 5 of it hang below the baseline and 35
    // stand above. The line therefore takes the larger of the font's ascent and 35, plus the
    // larger of its descent and 5. The first box has y 0, so all its 220 stand above the baseline
    // and only the font's descent is added.
    EXPECT_WITH_FONTS({
        platform::TextAttachment fixed;
        fixed.bounds = QRectF(0, 0, 600, 220);
        TextStorage storage(QStringLiteral("ab\n") + AttachmentCharacter + QStringLiteral("\ncd"), layoutTestFont());
        storage.addAttribute(platform::AttributeName::attachment, QVariant::fromValue(fixed), TextRange(3, 1));
        LayoutManager manager;
        Attached attached(manager, storage, QSizeF(800, TextContainer::LargestSize));

        EXPECT_EQ(manager.attachmentSizeForGlyphAtIndex(3), QSizeF(600, 220));
        EXPECT_EQ(manager.attachmentSizeForGlyphAtIndex(0), QSizeF(-1, -1));
        const QRectF line = manager.lineFragmentRectForGlyphAtIndex(3);
        const double descent = QFontMetricsF(LayoutManager::layoutFont(dejaVuSans(18))).descent();
        EXPECT_DOUBLE_EQ(line.height(), 220 + descent); // the box stands on the baseline
        EXPECT_DOUBLE_EQ(line.y(), manager.lineFragmentRectForGlyphAtIndex(0).bottom());
        const QRectF box = manager.boundingRectForGlyphRange(TextRange(3, 1), *attached.container);
        EXPECT_DOUBLE_EQ(box.x(), 5); // the line fragment padding
        EXPECT_DOUBLE_EQ(box.width(), 600);
        EXPECT_DOUBLE_EQ(manager.lineFragmentRectForGlyphAtIndex(5).y(), line.bottom());

        // Inline, the box pushes the following text along by its width.
        TextStorage inlineText(QStringLiteral("x") + AttachmentCharacter + QStringLiteral("y"), layoutTestFont());
        fixed.bounds = QRectF(0, -5, 100, 40);
        inlineText.addAttribute(platform::AttributeName::attachment, QVariant::fromValue(fixed), TextRange(1, 1));
        LayoutManager inlineManager;
        Attached inlineAttached(inlineManager, inlineText, QSizeF(800, TextContainer::LargestSize));
        EXPECT_NEAR(
            inlineManager.locationForGlyphAtIndex(2).x() - inlineManager.locationForGlyphAtIndex(1).x(), 100, 0.02);
        const QFontMetricsF metrics(LayoutManager::layoutFont(dejaVuSans(18)));
        EXPECT_DOUBLE_EQ(inlineManager.lineFragmentRectForGlyphAtIndex(0).height(),
            std::max(metrics.ascent(), 35.0) + std::max(metrics.descent(), 5.0) + std::max(metrics.leading(), 0.0));
    });
}

// The two attachment characters are indexes 2 and 4, with a break between them. At a container
// width of 640 the plain one measures 320 by 50 and the one with a cell 10 by 12.
TEST(LayoutManager, an_attachment_object_is_sized_by_its_cell_or_itself)
{
    // Removing the attribute after the sizes were read also checks that the manager does not go on
    // answering with the old box: the character is still in the text, but its size becomes (-1,
    // -1).
    EXPECT_WITH_FONTS({
        TextStorage storage(
            QStringLiteral("a\n") + AttachmentCharacter + QStringLiteral("\n") + AttachmentCharacter, layoutTestFont());
        auto plain = std::make_shared<PlainAttachment>();
        auto celled = std::make_shared<CellAttachment>();
        storage.addAttribute(platform::AttributeName::attachment, platform::attributeValue(plain), TextRange(2, 1));
        storage.addAttribute(platform::AttributeName::attachment, platform::attributeValue(celled), TextRange(4, 1));
        LayoutManager manager;
        Attached attached(manager, storage, QSizeF(640, TextContainer::LargestSize));
        EXPECT_EQ(manager.attachmentSizeForGlyphAtIndex(2), QSizeF(320, 50));
        EXPECT_EQ(manager.attachmentSizeForGlyphAtIndex(4), QSizeF(10, 12));
        // A character without an attachment is an ordinary glyph.
        storage.removeAttribute(platform::AttributeName::attachment, TextRange(2, 1));
        EXPECT_EQ(manager.attachmentSizeForGlyphAtIndex(2), QSizeF(-1, -1));
    });
}

// The extra line is where the caret would stand after a final break. It belongs to an empty text
// as well, and it disappears as soon as a character follows the break.
TEST(LayoutManager, the_extra_line_fragment_follows_a_final_break)
{
    // After the table, two storages are edited in place, because a manager could be right from
    // scratch and still keep an old extra line. Layout is ensured after each edit, before the
    // extra line is read.
    EXPECT_WITH_FONTS({
        struct Case {
            QString text;
            // A carriage return with line feed and the paragraph separator U+2029 end a text just
            // as a newline does; a break in the middle of the text does not count.
            bool hasExtraLine;
        };
        const std::vector<Case> cases = {
            { QString(), true },
            { QStringLiteral("abc"), false },
            { QStringLiteral("abc\n"), true },
            { QStringLiteral("abc\r\n"), true },
            { QStringLiteral("abc") + QChar(0x2029), true },
            { QStringLiteral("abc\ndef"), false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text.toStdString());
            TextStorage storage(c.text, layoutTestFont(24));
            LayoutManager manager;
            Attached attached(manager, storage, QSizeF(400, TextContainer::LargestSize));
            manager.ensureLayoutForTextContainer(*attached.container);
            // Absence shows in two ways, a null container and a null rect. The checks further down
            // need a real extra line, so the case ends here.
            if (!c.hasExtraLine) {
                EXPECT_EQ(manager.extraLineFragmentTextContainer(), nullptr);
                EXPECT_EQ(manager.extraLineFragmentRect(), QRectF());
                continue;
            }
            // Compared by address: the extra line has to name this very container.
            EXPECT_EQ(manager.extraLineFragmentTextContainer(), attached.container.get());
            const QRectF extra = manager.extraLineFragmentRect();
            // An empty text has no glyph 0 to ask about, so its extra line starts at the top. The
            // other texts with an extra line have one line, whose bottom is where it starts.
            const double top = c.text.isEmpty() ? 0 : manager.lineFragmentRectForGlyphAtIndex(0).bottom();
            // An empty text has no character to carry the 24 point font, so its line height comes
            // from the manager's default font.
            const QFont font = c.text.isEmpty() ? LayoutManager::defaultFont() : dejaVuSans(24);
            EXPECT_EQ(extra, QRectF(0, top, 400, manager.defaultLineHeightForFont(font)));
            EXPECT_DOUBLE_EQ(manager.usedRectForTextContainer(*attached.container).bottom(), extra.bottom());
        }

        // A subclass adjusts the empty last line; without one it is not asked.
        TextStorage tallText(QStringLiteral("abc\n"), layoutTestFont());
        TallExtraLine tall;
        Attached tallAttached(tall, tallText, QSizeF(400, TextContainer::LargestSize));
        tall.ensureLayoutForTextContainer(*tallAttached.container);
        EXPECT_EQ(tall.calls, 1);
        EXPECT_EQ(tall.extraLineFragmentRect().height(), 50);
        EXPECT_DOUBLE_EQ(tall.usedRectForTextContainer(*tallAttached.container).bottom(),
            tall.lineFragmentRectForGlyphAtIndex(0).bottom() + 50);
        tallText.deleteCharacters(TextRange(3, 1));
        tall.ensureLayoutForTextContainer(*tallAttached.container);
        EXPECT_EQ(tall.calls, 1);
        EXPECT_EQ(tall.extraLineFragmentRect(), QRectF());
        EXPECT_EQ(tall.extraLineFragmentTextContainer(), nullptr);

        // Typing on the empty last line takes it away; deleting brings it back.
        TextStorage storage(QStringLiteral("abc\n"), layoutTestFont());
        LayoutManager manager;
        Attached attached(manager, storage, QSizeF(400, TextContainer::LargestSize));
        manager.ensureLayoutForTextContainer(*attached.container);
        ASSERT_NE(manager.extraLineFragmentTextContainer(), nullptr);
        storage.replaceCharacters(TextRange(4, 0), QStringLiteral("d"));
        manager.ensureLayoutForTextContainer(*attached.container);
        EXPECT_EQ(manager.extraLineFragmentTextContainer(), nullptr);
        storage.deleteCharacters(TextRange(4, 1));
        manager.ensureLayoutForTextContainer(*attached.container);
        EXPECT_NE(manager.extraLineFragmentTextContainer(), nullptr);
    });
}

// In this text index 11 is the break, 12 the "S" of the second line and 22 its last character. The
// horizontal limits of the "e" come from the locations of glyphs 1 and 2, so the points do not
// depend on exact font widths.
TEST(LayoutManager, points_find_the_glyph_under_them)
{
    // A point a quarter of the way across the "e" has to give a fraction of 0.25. Once a final
    // break is added, a point far below the text falls on the extra line and gives the text's
    // length, 24, where before it gave the last character, 22.
    EXPECT_WITH_FONTS({
        TextStorage storage(QStringLiteral("Hello world\nSecond line"), layoutTestFont());
        LayoutManager manager;
        Attached attached(manager, storage, QSizeF(800, TextContainer::LargestSize));
        const TextContainer& container = *attached.container;
        const QRectF first = manager.lineFragmentRectForGlyphAtIndex(0);
        const QRectF second = manager.lineFragmentRectForGlyphAtIndex(12);
        const double eLeft = manager.locationForGlyphAtIndex(1).x();
        const double eRight = manager.locationForGlyphAtIndex(2).x();
        ASSERT_GT(eRight, eLeft);

        struct Case {
            const char* name;
            // Points outside the text go to the nearest line: y -40 to the first, 500 below the
            // second to the last. An x of 790 lies past the end of either line and gives that
            // line's last glyph. An x of 6 is just inside the padding of 5.
            QPointF point;
            qsizetype glyph;
        };
        const std::vector<Case> cases = {
            { "first glyph", QPointF(6, first.center().y()), 0 },
            { "middle of the e", QPointF((eLeft + eRight) / 2, first.center().y()), 1 },
            { "past the end of a line: its break", QPointF(790, first.center().y()), 11 },
            { "above the text: the first line", QPointF(eLeft + 1, -40), 1 },
            { "second line start", QPointF(0, second.center().y()), 12 },
            { "below the text: the last line", QPointF(790, second.bottom() + 500), 22 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(manager.characterIndexForPoint(c.point, container), c.glyph);
        }
        double fraction = -1;
        manager.glyphIndexForPoint(QPointF(eLeft + (eRight - eLeft) / 4, first.center().y()), container, &fraction);
        EXPECT_NEAR(fraction, 0.25, 0.01);

        // On the extra line fragment: the end of the text.
        storage.replaceCharacters(TextRange(storage.length(), 0), QStringLiteral("\n"));
        EXPECT_EQ(manager.characterIndexForPoint(QPointF(10, second.bottom() + 500), container), storage.length());
        // An empty text: 0.
        storage.deleteCharacters(TextRange(0, storage.length()));
        EXPECT_EQ(manager.characterIndexForPoint(QPointF(10, 10), container), 0);
    });
}

// The form feed is index 2 of five characters. It ends the line under both managers, and the hook
// decides only whether it ends the paragraph too, so the paragraph counts are 1 and 2 while the
// lines are alike.
TEST(LayoutManager, a_form_feed_breaks_the_line_and_ends_the_paragraph_when_the_hook_says_so)
{
    // Both managers are attached to one storage, so the difference can come only from the hook and
    // not from the text.
    EXPECT_WITH_FONTS({
        const QString text = QStringLiteral("ab") + QChar(0x0C) + QStringLiteral("cd");
        TextStorage storage(text, layoutTestFont());
        LayoutManager plain;
        Attached plainAttached(plain, storage, QSizeF(800, TextContainer::LargestSize));
        FormFeedBreaksParagraphs breaking;
        Attached breakingAttached(breaking, storage, QSizeF(800, TextContainer::LargestSize));

        EXPECT_EQ(plain.paragraphCount(), 1);
        EXPECT_EQ(breaking.paragraphCount(), 2);
        for (LayoutManager* manager : { static_cast<LayoutManager*>(&plain), static_cast<LayoutManager*>(&breaking) }) {
            TextRange firstLine;
            // The second argument receives the glyph range of the whole line, here 0 to 2 with the
            // form feed included.
            manager->lineFragmentRectForGlyphAtIndex(0, &firstLine);
            EXPECT_EQ(firstLine, TextRange(0, 3)); // the form feed ends the first line
            EXPECT_GT(manager->lineFragmentRectForGlyphAtIndex(3).y(), manager->lineFragmentRectForGlyphAtIndex(0).y());
        }
    });
}

// Line spacing and paragraph spacing are both part of the line fragment's height, so the first
// line is the natural height plus 4 plus 3. The next line starts right at its bottom, with no
// separate gap.
TEST(LayoutManager, paragraph_styles_and_spacing_hooks_shape_the_lines)
{
    EXPECT_WITH_FONTS({
        platform::ParagraphStyle style;
        style.firstLineHeadIndent = 20;
        style.lineSpacing = 4;
        style.paragraphSpacing = 3;
        TextAttributes attributes = layoutTestFont();
        attributes.insert(platform::AttributeName::paragraphStyle, QVariant::fromValue(style));
        TextStorage storage(QStringLiteral("one\ntwo"), attributes);
        LayoutManager plain;
        Attached plainAttached(plain, storage, QSizeF(800, TextContainer::LargestSize));
        SpacedParagraphs spaced;
        Attached spacedAttached(spaced, storage, QSizeF(800, TextContainer::LargestSize));

        const double natural = plain.defaultLineHeightForFont(dejaVuSans(18));
        const QRectF first = plain.lineFragmentRectForGlyphAtIndex(0);
        EXPECT_DOUBLE_EQ(first.height(), natural + 4 + 3);
        EXPECT_DOUBLE_EQ(plain.locationForGlyphAtIndex(0).x(), 5 + 20);
        EXPECT_DOUBLE_EQ(plain.lineFragmentRectForGlyphAtIndex(4).y(), first.bottom());
        // The hook adds 7 after each paragraph.
        EXPECT_DOUBLE_EQ(spaced.lineFragmentRectForGlyphAtIndex(4).y(), first.bottom() + 7);
    });
}

// Struck text is drawn with a line through it: across letters and the spaces
// between them, some row of the line is inked all along only where it is struck.
TEST(LayoutManager, draws_a_line_through_struck_text)
{
    // The plain case is the control: it shows that the letters alone never ink a whole row, so a
    // passing struck case really is due to the line.
    EXPECT_WITH_FONTS({
        TextAttributes attributes = layoutTestFont(24);
        attributes.insert(platform::AttributeName::foregroundColor, QColor(Qt::red));
        struct Case {
            const char* name;
            bool struck;
        };
        for (const Case& c : { Case { "struck", true }, Case { "plain", false } }) {
            SCOPED_TRACE(c.name);
            TextStorage storage(QStringLiteral("o o o"), attributes);
            if (c.struck)
                storage.addAttribute(
                    platform::AttributeName::strikethroughStyle, int(platform::UnderlineStyleSingle), TextRange(0, 5));
            LayoutManager manager;
            Attached attached(manager, storage, QSizeF(400, 200));
            const QRectF line = manager.lineFragmentRectForGlyphAtIndex(0);
            // Moved in from the first "o", and the right end stops before the last one, so the
            // empty margins beside the letters do not count as gaps. The span holds two letters
            // and two spaces.
            const int left = int(manager.locationForGlyphAtIndex(0).x()) + 2;
            const int right = int(manager.locationForGlyphAtIndex(4).x()) - 1;
            // An empty span would make inkedAll true for any row, so the width is asserted before
            // the rows are counted.
            ASSERT_GT(right - left, 20);
            QImage image(400, 100, QImage::Format_ARGB32);
            image.fill(Qt::white);
            {
                // The inner block ends the painter before pixels are read from the image.
                QPainter painter(&image);
                manager.drawGlyphsForGlyphRange(painter, TextRange(0, 5), QPointF());
            }
            // Anything but white, also an edge the line only half covers.
            const auto inkedAll = [&](int row) {
                for (int x = left; x < right; ++x) {
                    // Red ink on white shows in the green channel, which falls from 255 to 0. A
                    // half covered pixel is near 128 and still counts as inked; only nearly white
                    // ones are above 200.
                    if (image.pixelColor(x, row).green() > 200)
                        return false;
                }
                return true;
            };
            int inkedRows = 0;
            // Held to the rows the image has, since the line's rect is in container coordinates
            // and need not fit the image.
            for (int row = std::max(0, int(line.top())); row < int(line.bottom()) && row < image.height(); ++row) {
                if (inkedAll(row))
                    ++inkedRows;
            }
            EXPECT_EQ(inkedRows > 0, c.struck) << inkedRows << " rows inked from " << left << " to " << right;
        }
    });
}

// The text is underlined throughout, but only the second "ab", indexes 3 and 4, has a background.
// The first "ab" can therefore show the underline and the red letters with no blue beneath them.
TEST(LayoutManager, draws_backgrounds_glyphs_and_underlines_that_a_subclass_may_leave_out)
{
    // The underline is looked for 1.5 below the baseline, under letters that have no descenders.
    // With it, all the pixels from left to right are red there; with the subclass none are. Red
    // pixels at the middle of the line show that the subclass still draws its letters. The blue is
    // sampled one row below the line's top.
    EXPECT_WITH_FONTS({
        TextAttributes attributes = layoutTestFont(24);
        attributes.insert(platform::AttributeName::foregroundColor, QColor(Qt::red));
        attributes.insert(platform::AttributeName::underlineStyle, int(platform::UnderlineStyleSingle));
        TextStorage storage(QStringLiteral("ab ab"), attributes);
        storage.addAttribute(platform::AttributeName::backgroundColor, QColor(Qt::blue), TextRange(3, 2));
        LayoutManager plain;
        Attached plainAttached(plain, storage, QSizeF(400, 200));
        NoUnderlines bare;
        Attached bareAttached(bare, storage, QSizeF(400, 200));

        const QRectF line = plain.lineFragmentRectForGlyphAtIndex(0);
        const int underlineRow = int(line.y() + plain.locationForGlyphAtIndex(0).y() + 1.5);
        const int left = int(plain.locationForGlyphAtIndex(0).x()) + 1;
        const int right = int(plain.locationForGlyphAtIndex(2).x()) - 1;
        const auto render = [&](LayoutManager& manager) {
            // A new white image for each manager, so nothing drawn by one can be counted for the
            // other.
            QImage image(400, 100, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            // The background goes first, as it would otherwise cover the letters.
            manager.drawBackgroundForGlyphRange(painter, TextRange(0, 5), QPointF());
            manager.drawGlyphsForGlyphRange(painter, TextRange(0, 5), QPointF());
            return image;
        };
        const QImage underlined = render(plain);
        const QImage withoutUnderline = render(bare);
        EXPECT_EQ(pixelsLike(underlined, underlineRow, left, right, Qt::red), right - left);
        EXPECT_EQ(pixelsLike(withoutUnderline, underlineRow, left, right, Qt::red), 0);
        // Glyphs in red, the background of "ab" after the space in blue.
        EXPECT_GT(pixelsLike(withoutUnderline, int(line.center().y()), left, right, Qt::red), 0);
        const int blueFrom = int(plain.locationForGlyphAtIndex(3).x()) + 1;
        EXPECT_GT(pixelsLike(underlined, int(line.y()) + 1, blueFrom, blueFrom + 10, Qt::blue), 8);
        EXPECT_EQ(pixelsLike(underlined, int(line.y()) + 1, left, right, Qt::blue), 0);
    });
}

// Checks the basic rules of a layout on awkward texts: empty paragraphs, a lone break, a line
// separator, tabs, paired breaks and a wrapped line. Lines leave no gap and no overlap, neither in
// the text nor down the page.
TEST(LayoutManager, lines_cover_every_glyph_once_in_order)
{
    EXPECT_WITH_FONTS({
        const std::vector<QString> texts = {
            QStringLiteral("a"),
            QStringLiteral("\n"),
            QStringLiteral("a\n\nb"),
            QStringLiteral("\n\n"),
            QStringLiteral("x") + QChar(0x2028) + QStringLiteral("y"),
            QStringLiteral("\t\tz\r\n\r\nw"),
            QStringLiteral("a long line that wraps at least once in a narrow container, surely\nand more"),
        };
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString());
            TextStorage storage(text, layoutTestFont());
            LayoutManager manager;
            Attached attached(manager, storage, QSizeF(120, TextContainer::LargestSize));
            // The index at which the next line has to start, and below it the height at which its
            // rect has to start. Both begin at 0 and are carried from line to line.
            qsizetype next = 0;
            double bottom = 0;
            for (const LineRecord& line : allLines(manager)) {
                // For "a\n\nb" the lines are 0+2, 2+1 and 3+1: a break belongs to the line it
                // ends, and the last line ends at 4, the text's length.
                EXPECT_EQ(line.range.location, next);
                EXPECT_GT(line.range.length, 0);
                EXPECT_DOUBLE_EQ(line.rect.y(), bottom);
                EXPECT_GT(line.rect.height(), 0);
                next = line.range.end();
                bottom = line.rect.bottom();
            }
            // Catches lines that stop short of the end, which the checks inside the loop cannot
            // see.
            EXPECT_EQ(next, storage.length());
            for (qsizetype i = 0; i < storage.length(); ++i) {
                TextRange range;
                // Asking by index has to agree with the enumeration, also for breaks and for
                // glyphs in the middle of a wrapped line.
                manager.lineFragmentRectForGlyphAtIndex(i, &range);
                EXPECT_TRUE(range.contains(i)) << i;
            }
        }
    });
}

// The paragraphs are short enough for one line each at a width of 600 and share one font, so line
// n starts at n times h, and its glyphs run from start(n) to start(n + 1).
TEST(LayoutManager, a_rect_finds_the_whole_lines_it_touches_and_lays_out_no_further)
{
    EXPECT_WITH_FONTS({
        QString text;
        for (int i = 0; i < 200; ++i)
            text += QStringLiteral("Paragraph %1 is short\n").arg(i);
        TextStorage storage(text, layoutTestFont());
        LayoutManager manager;
        Attached attached(manager, storage, QSizeF(600, TextContainer::LargestSize));
        const TextContainer& container = *attached.container;
        const QRectF line0 = manager.lineFragmentRectForGlyphAtIndex(0);
        const double h = line0.height();
        const auto start = [&](int n) { return storage.string().indexOf(QStringLiteral("Paragraph %1 ").arg(n)); };

        struct Case {
            const char* name;
            QRectF rect;
            // Whole lines, even if the rect covers only part of their width. Below the text the
            // range is empty and stands at the text's length.
            TextRange expected;
        };
        const std::vector<Case> cases = {
            { "inside the first line", QRectF(0, 1, 10, 2), TextRange(0, start(1)) },
            { "lines 3 to 5", QRectF(0, 3 * h + 1, 600, 2 * h), TextRange(start(3), start(6) - start(3)) },
            { "bottom edge on the next line's top", QRectF(0, 0, 600, h), TextRange(0, start(1)) },
            { "a rect of no height", QRectF(0, 2 * h + 1, 600, 0), TextRange(start(2), start(3) - start(2)) },
            { "above the text: the first line", QRectF(0, -50, 600, 51), TextRange(0, start(1)) },
            { "below the text: empty at the end", QRectF(0, 1e6, 600, 10), TextRange(storage.length(), 0) },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // A new manager for each case starts its count of laid out paragraphs at 0, so work
            // done for one rect cannot hide in another.
            LayoutManager fresh;
            Attached again(fresh, storage, QSizeF(600, TextContainer::LargestSize));
            EXPECT_EQ(fresh.glyphRangeForBoundingRect(c.rect, *again.container), c.expected);
            // The rect far below the text has to lay out everything to learn where the text ends,
            // so the limit is left out for it. The others end at 5h + 1 at the lowest, and 12 of
            // 200 paragraphs leaves some room beyond that.
            if (c.rect.bottom() < 10 * h) {
                EXPECT_LT(fresh.paragraphLayoutCount(), 12); // only what lies above the rect's bottom
            }
        }
        EXPECT_EQ(manager.glyphRangeForBoundingRect(QRectF(0, 10 * h + 1, 5, 1), container),
            TextRange(start(10), start(11) - start(10)));
    });
}

// The attachment is index 2, between letters on the first line. Its rect is in the container's
// coordinates, so the baseline is found by adding the glyph's location to the top of its line.
TEST(LayoutManager, an_attachment_rect_is_its_box_on_the_line)
{
    // The left edge is compared with that of an empty range at the same index. Index 1 is an
    // ordinary letter and 99 is past the ten characters of the text; both give a null rect.
    EXPECT_WITH_FONTS({
        TextStorage storage(
            QStringLiteral("ab") + QString(AttachmentCharacter) + QStringLiteral("cd\nnext"), layoutTestFont());
        platform::TextAttachment box;
        box.bounds = QRectF(0, 0, 40, 60);
        storage.addAttribute(platform::AttributeName::attachment, QVariant::fromValue(box), TextRange(2, 1));
        LayoutManager manager;
        Attached attached(manager, storage, QSizeF(600, TextContainer::LargestSize));
        const QRectF rect = manager.attachmentRectForGlyphAtIndex(2);
        const QRectF line = manager.lineFragmentRectForGlyphAtIndex(2);
        EXPECT_EQ(rect.size(), QSizeF(40, 60));
        EXPECT_NEAR(rect.left(), manager.boundingRectForGlyphRange(TextRange(2, 0), *attached.container).left(), 0.5);
        // Standing on the baseline.
        EXPECT_NEAR(rect.bottom(), line.top() + manager.locationForGlyphAtIndex(2).y(), 0.5);
        EXPECT_TRUE(manager.attachmentRectForGlyphAtIndex(1).isNull());
        EXPECT_TRUE(manager.attachmentRectForGlyphAtIndex(99).isNull());
    });
}
