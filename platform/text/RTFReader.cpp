// The RTF reader: a document's text with breaks, tabs, code-page bytes and Unicode escapes, and its
// attached files' places.
#include "platform/text/RTFReader.h"

#include "platform/text/CodePages.h"

#include <QSet>

#include <algorithm>
#include <cctype>
#include <vector>

namespace platform::RTFReader {

namespace {

// Destinations whose text is no part of the document's text.
bool isSkippedDestination(const QByteArray& word)
{
    static const QSet<QByteArray> skipped { "fonttbl", "colortbl", "expandedcolortbl", "stylesheet", "info", "pict",
        "object", "objdata", "fldinst", "header", "footer", "headerl", "headerr", "headerf", "footerl", "footerr",
        "footerf", "footnote", "listtable", "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "themedata",
        "colorschememapping", "datastore", "latentstyles", "pgdsctbl", "filetbl", "revtbl", "bkmkstart", "bkmkend",
        "nonshppict", "shppict" };
    return skipped.contains(word);
}

struct GroupState {
    bool skipping = false;
    bool attachmentName = false; // inside "\NeXTGraphic": the text is a file name
    int unicodeSkip = 1; // \ucN
};

// Serves one run(), which moves the document out at its end. It refers to the caller's bytes
// without owning them, so they must outlive it.
class Reader {
public:
    explicit Reader(const QByteArray& data)
        : m_data(data)
    {
    }

    // Walks the bytes once and stops when the outermost group closes; bytes after that brace are
    // not read. In "{\rtf1 a{b}c}" the stack goes 1, 2, 1, 0, and the 0 sets closed.
    Document run()
    {
        std::vector<GroupState> stack;
        GroupState state;
        bool closed = false;
        while (m_at < m_data.size() && !closed) {
            const char c = m_data[m_at];
            if (c == '{') {
                // Pending bytes belong to the state they were read in, so they are decoded before
                // the state changes; later they could land in the wrong place, the name instead of
                // the text or the reverse.
                flushBytes(state);
                // With 256 groups open the next '{' ends the reading, and closed stays false, so
                // the document is reported as not complete.
                if (stack.size() >= size_t(maximumDepth))
                    break;
                ++m_at;
                stack.push_back(state);
                // The name flag is not inherited: text in a group nested inside an attachment
                // group goes to the document's text.
                state.attachmentName = false;
                m_groupStart = true;
                continue;
            }
            if (c == '}') {
                flushBytes(state);
                ++m_at;
                m_groupStart = false;
                // Must come before the pop, because the flag belongs to the group that is closing.
                if (state.attachmentName)
                    finishAttachment();
                if (stack.empty()) {
                    closed = true;
                    break;
                }
                state = stack.back();
                stack.pop_back();
                closed = stack.empty();
                continue;
            }
            if (c == '\\') {
                readControl(state);
                m_groupStart = false;
                continue;
            }
            ++m_at;
            m_groupStart = false;
            // Bare line breaks only wrap the source; \par, \line or an escaped break makes a line
            // feed.
            if (c == '\r' || c == '\n')
                continue;
            putByte(state, c);
        }
        flushBytes(state);
        m_document.complete = closed;
        return std::move(m_document);
    }

private:
    bool skipsFallback()
    {
        if (m_fallbackToSkip <= 0)
            return false;
        --m_fallbackToSkip;
        return true;
    }

    // A byte of the code page; decoded with its neighbours, so that the
    // bytes of one character of a multi-byte code page stay together.
    void putByte(const GroupState& state, char byte)
    {
        // Skipping is tested first, so bytes in a skipped group do not use up the substitute
        // count.
        if (state.skipping || skipsFallback())
            return;
        m_bytes.append(byte);
    }

    void putChar(const GroupState& state, char16_t character)
    {
        // Earlier bytes are decoded first, which keeps them in front of this character.
        flushBytes(state);
        if (state.skipping || skipsFallback())
            return;
        append(state, character);
    }

    // Decodes the gathered bytes with the code page in force now. Callers must flush before they
    // change the code page or the group state.
    void flushBytes(const GroupState& state)
    {
        if (m_bytes.isEmpty())
            return;
        const QString decoded = CodePages::decode(m_bytes, m_codePage);
        m_bytes.clear();
        for (const QChar character : decoded)
            append(state, character.unicode());
    }

    void append(const GroupState& state, char16_t character)
    {
        if (state.attachmentName) {
            m_attachmentName.append(QChar(character));
            return;
        }
        // The marker character an attachment group leaves behind it.
        if (m_dropAttachmentMarker) {
            // The flag falls with the first character after the group, whatever it is, so a U+00AC
            // further on stays in the text.
            m_dropAttachmentMarker = false;
            if (character == 0x00AC)
                return;
        }
        m_document.text.append(QChar(character));
    }

    // The location is the text's length at the closing brace. In "ab{\NeXTGraphic pic.png}\'accd"
    // it is 2, and as the marker byte AC is dropped, 'c' takes index 2. A blank name adds no
    // attachment, but the marker is still dropped.
    void finishAttachment()
    {
        const QString name = m_attachmentName.trimmed();
        if (!name.isEmpty())
            m_document.attachments.append({ m_document.text.size(), name });
        m_attachmentName.clear();
        m_dropAttachmentMarker = true;
    }

    // Enters with m_at on the backslash and leaves it after the whole control. There are three
    // forms: a hex byte, a single symbol, and a word with an optional number.
    void readControl(GroupState& state)
    {
        const bool atGroupStart = m_groupStart;
        ++m_at; // the backslash
        if (m_at >= m_data.size())
            return;
        const char first = m_data[m_at];
        if (first == '\'') {
            // No flush here, so neighbouring bytes gather: \'82\'a0 is one character in code page
            // 932. Without two valid hex digits, just the \' is consumed and what follows is read
            // as text.
            const QByteArray hex = m_data.mid(m_at + 1, 2);
            bool ok = false;
            const uint value = hex.toUInt(&ok, 16);
            ++m_at;
            if (ok && hex.size() == 2) {
                m_at += 2;
                putByte(state, char(value));
            }
            return;
        }
        if (!std::isalpha(static_cast<unsigned char>(first))) {
            ++m_at;
            switch (first) {
            case '\\':
            case '{':
            case '}':
                putChar(state, char16_t(first));
                break;
            case '\n':
            case '\r':
                putChar(state, u'\n');
                break;
            case '~':
                putChar(state, 0x00A0);
                break;
            case '_':
                putChar(state, 0x2011);
                break;
            case '*':
                // "\*" counts only as the first thing in its group; elsewhere it has no effect
                // beyond ending the run of bytes.
                flushBytes(state);
                if (atGroupStart)
                    state.skipping = true;
                break;
            default:
                flushBytes(state); // \- and other symbols
                break;
            }
            return;
        }
        const qsizetype wordStart = m_at;
        while (m_at < m_data.size() && std::isalpha(static_cast<unsigned char>(m_data[m_at])))
            ++m_at;
        const QByteArray word = m_data.mid(wordStart, m_at - wordStart);
        std::optional<int> parameter;
        const qsizetype numberStart = m_at;
        if (m_at < m_data.size() && m_data[m_at] == '-')
            ++m_at;
        // At most ten characters are taken, a minus sign included; a value too large for int is
        // read as 0 by toInt().
        while (
            m_at < m_data.size() && std::isdigit(static_cast<unsigned char>(m_data[m_at])) && m_at - numberStart < 10)
            ++m_at;
        // A minus without digits is no parameter and is given back: "\par-" yields a line feed and
        // then '-'.
        if (m_at > numberStart && !(m_at == numberStart + 1 && m_data[numberStart] == '-'))
            parameter = m_data.mid(numberStart, m_at - numberStart).toInt();
        else
            m_at = numberStart;
        // One space ends a control word and belongs to it.
        if (m_at < m_data.size() && m_data[m_at] == ' ')
            ++m_at;
        // Must precede applyWord, since words such as \ansicpg and \NeXTGraphic change how bytes
        // are decoded or where they go.
        flushBytes(state);
        applyWord(state, word, parameter, atGroupStart);
    }

    void applyWord(GroupState& state, const QByteArray& word, std::optional<int> parameter, bool atGroupStart)
    {
        if (atGroupStart && isSkippedDestination(word)) {
            state.skipping = true;
            return;
        }
        if (word == "ansicpg" && parameter) {
            // Kept in the reader, not in the group state, so it stays in force after the group
            // closes.
            m_codePage = *parameter;
            return;
        }
        if (word == "mac") {
            m_codePage = 10000;
            return;
        }
        if (word == "pc") {
            m_codePage = 437;
            return;
        }
        if (word == "pca") {
            m_codePage = 850;
            return;
        }
        if (word == "uc") {
            state.unicodeSkip = std::max(0, parameter.value_or(1));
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
        if (state.attachmentName)
            return; // \width, \height and the like of the attachment
        if (word == "u" && parameter) {
            const int value = *parameter < 0 ? *parameter + 65536 : *parameter;
            putChar(state, char16_t(value));
            // Set after putChar, which would otherwise count this very character as a substitute
            // and drop it.
            if (!state.skipping)
                m_fallbackToSkip = state.unicodeSkip;
            return;
        }
        if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row")
            putChar(state, u'\n');
        else if (word == "tab" || word == "cell")
            putChar(state, u'\t');
        else if (word == "emdash")
            putChar(state, 0x2014);
        else if (word == "endash")
            putChar(state, 0x2013);
        else if (word == "bullet")
            putChar(state, 0x2022);
        else if (word == "lquote")
            putChar(state, 0x2018);
        else if (word == "rquote")
            putChar(state, 0x2019);
        else if (word == "ldblquote")
            putChar(state, 0x201C);
        else if (word == "rdblquote")
            putChar(state, 0x201D);
    }

    const QByteArray& m_data;
    qsizetype m_at = 0;
    // True just after '{' until the next item is read; it decides whether a destination word or
    // "\*" applies to the group.
    bool m_groupStart = false;
    bool m_dropAttachmentMarker = false;
    int m_fallbackToSkip = 0;
    int m_codePage = CodePages::Windows1252;
    QByteArray m_bytes;
    QString m_attachmentName;
    Document m_document;
};

} // namespace

std::optional<Document> read(const QByteArray& data)
{
    if (!data.startsWith("{\\rtf"))
        return std::nullopt;
    return Reader(data).run();
}

std::optional<QString> plainText(const QByteArray& data)
{
    std::optional<Document> document = read(data);
    if (!document)
        return std::nullopt;
    // One line feed is taken off, not all: "a\n\n" becomes "a\n".
    QString text = std::move(document->text);
    // The document's last paragraph mark ends the text, not a new line.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace platform::RTFReader
