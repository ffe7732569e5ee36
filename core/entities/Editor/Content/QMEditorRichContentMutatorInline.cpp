// The inline toggles of the rich content mutator: bold, italic, inline code
// and highlight over a selection, or for what is typed next at a caret.

#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QColor>

namespace {

// The editor's highlight colour: the palette's, as it is now.
QColor richMutatorHighlightColor()
{
    return qm_highlightedText();
}

} // namespace

// One value is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QVariant& QMEditorRichContentMutator::sharedOnValue()
{
    static const QVariant on(true);
    return on;
}

void QMEditorRichContentMutator::toggleBold(Range range)
{
    toggleAttributeOfType(true, QMTextAttributes::bold(), range,
        QMCoreLocalizedString(
            QStringLiteral("Bold"), QStringLiteral("Undo/Redo bold styling, Final Result Example: `Undo Bold`")));
}

void QMEditorRichContentMutator::toggleItalic(Range range)
{
    toggleAttributeOfType(true, QMTextAttributes::italic(), range,
        QMCoreLocalizedString(
            QStringLiteral("Italic"), QStringLiteral("Undo/Redo italic styling, Final Result Example: `Undo Italic`")));
}

void QMEditorRichContentMutator::toggleInlineCode(Range range)
{
    toggleAttributeOfType(true, QMTextAttributes::inlineCode(), range,
        QMCoreLocalizedString(QStringLiteral("Inline Code"),
            QStringLiteral("Undo/Redo inline code styling, Final Result Example: `Undo Inline Code`")));
}

// Here the attribute's value is the colour itself, read at the moment of the toggle, where the
// other inline toggles store true.
void QMEditorRichContentMutator::toggleHighlighted(Range range)
{
    toggleAttributeOfType(richMutatorHighlightColor(), QMTextAttributes::highlighted(), range,
        QMMainLocalizedString(
            QStringLiteral("Highlight"), QStringLiteral("Undo action name. Will read like: Undo Highlight")));
}

void QMEditorRichContentMutator::toggleAttribute(const QString& attribute, Range range, const QString& actionName)
{
    toggleAttributeOfType(true, attribute, range, actionName);
}

// Over a selection the caller has already decided the direction and passes it as turnOffOverRange.
// At a caret that argument is not looked at and the direction is worked out here.
void QMEditorRichContentMutator::toggleAttributeValue(
    const QVariant& onValue, const QString& attribute, Range range, const QString& actionName, bool turnOffOverRange)
{
    if (range.isNotFound())
        return;
    beginEditing();
    // No text is changed in this branch, only the lists that shape what is typed next.
    if (range.length < 1) {
        // The caret: the character before it decides, not the current
        // typing attributes.
        QMRichTextStorage& storage = richTextStorage();
        // Any valid value counts as on, so a highlight in another colour is switched off, not
        // recoloured. A caret at 5 reads the character at 4; a caret at 0 has none before it and
        // switches the attribute on.
        const bool before = range.location >= 1 && range.location <= storage.length()
            && storage.attribute(attribute, range.location - 1).isValid();
        if (before) {
            // The two lists are kept opposed: an attribute that goes into one leaves the other.
            // Otherwise it would be both added and removed for the next typed text. The contains
            // test keeps the removed list free of duplicates.
            storage.additionalTypingAttributes().remove(attribute);
            if (!storage.explicitlyRemovedTypingAttributes().contains(attribute))
                storage.explicitlyRemovedTypingAttributes().append(attribute);
        } else {
            storage.additionalTypingAttributes().insert(attribute, onValue);
            storage.explicitlyRemovedTypingAttributes().removeAll(attribute);
        }
    } else if (turnOffOverRange) {
        removeAttribute(attribute, range, QString());
    } else {
        addAttribute(attribute, onValue, range, QString());
    }
    // The step gets its name here once for all three branches.
    nameUndoStep(actionName);
    endEditing();
}
