#pragma once
// Typing into a headless rich editor the way the text view does: each key
// goes to the rich editing delegate first (its key rules and the
// auto-styler), and the view applies the change itself only when the
// delegate lets it through. The storage runs the content fixer after every
// edit, and its deferred character repairs when the edit is processed, so
// what a test reads is what the user would see after each keystroke. A
// rich layout manager sits on the storage as in the editor, so caret moves
// that find a line through the layout reach it.

#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/tests/QMEditorEditingTestView.h"
#include "core/entities/RichEditing/QMRichEditorEditingDelegate.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"
#include "core/entities/TextLayout/QMRichTextContainer.h"

#include <QSet>
#include <QStringList>

#include <memory>

namespace typingtest {

// The style of the line at `location` of `text` as describe() spells it.
inline QString lineStyleDescription(const platform::AttributedString& text, qsizetype location)
{
    if (location >= text.length())
        return QStringLiteral("-");
    const auto style = lineStyleIn(text.attribute(QMTextAttributes::lineStyle(), location));
    if (!style)
        return QStringLiteral("-");
    if (style->isHeader())
        return QStringLiteral("H%1").arg(style->headerLevel());
    if (style->isListItem()) {
        QString shape = QStringLiteral("L%1.%2").arg(style->listStyle()).arg(style->indentLevel());
        if (style->listStyle() == QMTextLineListStyleNumbered)
            shape += QStringLiteral("#%1").arg(style->listNumber());
        if (style->listStyle() == QMTextLineListStyleChecked)
            shape += style->isChecked() ? QStringLiteral("[x]") : QStringLiteral("[ ]");
        return shape;
    }
    if (style->isQuoted())
        return QStringLiteral("Q");
    if (style->isCodeBlock())
        return QStringLiteral("C");
    return QStringLiteral("-");
}

struct TypingHarness {
    editortest::EditingTestView view;
    QMRichEditorEditingDelegate delegate { view.mutator() };
    QMRichLayoutManager layout;
    std::shared_ptr<QMRichTextContainer> container
        = std::make_shared<QMRichTextContainer>(QSizeF(600, platform::TextContainer::LargestSize));

    TypingHarness()
    {
        view.storage().setAutoStyleMarkdownSyntax(true);
        layout.addTextContainer(container);
        view.storage().addLayoutManager(&layout);
    }
    ~TypingHarness() { view.storage().removeLayoutManager(&layout); }
    TypingHarness(const TypingHarness&) = delete;
    TypingHarness& operator=(const TypingHarness&) = delete;

    void load(const platform::AttributedString& text, qsizetype caret)
    {
        view.load(text);
        view.setSelectedRange(platform::TextRange(caret, 0));
        view.setTypingAttributes(view.storage().suggestedTypingAttributesForInsertionLocation(caret));
    }

    // One key at the caret (or over the selection): "\n" is Return, "\b"
    // is Backspace.
    void key(const QString& keyText)
    {
        const platform::TextRange selection = view.selectedRange();
        platform::TextRange range = selection;
        QString replacement = keyText;
        if (keyText == QStringLiteral("\b")) {
            replacement.clear();
            if (selection.length == 0) {
                if (selection.location == 0)
                    return;
                range = platform::TextRange(selection.location - 1, 1);
            }
        }
        if (delegate.textViewShouldChangeTextInRange(view, range, replacement))
            view.typeText(range, replacement);
    }

    // Every character of `keys` as a key of its own.
    void type(const QString& keys)
    {
        for (const QChar character : keys)
            key(QString(character));
    }

    // The lines of the text with their styles, "/" between lines:
    // "text|style" where style is "-" for none, "H<level>" for a header,
    // "L<list style>.<indent>" for a list item with "#<number>" on a
    // numbered item and "[x]" or "[ ]" on a to-do item, "Q" for a quote and
    // "C" for a code block.
    QString describe() const
    {
        const QMTextStorage& storage = view.storage();
        const QString& text = storage.string();
        QStringList lines;
        qsizetype start = 0;
        while (true) {
            qsizetype end = text.indexOf(QLatin1Char('\n'), start);
            const bool last = end < 0;
            if (last)
                end = text.size();
            lines << text.mid(start, end - start) + QLatin1Char('|') + styleAt(start);
            if (last)
                break;
            start = end + 1;
        }
        return lines.join(QLatin1Char('/'));
    }

    QString styleAt(qsizetype location) const { return lineStyleDescription(view.storage(), location); }

    // The identifiers of the line styles at the starts of the non-empty
    // lines that carry one, in text order.
    QStringList lineIdentifiers() const
    {
        const QMTextStorage& storage = view.storage();
        const QString& text = storage.string();
        QStringList identifiers;
        for (qsizetype start = 0; start < text.size();) {
            if (const auto style = lineStyleIn(storage.attribute(QMTextAttributes::lineStyle(), start)))
                identifiers << style->identifier();
            const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
            if (end < 0)
                break;
            start = end + 1;
        }
        return identifiers;
    }

    bool lineIdentifiersAreDistinct() const
    {
        const QStringList identifiers = lineIdentifiers();
        return QSet<QString>(identifiers.cbegin(), identifiers.cend()).size() == identifiers.size();
    }
};

} // namespace typingtest
