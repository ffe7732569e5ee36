#pragma once
// What a screen reader gets of a text view's text: its characters with the
// marker of each list item ("• ", "3. ") read before the item, offsets
// between the view's text and the reader's, and the paragraphs read as
// headings with their level. What a paragraph is to a reader the view says
// (TextView::readingOfParagraph); a plain view draws no markers and so
// reads none.

#include "platform_textview_export.h"
#include "platform/text/TextRange.h"

#include <QString>

#include <vector>

namespace platform {

class TextView;

// How a reader meets one paragraph: the marker read before its text (empty
// for none), its heading level (0 for a paragraph that is no heading), and
// the kind ("bullet", "number", "task") and level (from 1; 0 for none) of
// the list it is an item of.
struct ParagraphReading {
    QString marker;
    int headingLevel = 0;
    QString listKind;
    int listLevel = 0;
};

class PLATFORM_TEXTVIEW_EXPORT TextViewReading {
public:
    // A marker as it stands in the reader's text, before the paragraph that
    // starts at `paragraphStart` (view offsets).
    struct Marker {
        qsizetype readerStart = 0;
        qsizetype length = 0;
        qsizetype paragraphStart = 0;
    };
    // A heading paragraph's text, break left out (view offsets).
    struct Heading {
        TextRange range;
        int level = 0;
        bool operator==(const Heading&) const = default;
    };

    TextViewReading() = default;
    explicit TextViewReading(const TextView& view);

    const QString& text() const { return m_text; }
    qsizetype length() const { return m_text.size(); }
    const std::vector<Marker>& markers() const { return m_markers; }
    const std::vector<Heading>& headings() const { return m_headings; }

    // A view offset as a reader offset: a list item's start lies after its
    // marker.
    qsizetype toReader(qsizetype viewOffset) const;
    // A reader offset as a view offset: one inside a marker is the start of
    // the item it is read before.
    qsizetype toView(qsizetype readerOffset) const;
    // The marker covering reader offset `readerOffset`, or null.
    const Marker* markerAt(qsizetype readerOffset) const;

private:
    QString m_text;
    std::vector<Marker> m_markers;
    std::vector<Heading> m_headings;
};

} // namespace platform
