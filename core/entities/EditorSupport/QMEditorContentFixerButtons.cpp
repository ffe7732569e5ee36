// The buttons the content fixer keeps on lines: one on the last line of
// each code block (it renders the block), one on each rendered code block's
// placeholder (it turns the block back into lines), none anywhere else.

#include "core/entities/EditorSupport/QMEditorContentFixerSteps.h"

#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Styles/QMTextButtonStyle.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Content/QMEditorContentSupport.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/EditorSupport/QMEditorContentFixer.h"
#include "core/entities/TextLayout/QMPreviewImages.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/TextLayout/QMRichTextControl.h"

#include <QObject>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using ButtonRange = platform::TextRange;
using ButtonLineStyleRef = QMEditorRichContentMutator::LineStyleRef;
using ButtonMutableLineStyleRef = QMEditorRichContentMutator::MutableLineStyleRef;

// Part of both type identifiers below, which differ in their function name and number. It is set
// up during static initialisation, so neither type function may be called from another file's
// static initialiser.
const QString buttonSourceFile = QStringLiteral("QMEditorContentFixerButtons.cpp");

// The image is loaded on the first call and then shared by the buttons of both kinds; the returned
// reference stays valid because the pointer is a function static.
const std::shared_ptr<const QImage>& buttonCodeBlockImage()
{
    static const std::shared_ptr<const QImage> image
        = std::make_shared<const QImage>(QMPreviewImageNamed(QStringLiteral("editor/code-block")));
    return image;
}

// Only the first embedded URL decides. Null content, an empty URL list and a null first URL all
// count as not being a rendered code block.
bool buttonIsRenderedCodeBlock(const QMTextEmbeddedContent* content)
{
    return content && !content->embeddedURLs().isEmpty() && content->embeddedURLs().front()
        && content->embeddedURLs().front()->urlType() == QMEmbeddedURLTypeRenderableCodeBlock;
}

// Renders the code block whose lines carry the clicked button's style.
void buttonRenderCodeBlock(QMRichTextControl& control)
{
    const std::shared_ptr<const QMTextLineStyle> style = control.lineStyle();
    QMRichTextStorage* storage = control.textStorage();
    if (!style || !storage)
        return;
    if (QMEditorRichContentMutator* mutator = storage->mutator())
        mutator->convertCodeBlockToEmbeddedContent(style);
}

// The click handler captures nothing: it reads the style from the control at click time, so one
// button fits whichever block its line belongs to.
std::shared_ptr<const QMTextButtonStyle> buttonForCodeBlock()
{
    return std::make_shared<const QMTextButtonStyle>(true, buttonCodeBlockImage(), nullptr,
        QMEditorContentFixerSteps::codeBlockButtonType(), &buttonRenderCodeBlock);
}

// Turns `content`, a rendered code block, back into code-block lines.
std::shared_ptr<const QMTextButtonStyle> buttonForRenderedCodeBlock(
    std::shared_ptr<const QMTextEmbeddedContent> content)
{
    // The handler owns a share of the content, so the content lives at least as long as the
    // button. The storage and mutator are looked up at click time and may be gone, in which case
    // the click does nothing.
    auto edit = [content = std::move(content)](QMRichTextControl& control) {
        QMRichTextStorage* storage = control.textStorage();
        if (!storage)
            return;
        if (QMEditorRichContentMutator* mutator = storage->mutator())
            mutator->convertEmbeddedContentToCodeBlock(content);
    };
    return std::make_shared<const QMTextButtonStyle>(false, buttonCodeBlockImage(), nullptr,
        QMEditorContentFixerSteps::renderedCodeBlockButtonType(), std::move(edit));
}

} // namespace

// The fixer tells its buttons apart by comparing this string, so it must differ from the rendered
// block's type. It is built once, on first use.
const QString& QMEditorContentFixerSteps::codeBlockButtonType()
{
    static const QString type = QMTextButtonStyle::makeTypeIdentifier(
        buttonSourceFile, QStringLiteral("addButtonsBelowCodeBlocksAndRemoveUnusedButtons(in:)"), 416);
    return type;
}

const QString& QMEditorContentFixerSteps::renderedCodeBlockButtonType()
{
    static const QString type = QMTextButtonStyle::makeTypeIdentifier(
        buttonSourceFile, QStringLiteral("addButtonsBelowEmbeddedContent(in:)"), 488);
    return type;
}

// Walks the lines from the edit downwards, giving the last line of a code block its button and
// taking buttons off lines that should have none. The result is the given range widened by each
// line whose style changed.
QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::addButtonsBelowCodeBlocksAndRemoveUnusedButtons(
    QMEditorContentFixer& fixer, Range range)
{
    Range changed = range;
    const QMRichTextStorage* storage = fixer.textStorage();
    if (!storage || storage->length() == 0)
        return changed;
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, storage->length());
    const qsizetype editEnd = range.end();
    const bool drawingPDFPage = QMEditorContentFixer::isDrawingPDFPage();
    const QString& ownType = codeBlockButtonType();

    // The walk may run to the end of the text because a code block touched by the edit can reach
    // far below it; the stop test below normally ends it sooner.
    fixer.mutator().mutateLineStyles(Range(start, storage->length() - start),
        [&](const ButtonMutableLineStyleRef& style, const ButtonLineStyleRef& previous, const ButtonLineStyleRef& next,
            Range line) {
            const qsizetype a = line.location;
            // On the text's last line there is no next style, so a code block ending the text
            // counts as ending there.
            const bool nextIsCode = next && next->isCodeBlock();
            // Past the edit, a line that neither follows a code block nor has a
            // button ends the walk.
            if (a > editEnd && !(previous && previous->isCodeBlock()) && !style->buttonStyle())
                return MutateLineStyleResult::stop;
            // For code lines starting at 0, 5 and 10 with plain text after them, only the line at
            // 10 passes this test. A button of another type is replaced, while one of the own type
            // falls through and stays. While a PDF page is drawn no button is added.
            if (!drawingPDFPage && style->isCodeBlock() && !nextIsCode
                && (!style->buttonStyle() || style->buttonStyle()->type() != ownType)) {
                style->setButtonStyle(buttonForCodeBlock());
                changed = changed.united(line);
                return MutateLineStyleResult::changed;
            }
            if (!style->buttonStyle())
                return MutateLineStyleResult::unchanged;
            // A block that grew downwards: its former last line is now an inner line and gives up
            // the button.
            if (style->isCodeBlock() && nextIsCode) {
                style->setButtonStyle(nullptr);
                changed = changed.united(line);
                return MutateLineStyleResult::changed;
            }
            // An empty line after the last character has no attribute to read, and the last line
            // of a code block rightly keeps its button.
            if (a >= storage->length() || style->isCodeBlock())
                return MutateLineStyleResult::unchanged;
            // A rendered code block's placeholder keeps the button of its own,
            // also at the very start of the text (the other step would only put
            // it back on every edit).
            const auto content = platform::attributeObject<QMTextEmbeddedContent>(
                storage->attribute(QMTextAttributes::embeddedContent(), a));
            // Whatever type the button has, it stays here; addButtonsBelowEmbeddedContent replaces
            // one that is not its own.
            if (buttonIsRenderedCodeBlock(content.get()))
                return MutateLineStyleResult::unchanged;
            // What is left is a line outside any code block and without a rendered one, still
            // carrying a button.
            style->setButtonStyle(nullptr);
            changed = changed.united(line);
            return MutateLineStyleResult::changed;
        });
    return changed;
}

// Only adds or replaces buttons; taking them off ordinary lines is left to the step above. The
// result covers the given range and each line written.
QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::addButtonsBelowEmbeddedContent(
    QMEditorContentFixer& fixer, Range range)
{
    Range changed = range;
    const QMRichTextStorage* storage = fixer.textStorage();
    if (!storage)
        return changed;
    const qsizetype editEnd = range.end();
    const QString& ownType = renderedCodeBlockButtonType();

    // Found first, written afterwards: the writes change attributes only.
    struct Placement {
        std::shared_ptr<const QMTextEmbeddedContent> content;
        Range range;
    };
    std::vector<Placement> placements;
    fixer.analyzer().enumerateEmbeddedContent(
        [&](const std::shared_ptr<const QMTextEmbeddedContent>& content, Range run, qsizetype, bool& stop) {
            const qsizetype a = run.location;
            if (!buttonIsRenderedCodeBlock(content.get())) {
                // The first content past the edit is still looked at before the walk ends: with an
                // edit ending at 10 and contents at 4, 12 and 20, the one at 20 is not reached.
                stop = editEnd < a;
                return;
            }
            if (a >= storage->length())
                return;
            // A placeholder that already has this button is left alone, so repeated passes write
            // nothing for it.
            const auto style = lineStyleIn(storage->attribute(QMTextAttributes::lineStyle(), a));
            if (style && style->buttonStyle() && style->buttonStyle()->type() == ownType)
                return;
            // The whole line of the placeholder, its newline included, so the
            // line keeps one style and the next run finds nothing to extend.
            Range line = run;
            // A placeholder at 5 of length 1 with a newline at 6 gives the range 5 to 7; without a
            // separator there the range stays the run itself.
            if (QMEditorContentSupport::isSeparatorCharacterAtLocation(storage->string(), run.end()))
                line.length += 1;
            placements.push_back({ content, line });
            stop = editEnd < a;
        });

    QMEditorRichContentMutator& mutator = fixer.mutator();
    for (const Placement& placement : placements) {
        // A fresh style with just the button set, so nothing of the line's former style is carried
        // over.
        const auto style = std::make_shared<QMMutableTextLineStyle>();
        style->setButtonStyle(buttonForRenderedCodeBlock(placement.content));
        mutator.addAttribute(
            QMTextAttributes::lineStyle(), platform::attributeValue(style->copy()), placement.range, QString());
        changed = changed.united(placement.range);
    }
    return changed;
}
