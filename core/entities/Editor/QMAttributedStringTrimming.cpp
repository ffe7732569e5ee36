// In-place clean-ups of editor text before display or a new entry, keeping the attributes of what
// stays.
#include "core/entities/Editor/QMAttributedStringTrimming.h"

#include "core/entities/Editor/Styles/QMTextAttributes.h"

using platform::MutableAttributedString;
using platform::TextRange;

namespace {

// Both halves of a carriage return and line feed pair pass this test, so the backward and forward
// scans, which look at one UTF-16 unit at a time, take such a pair away whole.
bool trimmingIsNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool trimmingIsWhitespace(QChar c)
{
    return c.isSpace() || trimmingIsNewline(c);
}

// The form feed has to be tested first, because trimmingIsWhitespace also accepts it and would let
// qm_trimWhitespace remove it.
bool trimmingIsContent(QChar c)
{
    return c == u'\f' || !trimmingIsWhitespace(c);
}

// Scans backwards and deletes once, so a long run costs one edit and text with nothing to trim
// gets none. Text made up only of matching characters ends up empty.
template <typename Predicate> void trimAtEnd(MutableAttributedString& text, Predicate matches)
{
    qsizetype end = text.length();
    while (end > 0 && matches(text.string().at(end - 1)))
        --end;
    if (end < text.length())
        text.deleteCharacters(TextRange(end, text.length() - end));
}

template <typename Predicate> void trimAtStart(MutableAttributedString& text, Predicate matches)
{
    qsizetype start = 0;
    while (start < text.length() && matches(text.string().at(start)))
        ++start;
    if (start > 0)
        text.deleteCharacters(TextRange(0, start));
}

} // namespace

void qm_trimTrailingNewlines(MutableAttributedString& text)
{
    text.beginEditing();
    trimAtEnd(text, trimmingIsNewline);
    text.endEditing();
}

// Text of white space alone becomes empty here, whereas qm_trimWhitespace leaves such text as it
// is.
void qm_trimWhitespacesAndNewlines(MutableAttributedString& text, bool onlyTrailing)
{
    text.beginEditing();
    if (!onlyTrailing)
        trimAtStart(text, trimmingIsWhitespace);
    trimAtEnd(text, trimmingIsWhitespace);
    text.endEditing();
}

void qm_trimWhitespace(MutableAttributedString& text)
{
    const QString& protectedKey = QMTextAttributes::protectedContent();

    qsizetype lastContent = text.length() - 1;
    // In "ab \n" this stops at 1, so the trailing range is (2, 2). Text without content ends at
    // -1, which skips the deletion below.
    while (lastContent >= 0 && !trimmingIsContent(text.string().at(lastContent)))
        --lastContent;
    TextRange trailing(lastContent + 1, text.length() - lastContent - 1);
    if (lastContent >= 0 && trailing.length > 0) {
        text.enumerateAttribute(protectedKey, trailing, platform::EnumerationOptions::Forward,
            [&](const QVariant& value, TextRange range, bool& stop) {
                if (value.isValid()) {
                    // The deletion now begins after the protected run, so white space between the
                    // content and that run stays too.
                    trailing = TextRange(range.end(), text.length() - range.end());
                    stop = true;
                }
            });
        text.deleteCharacters(trailing);
    }

    qsizetype firstContent = 0;
    while (firstContent < text.length() && !trimmingIsContent(text.string().at(firstContent)))
        ++firstContent;
    // Nothing but white space: the text is returned unchanged.
    if (firstContent == text.length())
        return;
    TextRange leading(0, firstContent);
    if (leading.length > 0) {
        text.enumerateAttribute(protectedKey, leading, platform::EnumerationOptions::Forward,
            [&](const QVariant& value, TextRange range, bool& stop) {
                if (value.isValid()) {
                    // Only what lies before the protected run is still removed.
                    leading = TextRange(0, range.location);
                    stop = true;
                }
            });
        text.deleteCharacters(leading);
    }
}

void qm_removeAllEmptyLines(MutableAttributedString& text)
{
    qm_trimWhitespace(text);
    // From the end, so earlier positions stay valid: each run of "\n" keeps
    // its first one.
    qsizetype index = text.length();
    while (index > 0) {
        if (text.string().at(index - 1) != u'\n') {
            --index;
            continue;
        }
        qsizetype start = index - 1;
        while (start > 0 && text.string().at(start - 1) == u'\n')
            --start;
        // In "a\n\n\nb" the run is start 1 to index 4, so (2, 2) is deleted and "a\nb" remains.
        // Line feeds with a space between them are separate runs and both stay.
        if (index - start >= 2)
            text.deleteCharacters(TextRange(start + 1, index - start - 1));
        index = start;
    }
}
