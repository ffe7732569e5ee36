// The rich content mutator's content fixer, made on first use.

#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"

#include "core/entities/EditorSupport/QMEditorContentFixer.h"

using platform::TextRange;

QMEditorContentFixer& QMEditorRichContentMutator::fixer()
{
    // A fixer handed over through setFixer before the first use is kept; otherwise one bound to
    // this mutator is built here and reused by later calls.
    if (!m_fixer)
        m_fixer = std::make_shared<QMEditorContentFixer>(*this);
    return *m_fixer;
}

void QMEditorRichContentMutator::setFixer(std::shared_ptr<QMEditorContentFixer> fixer)
{
    // Null is accepted: the next call of fixer() then builds a default one.
    m_fixer = std::move(fixer);
}

TextRange QMEditorRichContentMutator::fixAttributes()
{
    return fixer().fixAttributes();
}

TextRange QMEditorRichContentMutator::fixAttributesWithRange(Range range)
{
    return fixer().fixAttributesWith(range);
}
