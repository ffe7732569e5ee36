// The text storage: adding and removing layout managers, and processing an edit by fixing
// attributes and telling each manager.
#include "platform/text/TextStorage.h"

#include "platform/text/LayoutManager.h"

#include <algorithm>

namespace platform {

namespace {

bool textStorageIsParagraphBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x2029) || c == QChar(0x0085);
}

} // namespace

TextStorage::~TextStorage()
{
    // Copy: each detach edits the list.
    const std::vector<LayoutManager*> managers = m_layoutManagers;
    for (LayoutManager* manager : managers)
        manager->storageWillBeDestroyed();
}

void TextStorage::addLayoutManager(LayoutManager* layoutManager)
{
    if (!layoutManager
        || std::find(m_layoutManagers.begin(), m_layoutManagers.end(), layoutManager) != m_layoutManagers.end())
        return;
    layoutManager->setTextStorage(this);
}

void TextStorage::removeLayoutManager(LayoutManager* layoutManager)
{
    if (layoutManager && layoutManager->textStorage() == this)
        layoutManager->setTextStorage(nullptr);
}

void TextStorage::attachLayoutManager(LayoutManager* layoutManager)
{
    if (std::find(m_layoutManagers.begin(), m_layoutManagers.end(), layoutManager) == m_layoutManagers.end())
        m_layoutManagers.push_back(layoutManager);
}

void TextStorage::detachLayoutManager(LayoutManager* layoutManager)
{
    m_layoutManagers.erase(
        std::remove(m_layoutManagers.begin(), m_layoutManagers.end(), layoutManager), m_layoutManagers.end());
}

TextRange TextStorage::invalidatedRangeForEditedRange(TextRange editedRange) const
{
    const QString& text = string();
    const qsizetype size = text.size();
    qsizetype start = std::clamp<qsizetype>(editedRange.location, 0, size);
    qsizetype stop = std::clamp<qsizetype>(editedRange.end(), start, size);
    while (start > 0 && !textStorageIsParagraphBreak(text.at(start - 1)))
        --start;
    // Through the paragraph holding `stop` as well: after a break typed at
    // the end of the range, the rest of the split paragraph starts there.
    if (stop < size) {
        do {
            ++stop;
        } while (stop < size && !textStorageIsParagraphBreak(text.at(stop - 1)));
    }
    if (stop < size && stop > 0 && text.at(stop - 1) == u'\r' && text.at(stop) == u'\n')
        ++stop;
    return TextRange(start, stop - start);
}

void TextStorage::processEditing()
{
    ++m_notifyingDepth;
    const TextRange whole(0, length());
    if (!editedRange().isNotFound())
        fixAttributesInRange(editedRange().intersection(whole));
    // Read after fixing: its changes joined the edit.
    const unsigned mask = editedMask();
    const TextRange edited = editedRange().isNotFound() ? TextRange(0, 0) : editedRange().intersection(whole);
    const qsizetype delta = changeInLength();
    const TextRange invalidated = invalidatedRangeForEditedRange(edited);
    // Copy: a layout manager may leave while it is told.
    const std::vector<LayoutManager*> managers = m_layoutManagers;
    for (LayoutManager* manager : managers) {
        if (std::find(m_layoutManagers.begin(), m_layoutManagers.end(), manager) != m_layoutManagers.end())
            manager->processEditing(*this, mask, edited, delta, invalidated);
    }
    // Views last, whatever a layout manager's override did: they follow the
    // edit itself, not its layout.
    for (LayoutManager* manager : managers) {
        if (std::find(m_layoutManagers.begin(), m_layoutManagers.end(), manager) != m_layoutManagers.end())
            manager->tellTextViewsAboutEdit(mask, edited, delta);
    }
    --m_notifyingDepth;
}

} // namespace platform
