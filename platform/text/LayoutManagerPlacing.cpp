// LayoutManager: placing a long text a part at a time, and the used rect a
// view scrolls over meanwhile.

#include "platform/text/LayoutManager.h"

#include "platform/text/LayoutParagraph.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"

#include <algorithm>

namespace platform {

// Measures and extends the placed front part of the paragraph list. m_placedCount is the shared
// state: paragraphs below that index have a final top, and both placing methods advance it through
// ensurePlacedThrough, by height or by time. Until all is placed, the used rect joins the real
// rect of the placed part to a guess for the remaining characters.
qsizetype LayoutManager::unplacedCharacterCount() const
{
    if (!m_textStorage)
        return 0;
    const qsizetype placedEnd
        = m_placedCount == 0 ? 0 : m_paragraphs[m_placedCount - 1]->start + m_paragraphs[m_placedCount - 1]->length;
    return std::max<qsizetype>(m_textStorage->length() - placedEnd, 0);
}

bool LayoutManager::placeThroughHeight(double y)
{
    if (m_paragraphs.empty() || !ensurePlacedThrough(0))
        return ensurePlacedThrough(SIZE_MAX);
    while (m_placedCount < m_paragraphs.size()) {
        const LayoutParagraph& last = *m_paragraphs[m_placedCount - 1];
        if (last.top + last.height > y)
            break;
        ensurePlacedThrough(m_placedCount);
    }
    return true;
}

bool LayoutManager::placeFor(std::chrono::milliseconds budget)
{
    const auto deadline = std::chrono::steady_clock::now() + budget;
    // The test comes last, so even a zero budget places a paragraph and repeated calls make
    // progress.
    do {
        if (!ensurePlacedThrough(m_placedCount))
            return false;
    } while (m_placedCount < m_paragraphs.size() && std::chrono::steady_clock::now() < deadline);
    if (m_placedCount == m_paragraphs.size())
        ensurePlacedThrough(SIZE_MAX); // the extra line fragment
    return isFullyPlaced();
}

QRectF LayoutManager::estimatedUsedRectForTextContainer(const TextContainer& container)
{
    if (isFullyPlaced())
        return usedRectForTextContainer(container);
    if (m_textContainers.empty() || m_textContainers.front().get() != &container || m_placedCount == 0)
        return QRectF();
    const QRectF placed = usedRectOfPlacedParagraphs().value_or(QRectF());
    const LayoutParagraph& last = *m_paragraphs[m_placedCount - 1];
    const double placedBottom = last.top + last.height;
    const qsizetype placedCharacters = last.start + last.length;
    // Assumes the rest is as dense as the placed part: 1000 characters reaching down to 200, with
    // 4000 to go, add 800. The max avoids a division by zero.
    const double rest
        = placedBottom / double(std::max<qsizetype>(placedCharacters, 1)) * double(unplacedCharacterCount());
    return placed.united(QRectF(placed.left(), placedBottom, std::max(placed.width(), 1.0), rest));
}

} // namespace platform
