#pragma once
// The calls the text storages make on their content mutator, in one place.
// Each answers "nothing" (null, false, not found, the text unchanged) for a
// null mutator; the rich-only calls also for a mutator that is not rich.

#include "qmcoreentities_export.h"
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
QMCOREENTITIES_EXPORT std::shared_ptr<QMEditorRichContentMutator> makeMutator(QMRichTextStorage& storage);
// The same, whose content fixer runs only the repairs of a storage that
// converts text (QMEditorContentFixerConversionSteps); never attached.
QMCOREENTITIES_EXPORT std::shared_ptr<QMEditorRichContentMutator> makeConversionMutator(QMRichTextStorage& storage);

QMCOREENTITIES_EXPORT QMUndoManager* undoManager(const QMEditorContentMutator* mutator);
QMCOREENTITIES_EXPORT bool sendsContentDidChange(const QMEditorContentMutator* mutator);
QMCOREENTITIES_EXPORT void setSendsContentDidChange(QMEditorContentMutator* mutator, bool sends);
QMCOREENTITIES_EXPORT void safelySignalEditorContentDidChange(QMEditorContentMutator* mutator);
QMCOREENTITIES_EXPORT platform::ManagedObjectContext* managedObjectContext(const QMEditorContentMutator* mutator);
QMCOREENTITIES_EXPORT bool hookedUpToAppleTextView(const QMEditorContentMutator* mutator);
QMCOREENTITIES_EXPORT void replaceContentInRange(QMEditorContentMutator* mutator, platform::TextRange range,
    const platform::AttributedString& text, const QString& actionName);
QMCOREENTITIES_EXPORT void safelySelectRange(QMEditorContentMutator* mutator, platform::TextRange range);
// The range the content fixer touched (not found when nothing ran).
QMCOREENTITIES_EXPORT platform::TextRange fixAttributesWithRange(
    QMEditorContentMutator* mutator, platform::TextRange range);
QMCOREENTITIES_EXPORT void replaceContentInWithMarkdownString(
    QMEditorContentMutator* mutator, platform::TextRange range, const QString& markdown);
// `text` given the line style of the insertion point when it starts a line.
QMCOREENTITIES_EXPORT platform::AttributedString attributedStringFixingLineStyleIn(
    QMEditorContentMutator* mutator, const platform::AttributedString& text, platform::TextRange range);

} // namespace qm_text_storage_mutator
