// The reader's text of a text view: list markers placed before their
// items, offsets both ways, headings.
#include "platform/textview/TextViewReading.h"

#include "platform/textview/TextBoundaries.h"
#include "platform/textview/TextView.h"

#include <algorithm>

namespace platform {

// Builds the reader's text once from the view, paragraph by paragraph, putting each marker before
// its item and recording where it went. The offset methods walk these records, which stand in text
// order, and add or take away the marker lengths passed on the way. The result is a snapshot: once
// the view's text or lists change, its offsets no longer fit and a new one has to be built.
TextViewReading::TextViewReading(const TextView& view)
{
    const QString text = view.string();
    m_text.reserve(text.size());
    qsizetype start = 0;
    // The test for the end comes last, so even an empty text has its one paragraph asked for a
    // marker and heading.
    while (true) {
        const TextRange paragraph = textboundaries::paragraphRange(text, start);
        const ParagraphReading reading = view.readingOfParagraph(paragraph.location);
        if (!reading.marker.isEmpty()) {
            // A space parts the marker from the words, as the eye sees them.
            const QString marker = reading.marker + QLatin1Char(' ');
            // Recorded before the marker is appended, while the size of m_text is still the
            // marker's start.
            m_markers.push_back({ m_text.size(), marker.size(), paragraph.location });
            m_text += marker;
        }
        if (reading.headingLevel > 0) {
            const qsizetype contentEnd = textboundaries::paragraphContentEnd(text, paragraph);
            m_headings.push_back(
                { TextRange(paragraph.location, contentEnd - paragraph.location), reading.headingLevel });
        }
        m_text += QStringView(text).mid(paragraph.location, paragraph.length);
        if (paragraph.end() >= text.size())
            break;
        start = paragraph.end();
    }
}

// With markers of length 2 before paragraphs at 0 and 10, view offset 9 becomes 11 and 10 becomes
// 14, after the second marker.
qsizetype TextViewReading::toReader(qsizetype viewOffset) const
{
    qsizetype shift = 0;
    for (const Marker& marker : m_markers) {
        if (marker.paragraphStart > viewOffset)
            break;
        shift += marker.length;
    }
    return viewOffset + shift;
}

// With the same markers, the second starts at reader offset 12: offsets 12 and 13 both give 10,
// and so does 14, the item's first character.
qsizetype TextViewReading::toView(qsizetype readerOffset) const
{
    qsizetype shift = 0;
    for (const Marker& marker : m_markers) {
        if (readerOffset < marker.readerStart)
            break;
        if (readerOffset < marker.readerStart + marker.length)
            return marker.paragraphStart;
        shift += marker.length;
    }
    return std::max<qsizetype>(readerOffset - shift, 0);
}

const TextViewReading::Marker* TextViewReading::markerAt(qsizetype readerOffset) const
{
    for (const Marker& marker : m_markers) {
        // Markers ascend, so the first one starting past the offset ends the search.
        if (readerOffset < marker.readerStart)
            return nullptr;
        if (readerOffset < marker.readerStart + marker.length)
            return &marker;
    }
    return nullptr;
}

} // namespace platform
