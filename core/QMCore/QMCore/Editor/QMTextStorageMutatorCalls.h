#pragma once
// The calls the text storages make on their content mutator, in one place.
// Each answers "nothing" (null, false, not found, the text unchanged) for a
// null mutator.

#include "platform/text/AttributedString.h"

#include <QString>

#include <memory>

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

QMUndoManager* undoManager(const QMEditorRichContentMutator* mutator);
bool sendsContentDidChange(const QMEditorRichContentMutator* mutator);
void setSendsContentDidChange(QMEditorRichContentMutator* mutator, bool sends);
void safelySignalEditorContentDidChange(QMEditorRichContentMutator* mutator);
platform::ManagedObjectContext* managedObjectContext(const QMEditorRichContentMutator* mutator);
bool hookedUpToAppleTextView(const QMEditorRichContentMutator* mutator);
void replaceContentInRange(QMEditorRichContentMutator* mutator, platform::TextRange range,
                           const platform::AttributedString& text, const QString& actionName);
void safelySelectRange(QMEditorRichContentMutator* mutator, platform::TextRange range);
// The range the content fixer touched (not found when nothing ran).
platform::TextRange fixAttributesWithRange(QMEditorRichContentMutator* mutator, platform::TextRange range);
void replaceContentInWithMarkdownString(QMEditorRichContentMutator* mutator, platform::TextRange range,
                                        const QString& markdown);
// `text` given the line style of the insertion point when it starts a line.
platform::AttributedString attributedStringFixingLineStyleIn(QMEditorRichContentMutator* mutator,
                                                             const platform::AttributedString& text,
                                                             platform::TextRange range);

} // namespace qm_text_storage_mutator
