#pragma once
// Character-level rules of editor text that need no attributes: separator
// characters, line separators (a whole embedded-object placeholder or one
// separator character), line text without separators, header markers, and
// the platform's own line and paragraph boundaries.
//
// Positions and lengths count UTF-16 code units; "not found" is
// platform::TextRange::notFound(). Every function accepts any position and
// answers "nothing" (false, not found) outside the string.

#include "qmcoreentities_export.h"
#include "platform/text/TextRange.h"

#include <QString>

#include <functional>

// The placeholder of an embedded object in editor text: LINE FEED,
// OBJECT REPLACEMENT CHARACTER (U+FFFC), LINE FEED. The U+FFFC carries the
// embeddedContent attribute; all three carry atomicUnit. At the very start
// of a text the leading line feed may be missing, at the very end the
// trailing one.
inline const QString QMEditorMomentPlaceholderString = QString::fromUtf16(u"\n\uFFFC\n");

inline constexpr char16_t QMEditorObjectReplacementCharacter = u'\uFFFC';

class QMCOREENTITIES_EXPORT QMEditorContentSupport {
public:
    QMEditorContentSupport() = delete;

    // LINE FEED, FORM FEED and U+FFFC.
    static const QString& editorContentSeparatorCharacters();
    static bool isEditorContentSeparator(char16_t character);

    // True when `location` is inside the string and holds a separator character.
    static bool isSeparatorCharacterAtLocation(const QString& string, qsizetype location);
    // The first separator character inside `range` (clipped to the string).
    static platform::TextRange rangeOfFirstSeparatorInRange(const QString& string, platform::TextRange range);
    // The line separator at `location`: a placeholder covering it (isMoment
    // set) or the one separator character there; not found otherwise and at
    // or past the end.
    static platform::TextRange rangeOfLineSeparatorAtLocation(
        const QString& string, qsizetype location, bool* isMoment = nullptr);
    // The character rule for a content break: a line separator at the
    // location, and the location is 0, or the separator is a placeholder, or
    // the two characters from location - 1 are "\n\n" or "\f\n".
    static bool contentBreakIsAtLocation(const QString& string, qsizetype location);
    // The text of the line(s) `range` touches, without separators; a line
    // running into a placeholder ends where the placeholder begins. Not
    // found for a not-found range; {0, 0} for an empty string.
    static platform::TextRange editorContentLineTextRangeForRange(const QString& string, platform::TextRange range);
    // A leading header marker (one to six "#", after an optional "> ") in
    // `lineRange`: with `includeEndSpaceSeparator` the following space is
    // part of it. A line whose "#" run is not followed by a space has none
    // ({location, 0}); a line of only "#" is all marker.
    static platform::TextRange rangeOfHeaderMarkdownForLineRange(
        const QString& string, platform::TextRange lineRange, bool includeEndSpaceSeparator);

    // ---- Platform line and paragraph boundaries ----
    // Lines end at U+000A, U+000D, "\r\n", U+0085, U+2028 or U+2029;
    // paragraphs end at U+000A, U+000D, "\r\n" or U+2029 only. A form feed
    // ends neither.

    struct Boundaries {
        qsizetype start = 0;
        // End including the terminator.
        qsizetype end = 0;
        // End before the terminator.
        qsizetype contentsEnd = 0;
    };
    // The lines (or paragraphs) `range` touches, clipped to the string.
    static Boundaries lineBoundaries(const QString& string, platform::TextRange range);
    static Boundaries paragraphBoundaries(const QString& string, platform::TextRange range);
    static platform::TextRange lineRangeForRange(const QString& string, platform::TextRange range);
    static platform::TextRange paragraphRangeForRange(const QString& string, platform::TextRange range);

    // Calls `block` for every line (or paragraph) that intersects `range`
    // (every one from the one containing its start), with the line's
    // contents range (no terminator) and its enclosing range (terminator
    // included), forwards or backwards; `stop` ends the walk. An empty
    // string has no lines; a terminator at the end starts no further line.
    using BoundaryVisitor
        = std::function<void(platform::TextRange contents, platform::TextRange enclosing, bool& stop)>;
    static void enumerateLines(
        const QString& string, platform::TextRange range, bool reverse, const BoundaryVisitor& block);
    static void enumerateParagraphs(
        const QString& string, platform::TextRange range, bool reverse, const BoundaryVisitor& block);

    // Counts the line and paragraph boundaries looked up on this thread while
    // it lives (nested counts all count): how much of a text a query reads.
    class BoundaryCount {
    public:
        BoundaryCount();
        ~BoundaryCount();
        BoundaryCount(const BoundaryCount&) = delete;
        BoundaryCount& operator=(const BoundaryCount&) = delete;
        qsizetype found() const { return m_found; }
        static void noteFound();

    private:
        qsizetype m_found = 0;
        BoundaryCount* m_outer = nullptr;
    };
};
