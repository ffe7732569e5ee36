/*
 * Gives the analyzer's code a text to read even when the caller has none, clips ranges to that
 * text and tests line styles that may be null. The ranges that fullRangeOf() and clip() return lie
 * within the text.
 */
#pragma once
// Internals shared by the analyzer's source files.

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"

#include <algorithm>

// Holds a pointer, not a copy: without `keep`, the caller's text must outlive the Hold. A null
// text reads as one shared empty text.
class QMEditorContentAnalyzer::Hold {
public:
    explicit Hold(const platform::AttributedString* text, std::shared_ptr<const platform::AttributedString> keep = {})
        : m_keep(std::move(keep))
        , m_text(text ? text : &empty())
    {
    }
    const platform::AttributedString& operator*() const { return *m_text; }
    const platform::AttributedString* operator->() const { return m_text; }

private:
    static const platform::AttributedString& empty()
    {
        static const platform::AttributedString text;
        return text;
    }
    std::shared_ptr<const platform::AttributedString> m_keep;
    const platform::AttributedString* m_text;
};

namespace QMEditorContentAnalyzerDetail {

inline platform::TextRange fullRangeOf(const platform::AttributedString& text)
{
    return platform::TextRange(0, text.length());
}

// `range` clipped to the text; a negative length counts as empty.
inline platform::TextRange clip(const platform::AttributedString& text, platform::TextRange range)
{
    // For 10 units, {8, 5} becomes {8, 2} and {12, 3} becomes {10, 0}.
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, text.length());
    const qsizetype count = range.length <= 0 ? 0 : std::min(range.length, text.length() - start);
    return platform::TextRange(start, count);
}

inline bool hasBlockStyle(const std::shared_ptr<const QMTextLineStyle>& style)
{
    return style && style->hasBlockStyle();
}

} // namespace QMEditorContentAnalyzerDetail
