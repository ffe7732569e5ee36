// The rich editor's content mutator: its rich text storage, undo naming and removal, checkbox
// clicks and forward delete at the start.
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"

#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/model/ManagedObjects/QMUndoRegistration.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QtGlobal>

#include <algorithm>

using platform::TextRange;

// Carries out commands on a rich text and keeps its undo state in step. The storage is reached
// through richTextStorage(), which checks its type once and remembers it. The two editing commands
// open an edit bracket before they look at the text and close it whether or not anything changed.
// Their changes go through addAttribute and replaceContentInRange, while the storage is used
// directly for reading.
QMEditorRichContentMutator::QMEditorRichContentMutator(QMTextStorage& storage, QMEditorContentMutatorDelegate* delegate)
    : QMEditorContentMutator(storage, delegate)
{
}

QMEditorRichContentMutator::~QMEditorRichContentMutator() = default;

QMRichTextStorage& QMEditorRichContentMutator::richTextStorage() const
{
    if (!m_richTextStorage) {
        // The base class accessor is named explicitly because this class's own textStorage() calls
        // back into this method and would recurse without end.
        m_richTextStorage = dynamic_cast<QMRichTextStorage*>(&QMEditorContentMutator::textStorage());
        if (!m_richTextStorage)
            qFatal("A rich content mutator works only on a QMRichTextStorage");
    }
    return *m_richTextStorage;
}

void QMEditorRichContentMutator::removeAllUndoActions()
{
    if (QMUndoManager* manager = undoManager())
        manager->removeAllActions();
    // Runs even without an undo manager, so the storage's bookkeeping is reset either way.
    richTextStorage().removedAllUndoActions();
}

void QMEditorRichContentMutator::nameUndoStep(const QString& actionName)
{
    QMUndoManager* manager = undoManager();
    if (manager && !actionName.isEmpty() && !manager->isUndoing() && !manager->isRedoing())
        manager->setActionName(actionName);
}

void QMEditorRichContentMutator::changeCheckboxState(bool isSelected, const LineStyleRef& lineStyle)
{
    beginEditing();
    const QMTextStorage& storage = textStorage();
    if (lineStyle && lineStyle->isChecked() != isSelected && storage.length() > 0) {
        Range found = Range::notFound();
        LineStyleRef foundStyle;
        // The caller's style carries no position, so the whole text is searched for its identifier
        // and the first matching run wins.
        storage.enumerateAttribute(QMTextAttributes::lineStyle(), Range(0, storage.length()),
            platform::EnumerationOptions::Forward, [&](const QVariant& value, Range run, bool& stop) {
                const LineStyleRef style = lineStyleIn(value);
                if (style && style->identifier() == lineStyle->identifier()) {
                    found = run;
                    foundStyle = style;
                    stop = true;
                }
            });
        if (foundStyle) {
            // Stored styles are shared and read-only, so a copy is changed and written back.
            // Copying the stored style, not the caller's, keeps its other current values.
            const MutableLineStyleRef checked = foundStyle->mutableCopy();
            checked->setIsChecked(isSelected);
            // The content mutator localizes the action name (the English key).
            addAttribute(QMTextAttributes::lineStyle(), platform::attributeValue(checked->copy()), found,
                QStringLiteral("Checkmark"));
        }
    }
    endEditing();
}

void QMEditorRichContentMutator::handleForwardDeleteAtBeginningOfTextIfNeeded(Range range)
{
    beginEditing();
    const QMTextStorage& storage = textStorage();
    const qsizetype location = range.location;
    // The bounds are tested before the character and attribute are read. Any caret directly before
    // a newline qualifies, not just one at 0: "a\nb" with {1, 0} becomes "ab".
    if (range.length == 0 && location >= 0 && location < storage.length() && storage.string().at(location) == u'\n'
        && !storage.attribute(QMTextAttributes::atomicUnit(), location).isValid())
        replaceContentInRange(Range(location, 1), QString());
    endEditing();
}
