#pragma once
// The calls the text storages make on their content mutator, in one place.
// Each answers "nothing" (null, false, not found, the text unchanged) for a
// null mutator; the rich-only calls also for a mutator that is not rich.

#include "platform/text/AttributedString.h"

#include <QString>

#include <memory>

class QMEditorContentMutator;
class QMEditorRichContentMutator;
class QMRichTextStorage;
class QMUndoManager;

namespace platform {
class ManagedObjectContext;
}

namespace qm_text_storage_mutator {

// A rich content mutator for `storage` without a delegate (null when none
// can be made).
std::shared_ptr<QMEditorRichContentMutator> makeMutator(QMRichTextStorage& storage);
// The same, whose content fixer runs only the repairs of a storage that
// converts text (QMEditorContentFixerConversionSteps); never attached.
std::shared_ptr<QMEditorRichContentMutator> makeConversionMutator(QMRichTextStorage& storage);

QMUndoManager* undoManager(const QMEditorContentMutator* mutator);
bool sendsContentDidChange(const QMEditorContentMutator* mutator);
void setSendsContentDidChange(QMEditorContentMutator* mutator, bool sends);
void safelySignalEditorContentDidChange(QMEditorContentMutator* mutator);
platform::ManagedObjectContext* managedObjectContext(const QMEditorContentMutator* mutator);
bool hookedUpToAppleTextView(const QMEditorContentMutator* mutator);
void replaceContentInRange(QMEditorContentMutator* mutator, platform::TextRange range,
    const platform::AttributedString& text, const QString& actionName);
void safelySelectRange(QMEditorContentMutator* mutator, platform::TextRange range);
// The range the content fixer touched (not found when nothing ran).
platform::TextRange fixAttributesWithRange(QMEditorContentMutator* mutator, platform::TextRange range);
void replaceContentInWithMarkdownString(
    QMEditorContentMutator* mutator, platform::TextRange range, const QString& markdown);
// `text` given the line style of the insertion point when it starts a line.
platform::AttributedString attributedStringFixingLineStyleIn(
    QMEditorContentMutator* mutator, const platform::AttributedString& text, platform::TextRange range);

} // namespace qm_text_storage_mutator
