// The rich mutator a storage converts text with: its content fixer runs
// the conversion steps, which belong to the fixer above the editor's model.
#include "core/entities/Editor/Storage/QMTextStorageMutatorCalls.h"

#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/EditorSupport/QMEditorContentFixer.h"
#include "core/entities/EditorSupport/QMEditorContentFixerConversionSteps.h"

namespace qm_text_storage_mutator {

std::shared_ptr<QMEditorRichContentMutator> makeConversionMutator(QMRichTextStorage& storage)
{
    auto mutator = std::make_shared<QMEditorRichContentMutator>(storage, nullptr);
    mutator->fixer().setSteps(std::make_shared<QMEditorContentFixerConversionSteps>());
    return mutator;
}

} // namespace qm_text_storage_mutator
