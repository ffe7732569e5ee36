#include "QMCore/Editor/QMTextStorageMutatorCalls.h"

// MISSING COLLABORATOR: the rich content mutator is built by another part of
// the editor. Until its header exists the storages work without a mutator
// (no undo manager, no change signals, no content fixer); this file is the
// one place that talks to it.
#if __has_include("QMCore/Editor/QMEditorRichContentMutator.h")
#include "QMCore/Editor/QMEditorRichContentMutator.h"
#include "QMCore/Editor/QMRichTextStorage.h"
#define QM_HAVE_RICH_CONTENT_MUTATOR 1
#else
#define QM_HAVE_RICH_CONTENT_MUTATOR 0
#endif

using platform::AttributedString;
using platform::TextRange;

namespace qm_text_storage_mutator {

#if QM_HAVE_RICH_CONTENT_MUTATOR

std::shared_ptr<QMEditorRichContentMutator> makeMutator(QMRichTextStorage& storage)
{
    return std::make_shared<QMEditorRichContentMutator>(storage, nullptr);
}

QMUndoManager* undoManager(const QMEditorRichContentMutator* mutator)
{
    return mutator ? mutator->undoManager() : nullptr;
}

bool sendsContentDidChange(const QMEditorRichContentMutator* mutator)
{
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
    return mutator ? mutator->attributedStringFixingLineStyleIn(text, range) : text;
}

#else

std::shared_ptr<QMEditorRichContentMutator> makeMutator(QMRichTextStorage&) { return nullptr; }
QMUndoManager* undoManager(const QMEditorRichContentMutator*) { return nullptr; }
bool sendsContentDidChange(const QMEditorRichContentMutator*) { return false; }
void setSendsContentDidChange(QMEditorRichContentMutator*, bool) {}
void safelySignalEditorContentDidChange(QMEditorRichContentMutator*) {}
platform::ManagedObjectContext* managedObjectContext(const QMEditorRichContentMutator*) { return nullptr; }
bool hookedUpToAppleTextView(const QMEditorRichContentMutator*) { return false; }
void replaceContentInRange(QMEditorRichContentMutator*, TextRange, const AttributedString&, const QString&) {}
void safelySelectRange(QMEditorRichContentMutator*, TextRange) {}
TextRange fixAttributesWithRange(QMEditorRichContentMutator*, TextRange) { return TextRange::notFound(); }
void replaceContentInWithMarkdownString(QMEditorRichContentMutator*, TextRange, const QString&) {}
AttributedString attributedStringFixingLineStyleIn(QMEditorRichContentMutator*, const AttributedString& text, TextRange)
{
    return text;
}

#endif

} // namespace qm_text_storage_mutator
