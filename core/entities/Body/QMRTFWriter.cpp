// Writing attributed text as RTF: fonts, colours, underline, strikethrough, links, paragraph styles
// and lists, with escaped text.
#include "core/entities/Body/QMRTFWriter.h"

#include "core/foundation/Text/QMLineBreaks.h"

#include "platform/text/TextValues.h"

#include <QColor>
#include <QFont>
#include <QUrl>

#include <cmath>
#include <optional>

using platform::AttributedString;
using platform::ParagraphStyle;
using platform::TextAttributes;
namespace Name = platform::AttributeName;

namespace {

// The text is walked twice: the first pass checks attribute types and gathers the font and colour
// tables, the second writes the paragraphs with numbers that point into those tables. The second
// pass keeps the character look last written and emits only the differences, so this record has to
// match what a reader would hold at that point, also when a link's group closes. Paragraph breaks
// are found character by character and may fall inside a run, so paragraph, list and link state
// live outside the run loop.
const QString defaultFontFamily = QStringLiteral("Helvetica");
constexpr double defaultFontSize = 12;

// A twip is a twentieth of a point, the unit of RTF indents and spacing: 12.5 points give 250.
int twips(double points)
{
    return int(std::lround(points * 20));
}

// The character look a run asks for.
struct CharacterState {
    // Index into the writer's font table.
    int font = 0;
    // RTF counts font sizes in half points, which keeps a size such as 11.5 points whole, as 23.
    int halfPoints = int(defaultFontSize * 2);
    bool bold = false;
    bool italic = false;
    int underline = 0; // 0 none, 1 single, 2 double
    bool strike = false;
    // Position in the colour table counted from 1; 0 is the automatic colour.
    int color = 0;

    bool operator==(const CharacterState&) const = default;
};

// Serves a single write() call; the tables fill up as members and are not cleared. The attributed
// text is held by reference and must outlive the writer.
class Writer {
public:
    explicit Writer(const AttributedString& text)
        : m_text(text)
    {
    }

    QMResult<QByteArray> write()
    {
        // Must run before the body is written: stateFor() looks fonts and colours up in the
        // finished tables, and paragraphHeader() relies on the style's type having been checked.
        if (!collectTables())
            return QMError::withDescription(QMRTFWriterErrorDomain, QMRTFWriterErrorInvalidAttribute,
                QStringLiteral("An attribute value has the wrong type for its name."));
        QString body;
        writeBody(body);

        QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\n{\\fonttbl");
        for (int i = 0; i < m_fonts.size(); ++i)
            out += QStringLiteral("{\\f%1\\fnil %2;}").arg(i).arg(QMRTFWriter::escapedText(m_fonts.at(i)));
        // The semicolon straight after the keyword is the empty entry 0, the automatic colour, so
        // the first colour gathered becomes \cf1.
        out += QStringLiteral("}\n{\\colortbl;");
        for (const QColor& color : m_colors)
            out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(color.red()).arg(color.green()).arg(color.blue());
        out += QStringLiteral("}\n");
        out += body;
        out += QStringLiteral("}");
        // Everything outside ASCII is escaped, so the bytes are plain ASCII.
        return out.toLatin1();
    }

private:
    const AttributedString& m_text;
    QStringList m_fonts;
    QList<QColor> m_colors;

    // Returns false at the first font, colour or paragraph style of the wrong type. Underline,
    // strikethrough and link values are not checked; they are converted when they are read.
    bool collectTables()
    {
        for (const AttributedString::Run& run : m_text.runs()) {
            const QVariant font = run.attributes.value(Name::font);
            if (font.isValid() && font.typeId() != QMetaType::QFont)
                return false;
            const QVariant color = run.attributes.value(Name::foregroundColor);
            if (color.isValid() && color.typeId() != QMetaType::QColor)
                return false;
            const QVariant paragraph = run.attributes.value(Name::paragraphStyle);
            if (paragraph.isValid() && !paragraph.canConvert<ParagraphStyle>())
                return false;
            // A run without a font enters the default family in the table, so stateFor() finds an
            // index for it too.
            const QString family = font.isValid() ? font.value<QFont>().family() : defaultFontFamily;
            if (!m_fonts.contains(family))
                m_fonts.append(family);
            if (color.isValid()) {
                // Converted to RGB before comparing, so that a colour given in another colour
                // model can share an entry; stateFor() must convert in the same way to find it
                // again.
                const QColor rgb = color.value<QColor>().toRgb();
                if (!m_colors.contains(rgb))
                    m_colors.append(rgb);
            }
        }
        // Text without runs still gets a font table, because the header names \deff0.
        if (m_fonts.isEmpty())
            m_fonts.append(defaultFontFamily);
        return true;
    }

    CharacterState stateFor(const TextAttributes& attributes) const
    {
        CharacterState state;
        const QVariant fontValue = attributes.value(Name::font);
        const QFont font = fontValue.isValid() ? fontValue.value<QFont>() : QFont(defaultFontFamily);
        state.font
            = fontValue.isValid() ? int(m_fonts.indexOf(font.family())) : int(m_fonts.indexOf(defaultFontFamily));
        if (state.font < 0)
            state.font = 0;
        // A font sized in pixels reports a point size of -1 and falls back to the default of 12
        // points.
        const double size = fontValue.isValid() && font.pointSizeF() > 0 ? font.pointSizeF() : defaultFontSize;
        state.halfPoints = int(std::lround(size * 2));
        state.bold = fontValue.isValid() && font.weight() >= QFont::DemiBold;
        state.italic = fontValue.isValid() && font.italic();
        const int underline = attributes.value(Name::underlineStyle).toInt();
        // The bit 0x08 selects the double line: a value of 9 gives 2, a value of 1 gives 1, and
        // other non-zero styles without that bit also become a single line.
        state.underline = underline == 0 ? 0 : ((underline & 0x08) ? 2 : 1);
        state.strike = attributes.value(Name::strikethroughStyle).toInt() != 0;
        const QVariant color = attributes.value(Name::foregroundColor);
        state.color = color.isValid() ? int(m_colors.indexOf(color.value<QColor>().toRgb())) + 1 : 0;
        return state;
    }

    // Gives an empty string when nothing differs. Going from 12 points regular to 14 points bold
    // gives "\fs28\b ".
    static QString stateChange(const CharacterState& from, const CharacterState& to)
    {
        QString controls;
        if (from.font != to.font)
            controls += QStringLiteral("\\f%1").arg(to.font);
        if (from.halfPoints != to.halfPoints)
            controls += QStringLiteral("\\fs%1").arg(to.halfPoints);
        if (from.bold != to.bold)
            controls += to.bold ? QStringLiteral("\\b") : QStringLiteral("\\b0");
        if (from.italic != to.italic)
            controls += to.italic ? QStringLiteral("\\i") : QStringLiteral("\\i0");
        if (from.underline != to.underline)
            controls += to.underline == 0 ? QStringLiteral("\\ulnone")
                                          : (to.underline == 2 ? QStringLiteral("\\uldb") : QStringLiteral("\\ul"));
        if (from.strike != to.strike)
            controls += to.strike ? QStringLiteral("\\strike") : QStringLiteral("\\strike0");
        if (from.color != to.color)
            controls += QStringLiteral("\\cf%1").arg(to.color);
        // One space ends the last control word and is swallowed by the reader. Without it "\b"
        // before the text "old" would read as the control word "\bold".
        if (!controls.isEmpty())
            controls += QLatin1Char(' ');
        return controls;
    }

    static std::optional<QString> linkOf(const TextAttributes& attributes)
    {
        const QVariant link = attributes.value(Name::link);
        if (!link.isValid())
            return std::nullopt;
        const QString text
            = link.typeId() == QMetaType::QUrl ? link.toUrl().toString(QUrl::FullyEncoded) : link.toString();
        // An empty address counts as no link, so no field is opened for it.
        if (text.isEmpty())
            return std::nullopt;
        return text;
    }

    // Only a format that is exactly one of these tokens gets a dot. A format with punctuation of
    // its own, such as "{decimal})", is left as the list made it.
    static QString markerText(const platform::TextList& list, int itemNumber)
    {
        static const QStringList numberTokens { QStringLiteral("{decimal}"), QStringLiteral("{lower-alpha}"),
            QStringLiteral("{upper-alpha}"), QStringLiteral("{lower-roman}"), QStringLiteral("{upper-roman}") };
        QString marker = list.markerForItemNumber(itemNumber);
        if (numberTokens.contains(list.markerFormat))
            marker += QLatin1Char('.');
        return marker;
    }

    // Reads the style at the paragraph's first character only. `previousList` and `itemNumber`
    // belong to writeBody() and carry the numbering from one paragraph to the next, so this must
    // be called once per paragraph and in order.
    QString paragraphHeader(qsizetype start, std::optional<platform::TextList>& previousList, int& itemNumber) const
    {
        // \pard resets the paragraph settings to their defaults, which is why values equal to the
        // default can be left out below.
        QString header = QStringLiteral("\\pard");
        const QVariant value = m_text.attribute(Name::paragraphStyle, start);
        if (!value.isValid()) {
            previousList.reset();
            return header + QLatin1Char(' ');
        }
        const ParagraphStyle style = value.value<ParagraphStyle>();
        switch (style.alignment) {
        case platform::TextAlignment::Left:
            header += QStringLiteral("\\ql");
            break;
        case platform::TextAlignment::Center:
            header += QStringLiteral("\\qc");
            break;
        case platform::TextAlignment::Right:
            header += QStringLiteral("\\qr");
            break;
        case platform::TextAlignment::Justified:
            header += QStringLiteral("\\qj");
            break;
        case platform::TextAlignment::Natural:
            break;
        }
        if (style.headIndent != 0)
            header += QStringLiteral("\\li%1").arg(twips(style.headIndent));
        // \fi is relative to \li, not to the margin: a head indent of 36 and a first line indent
        // of 18 give "\li720\fi-360".
        if (style.firstLineHeadIndent != style.headIndent)
            header += QStringLiteral("\\fi%1").arg(twips(style.firstLineHeadIndent - style.headIndent));
        if (style.paragraphSpacingBefore > 0)
            header += QStringLiteral("\\sb%1").arg(twips(style.paragraphSpacingBefore));
        if (style.paragraphSpacing > 0)
            header += QStringLiteral("\\sa%1").arg(twips(style.paragraphSpacing));
        header += QLatin1Char(' ');
        if (style.textLists.isEmpty()) {
            previousList.reset();
            return header;
        }
        // With nested lists the innermost one, last in the style, supplies the marker.
        const platform::TextList& list = style.textLists.constLast();
        // Counting goes on only while the paragraph directly before had an equal list. A list
        // starting at 3 gives 3, 4, 5; after a paragraph without a list it begins at 3 again.
        itemNumber = previousList && *previousList == list ? itemNumber + 1 : list.startingItemNumber;
        previousList = list;
        return header + QMRTFWriter::escapedText(markerText(list, itemNumber)) + QStringLiteral("\\tab ");
    }

    void writeBody(QString& out) const
    {
        const QString& string = m_text.string();
        CharacterState current;
        current.font = -1; // forces the first run to name its font and size
        current.halfPoints = -1;
        std::optional<CharacterState> beforeField;
        std::optional<QString> openLink;
        std::optional<platform::TextList> previousList;
        int itemNumber = 0;
        bool atParagraphStart = true;

        // A reader restores the look it had before a group when the group closes, so `current`
        // must go back to the look saved at opening. Otherwise later differences would be taken
        // from a look that no longer holds.
        auto closeField = [&] {
            if (!openLink)
                return;
            out += QStringLiteral("}}");
            current = *beforeField;
            openLink.reset();
        };

        for (const AttributedString::Run& run : m_text.runs()) {
            const CharacterState state = stateFor(run.attributes);
            const std::optional<QString> link = linkOf(run.attributes);
            // Neighbouring runs with the same address stay in one field even when their look
            // differs; a different address or none ends it.
            if (openLink != link)
                closeField();
            for (qsizetype i = run.range.location; i < run.range.end(); ++i) {
                const QChar c = string.at(i);
                if (atParagraphStart) {
                    // Written when the paragraph's first character turns up, so text ending in a
                    // break gets no empty paragraph header after it.
                    out += paragraphHeader(i, previousList, itemNumber);
                    atParagraphStart = false;
                }
                if (qm_isParagraphBreak(c)) {
                    // The field is closed before \par so that its group does not span paragraphs.
                    // If the link goes on, the next character opens a new field with the same
                    // address.
                    closeField();
                    out += QStringLiteral("\\par\n");
                    if (c == u'\r' && i + 1 < string.size() && string.at(i + 1) == u'\n')
                        ++i;
                    atParagraphStart = true;
                    continue;
                }
                if (link && !openLink) {
                    // The look is written before the group opens, so it stays in force after the
                    // group closes and matches what closeField() restores.
                    out += stateChange(current, state);
                    current = state;
                    beforeField = current;
                    QString url = *link;
                    // A plain quote would end the quoted address of the HYPERLINK instruction
                    // early.
                    url.replace(QLatin1Char('"'), QStringLiteral("%22"));
                    out += QStringLiteral("{\\field{\\*\\fldinst{HYPERLINK \"%1\"}}{\\fldrslt ")
                               .arg(QMRTFWriter::escapedText(url));
                    openLink = link;
                }
                out += stateChange(current, state);
                current = state;
                out += QMRTFWriter::escapedText(QString(c));
            }
        }
        // A link that reaches the end of the text still has its two groups open here.
        closeField();
        if (!atParagraphStart)
            out += QStringLiteral("\n");
    }
};

} // namespace

QMResult<QByteArray> QMRTFWriter::rtfData(const platform::AttributedString& text)
{
    return Writer(text).write();
}

QString QMRTFWriter::escapedText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == u'\\' || unit == u'{' || unit == u'}') {
            out += QLatin1Char('\\');
            out += c;
        } else if (unit == u'\t') {
            // The space ends the control word and is not shown as text; \line needs it for the
            // same reason.
            out += QStringLiteral("\\tab ");
        } else if (unit == 0x2028) {
            out += QStringLiteral("\\line ");
        } else if (unit == platform::AttachmentCharacter.unicode()) {
            // An attachment has no RTF form here; its character goes.
        } else if (unit < 0x20 || unit == 0x7F) {
            // Control characters have no meaning in RTF text.
        } else if (unit < 0x80) {
            out += c;
        } else {
            // \uN takes a signed 16-bit number; '?' is the fallback readers
            // without Unicode show.
            out += QStringLiteral("\\u%1?").arg(int(qint16(unit)));
        }
    }
    return out;
}
