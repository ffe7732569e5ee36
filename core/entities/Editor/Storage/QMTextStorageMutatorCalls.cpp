// The text storages' calls on their content mutator, each answering nothing for a null or non-rich
// mutator.
#include "core/entities/Editor/Storage/QMTextStorageMutatorCalls.h"

// Where the text storages talk to the rich content mutator, so the storages'
// headers need not include it; the conversion mutator, whose fixer runs the
// conversion steps, is made in EditorSupport/QMTextStorageConversionMutator.cpp.
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"

using platform::AttributedString;
using platform::TextRange;

namespace qm_text_storage_mutator {

std::shared_ptr<QMEditorRichContentMutator> makeMutator(QMRichTextStorage& storage)
{
    return std::make_shared<QMEditorRichContentMutator>(storage, nullptr);
}

QMUndoManager* undoManager(const QMEditorContentMutator* mutator)
{
    return mutator ? mutator->undoManager() : nullptr;
}

bool sendsContentDidChange(const QMEditorContentMutator* mutator)
{
    return mutator && mutator->sendsContentDidChange();
}

void setSendsContentDidChange(QMEditorContentMutator* mutator, bool sends)
{
    if (mutator)
        mutator->setSendsContentDidChange(sends);
}

void safelySignalEditorContentDidChange(QMEditorContentMutator* mutator)
{
    if (mutator)
        mutator->safelySignalEditorContentDidChange();
}

platform::ManagedObjectContext* managedObjectContext(const QMEditorContentMutator* mutator)
{
    return mutator ? mutator->managedObjectContext() : nullptr;
}

bool hookedUpToAppleTextView(const QMEditorContentMutator* mutator)
{
    return mutator && mutator->hookedUpToAppleTextView();
}

void replaceContentInRange(
    QMEditorContentMutator* mutator, TextRange range, const AttributedString& text, const QString& actionName)
{
    if (mutator)
        mutator->replaceContentInRange(range, text, actionName);
}

void safelySelectRange(QMEditorContentMutator* mutator, TextRange range)
{
    if (mutator)
        mutator->safelySelectRange(range);
}

TextRange fixAttributesWithRange(QMEditorContentMutator* mutator, TextRange range)
{
    auto* rich = dynamic_cast<QMEditorRichContentMutator*>(mutator);
    return rich ? rich->fixAttributesWithRange(range) : TextRange::notFound();
}

void replaceContentInWithMarkdownString(QMEditorContentMutator* mutator, TextRange range, const QString& markdown)
{
    if (auto* rich = dynamic_cast<QMEditorRichContentMutator*>(mutator))
        rich->replaceContentInWithMarkdownString(range, markdown);
}

AttributedString attributedStringFixingLineStyleIn(
    QMEditorContentMutator* mutator, const AttributedString& text, TextRange range)
{
    return mutator ? mutator->attributedStringFixingLineStyleIn(text, range) : text;
}

} // namespace qm_text_storage_mutator
