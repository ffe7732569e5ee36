/*
 * Turns RTF bytes into plain text plus a list of attachment names with their positions in that
 * text. A single forward pass dispatches on braces, backslashes and ordinary bytes; settings
 * scoped to a group travel in a GroupState, saved at an opening brace and restored at its close.
 * Characters from escapes, control words and plain bytes all pass through put, which drops them,
 * collects them as a file name or appends them to the text. Unknown control words are ignored,
 * while a missing RTF prefix, unclosed groups or too deep nesting give an error instead of a
 * document.
 */
#include "QMCore/Body/QMRTFReader.h"

#include <QSet>

#include <cctype>
#include <optional>
#include <vector>

namespace {

// Limit on open groups: the 257th nested brace fails with the same error as unbalanced input.
constexpr int kMaximumDepth = 256;

// Windows-1252 in 0x80..0x9F; the rest of the byte range is Latin-1.
char16_t windows1252(unsigned char byte)
{
    static const char16_t high[32] = {
        0x20AC,
        0x0081,
        0x201A,
        0x0192,
        0x201E,
        0x2026,
        0x2020,
        0x2021,
        0x02C6,
        0x2030,
        0x0160,
        0x2039,
        0x0152,
        0x008D,
        0x017D,
        0x008F,
        0x0090,
        0x2018,
        0x2019,
        0x201C,
        0x201D,
        0x2022,
        0x2013,
        0x2014,
        0x02DC,
        0x2122,
        0x0161,
        0x203A,
        0x0153,
        0x009D,
        0x017E,
        0x0178,
    };
    // 0x85 picks high[5], which is 0x2026; 0x41 and 0xE9 lie outside the range and keep their
    // value as the code unit.
    return byte >= 0x80 && byte <= 0x9F ? high[byte - 0x80] : char16_t(byte);
}

// Groups whose content is not body text.
const QSet<QByteArray>& skippedDestinations()
{
    // Stored without the backslash, as readControl passes words on, and compared with case. A word
    // counts only when it comes first in its group.
    static const QSet<QByteArray> words = {
        "fonttbl",
        "colortbl",
        "expandedcolortbl",
        "stylesheet",
        "listtable",
        "listoverridetable",
        "info",
        "pict",
        "header",
        "headerl",
        "headerr",
        "headerf",
        "footer",
        "footerl",
        "footerr",
        "footerf",
        "fldinst",
        "themedata",
        "colorschememapping",
        "latentstyles",
        "datastore",
        "xmlnstbl",
        "rsidtbl",
        "generator",
        "filetbl",
        "revtbl",
        "footnote",
        "object",
        "objdata",
        "bkmkstart",
        "bkmkend",
    };
    return words;
}

// Settings scoped to one group. A nested group starts with a copy, so skipping is inherited, and
// closing the group discards its changes.
struct GroupState {
    bool skipping = false;
    bool attachmentName = false; // inside "\NeXTGraphic": the text is a file name
    int unicodeFallback = 1; // \ucN
};

// Good for a single run, since run moves the document out at the end. The input is held by
// reference and must outlive the reader.
class Reader {
public:
    explicit Reader(const QByteArray& rtf)
        : m_rtf(rtf)
    {
    }

    QMResult<QMRTFDocument> run()
    {
        if (!m_rtf.startsWith("{\\rtf"))
            return QMError::withDescription(
                QMRTFReaderErrorDomain, QMRTFReaderErrorNotRTF, QStringLiteral("The data is not an RTF document."));
        std::vector<GroupState> stack;
        GroupState state;
        bool opened = false;
        while (m_at < m_rtf.size()) {
            const char c = m_rtf[m_at];
            if (c == '{') {
                ++m_at;
                if (stack.size() >= kMaximumDepth)
                    return unbalanced();
                stack.push_back(state);
                // Not inherited, unlike the other settings: otherwise the close of an inner group
                // would finish the attachment before its own group ends.
                state.attachmentName = false;
                m_groupStart = true;
                opened = true;
                continue;
            }
            if (c == '}') {
                ++m_at;
                if (stack.empty())
                    return unbalanced();
                // Must come before the saved state is restored, because the flag belongs to the
                // group being closed.
                if (state.attachmentName)
                    finishAttachment();
                state = stack.back();
                stack.pop_back();
                m_groupStart = false;
                // The outermost close ends the document; bytes after it are not read.
                if (stack.empty()) {
                    m_closed = true;
                    break;
                }
                continue;
            }
            if (c == '\\') {
                readControl(state);
                m_groupStart = false;
                continue;
            }
            ++m_at;
            m_groupStart = false;
            // Raw line breaks are only layout in RTF; breaks in the text come from controls such
            // as \par and \line.
            if (c == '\r' || c == '\n')
                continue;
            put(state, windows1252(static_cast<unsigned char>(c)));
        }
        // Truncated input leaves m_closed false, and the text gathered so far is given up for the
        // error.
        if (!opened || !m_closed)
            return unbalanced();
        return std::move(m_document);
    }

private:
    static QMResult<QMRTFDocument> unbalanced()
    {
        return QMError::withDescription(QMRTFReaderErrorDomain, QMRTFReaderErrorUnbalanced,
            QStringLiteral("The RTF document's groups do not close."));
    }

    // The order of the tests matters: a skipped group uses up no fallback count, and fallback
    // characters are dropped before they can reach a file name or the text.
    void put(const GroupState& state, char16_t character)
    {
        if (state.skipping)
            return;
        if (m_fallbackToSkip > 0) {
            --m_fallbackToSkip;
            return;
        }
        if (state.attachmentName) {
            m_attachmentName.append(QChar(character));
            return;
        }
        // The marker character an attachment group leaves behind it.
        if (m_dropAttachmentMarker) {
            // Cleared by the first character that gets this far, so only a marker directly after
            // the attachment is dropped; a later 0x00AC stays in the text.
            m_dropAttachmentMarker = false;
            if (character == 0x00AC)
                return;
        }
        m_document.text.append(QChar(character));
    }

    void putText(const GroupState& state, const QString& text)
    {
        for (const QChar ch : text)
            put(state, ch.unicode());
    }

    void finishAttachment()
    {
        const QString name = m_attachmentName.trimmed();
        // The position is the text length in UTF-16 units when the group closes: after "Hi " it is
        // 3. An empty name records nothing.
        if (!name.isEmpty())
            m_document.attachments.append({ m_document.text.size(), name });
        m_attachmentName.clear();
        m_dropAttachmentMarker = true;
    }

    // Entered with m_at on the backslash; moves it past the control, including the space that ends
    // a control word.
    void readControl(GroupState& state)
    {
        const bool atGroupStart = m_groupStart;
        ++m_at; // the backslash
        if (m_at >= m_rtf.size())
            return;
        const char first = m_rtf[m_at];
        if (!std::isalpha(static_cast<unsigned char>(first))) {
            ++m_at;
            switch (first) {
            case '\\':
            case '{':
            case '}':
                put(state, char16_t(first));
                break;
            case '\n':
            case '\r':
                put(state, u'\n');
                break;
            case '~':
                put(state, 0x00A0);
                break;
            case '_':
                put(state, 0x2011);
                break;
            case '*':
                // As the first control of a group, \* drops the whole group, whatever word follows
                // it.
                if (atGroupStart)
                    state.skipping = true;
                break;
            case '\'': {
                const QByteArray hex = m_rtf.mid(m_at, 2);
                bool ok = false;
                const uint value = hex.toUInt(&ok, 16);
                // \'e9 gives 0xE9. Without two valid hex digits m_at stays just after the quote,
                // and what follows is read as ordinary input.
                if (ok && hex.size() == 2) {
                    m_at += 2;
                    put(state, windows1252(static_cast<unsigned char>(value)));
                }
                break;
            }
            default:
                break; // \- and other symbols
            }
            return;
        }
        const qsizetype wordStart = m_at;
        while (m_at < m_rtf.size() && std::isalpha(static_cast<unsigned char>(m_rtf[m_at])))
            ++m_at;
        const QByteArray word = m_rtf.mid(wordStart, m_at - wordStart);
        std::optional<int> parameter;
        const qsizetype numberStart = m_at;
        if (m_at < m_rtf.size() && m_rtf[m_at] == '-')
            ++m_at;
        while (m_at < m_rtf.size() && std::isdigit(static_cast<unsigned char>(m_rtf[m_at])) && m_at - numberStart < 10)
            ++m_at;
        // A lone minus is no parameter: m_at goes back to it and the hyphen is kept as text.
        if (m_at > numberStart && !(m_at == numberStart + 1 && m_rtf[numberStart] == '-'))
            parameter = m_rtf.mid(numberStart, m_at - numberStart).toInt();
        else
            m_at = numberStart;
        // One space ends the control word and is not text; a second one would be.
        if (m_at < m_rtf.size() && m_rtf[m_at] == ' ')
            ++m_at;
        applyWord(state, word, parameter, atGroupStart);
    }

    void applyWord(GroupState& state, const QByteArray& word, std::optional<int> parameter, bool atGroupStart)
    {
        if (atGroupStart && skippedDestinations().contains(word)) {
            state.skipping = true;
            return;
        }
        if (word == "NeXTGraphic") {
            if (!state.skipping) {
                state.attachmentName = true;
                m_attachmentName.clear();
            }
            // The file name runs up to the next control word.
            return;
        }
        // Plain text and \'hh escapes still reach the name through put: {\NeXTGraphic a.png
        // \width640} collects "a.png ", which finishAttachment trims.
        if (state.attachmentName)
            return; // \width, \height and the like of the attachment
        if (word == "par" || word == "sect" || word == "row")
            put(state, u'\n');
        else if (word == "line")
            put(state, 0x2028);
        else if (word == "tab" || word == "cell")
            put(state, u'\t');
        else if (word == "uc")
            state.unicodeFallback = std::max(0, parameter.value_or(1));
        else if (word == "u" && parameter) {
            const int value = *parameter < 0 ? *parameter + 65536 : *parameter;
            put(state, char16_t(value));
            if (!state.skipping)
                m_fallbackToSkip = state.unicodeFallback;
        } else if (word == "emdash")
            putText(state, QStringLiteral("\u2014"));
        else if (word == "endash")
            putText(state, QStringLiteral("\u2013"));
        else if (word == "bullet")
            putText(state, QStringLiteral("\u2022"));
        else if (word == "lquote")
            putText(state, QStringLiteral("\u2018"));
        else if (word == "rquote")
            putText(state, QStringLiteral("\u2019"));
        else if (word == "ldblquote")
            putText(state, QStringLiteral("\u201C"));
        else if (word == "rdblquote")
            putText(state, QStringLiteral("\u201D"));
    }

    const QByteArray& m_rtf;
    qsizetype m_at = 0;
    bool m_groupStart = false;
    bool m_closed = false;
    bool m_dropAttachmentMarker = false;
    // Kept by the reader rather than the group, so a pending count carries across braces.
    int m_fallbackToSkip = 0;
    QString m_attachmentName;
    QMRTFDocument m_document;
};

} // namespace

QMResult<QMRTFDocument> QMRTFReader::read(const QByteArray& rtf)
{
    return Reader(rtf).run();
}
