/*
 * Forwards each call to the content mutator after one null test, so that a storage with no mutator
 * attached can call without checking first. Commands then do nothing, and queries give a neutral
 * answer. No state is kept here, and apart from makeMutator nothing here creates or owns a
 * mutator.
 */
#include "QMCore/Editor/QMTextStorageMutatorCalls.h"

// The one place the text storages talk to the rich content mutator, so the
// storages' headers need not include it.
#include "QMCore/Editor/QMEditorRichContentMutator.h"
#include "QMCore/Editor/QMRichTextStorage.h"

using platform::AttributedString;
using platform::TextRange;

namespace qm_text_storage_mutator {

std::shared_ptr<QMEditorRichContentMutator> makeMutator(QMRichTextStorage& storage)
{
    // The mutator takes the storage by reference, so the storage must outlive it. This function
    // does not attach it: calling setMutator on the storage is left to the caller.
    return std::make_shared<QMEditorRichContentMutator>(storage, nullptr);
}

QMUndoManager* undoManager(const QMEditorRichContentMutator* mutator)
{
    return mutator ? mutator->undoManager() : nullptr;
}

bool sendsContentDidChange(const QMEditorRichContentMutator* mutator)
{
    // False covers both a null mutator and one whose reports are switched off; a caller cannot
    // tell the two apart.
    return mutator && mutator->sendsContentDidChange();
}

void setSendsContentDidChange(QMEditorRichContentMutator* mutator, bool sends)
{
    if (mutator)
        mutator->setSendsContentDidChange(sends);
}

void safelySignalEditorContentDidChange(QMEditorRichContentMutator* mutator)
{
    if (mutator)
        mutator->safelySignalEditorContentDidChange();
}

platform::ManagedObjectContext* managedObjectContext(const QMEditorRichContentMutator* mutator)
{
    return mutator ? mutator->managedObjectContext() : nullptr;
}

bool hookedUpToAppleTextView(const QMEditorRichContentMutator* mutator)
{
    return mutator && mutator->hookedUpToAppleTextView();
}

void replaceContentInRange(QMEditorRichContentMutator* mutator, TextRange range, const AttributedString& text,
                           const QString& actionName)
{
    if (mutator)
        mutator->replaceContentInRange(range, text, actionName);
}

void safelySelectRange(QMEditorRichContentMutator* mutator, TextRange range)
{
    if (mutator)
        mutator->safelySelectRange(range);
}

TextRange fixAttributesWithRange(QMEditorRichContentMutator* mutator, TextRange range)
{
    // Not found rather than an empty range, since an empty range at 0 is a real place in the text.
    return mutator ? mutator->fixAttributesWithRange(range) : TextRange::notFound();
}

void replaceContentInWithMarkdownString(QMEditorRichContentMutator* mutator, TextRange range, const QString& markdown)
{
    if (mutator)
        mutator->replaceContentInWithMarkdownString(range, markdown);
}

AttributedString attributedStringFixingLineStyleIn(QMEditorRichContentMutator* mutator, const AttributedString& text,
                                                   TextRange range)
{
    // The input comes back unchanged without a mutator, so the caller can insert the result in
    // either case.
    return mutator ? mutator->attributedStringFixingLineStyleIn(text, range) : text;
}

} // namespace qm_text_storage_mutator
