// The plain text storage's attribute fixing: every edited character in the default font and
// paragraph style, other attributes kept.
#include "core/entities/Editor/Storage/QMPlainTextStorage.h"

namespace {

// `range`, or the whole text when it is not found or reaches past the end.
platform::TextRange plainStorageRangeWithinText(platform::TextRange range, qsizetype length)
{
    if (range.isNotFound() || range.location < 0 || range.end() > length)
        return platform::TextRange(0, length);
    return range;
}

} // namespace

void QMPlainTextStorage::fixAttributesInRange(Range range)
{
    const Range edited = editedRange();
    if (length() > 0 && !edited.isNotFound()) {
        const Range united = range.isNotFound() ? edited : edited.united(range);
        const Range fixed = plainStorageRangeWithinText(united, length());
        // The default typing attributes: the default font and paragraph style.
        platform::TextStorage::addAttributes(suggestedTypingAttributesForInsertionLocation(0), fixed);
        QMTextStorage::fixAttributesInRange(fixed);
        return;
    }
    QMTextStorage::fixAttributesInRange(plainStorageRangeWithinText(range, length()));
}
