#include "platform/text/RTFReader.h"

#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cctype>
#include <vector>

namespace platform::RTFReader {

namespace {

// Destinations whose text is no part of the document's text.
bool isSkippedDestination(const QByteArray& word)
{
    static const QSet<QByteArray> skipped { "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "fldinst",
        "header", "footer", "headerl", "headerr", "footerl", "footerr", "footnote", "listtable", "listoverridetable",
        "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping", "datastore", "latentstyles", "pgdsctbl",
        "filetbl", "revtbl", "bkmkstart", "bkmkend", "nonshppict", "shppict" };
    return skipped.contains(word);
}

struct GroupState {
    bool skip = false;
    int unicodeSkip = 1;
};

class Reader {
public:
    explicit Reader(const QByteArray& data)
        : m_data(data)
    {
    }

    QString run()
    {
        std::vector<GroupState> stack { GroupState {} };
        int pendingSkips = 0;
        const qsizetype size = m_data.size();
        qsizetype i = 0;
        while (i < size) {
            const char c = m_data[i];
            if (c == '{') {
                flushBytes();
                stack.push_back(stack.back());
                ++i;
                continue;
            }
            if (c == '}') {
                flushBytes();
                if (stack.size() > 1)
                    stack.pop_back();
                ++i;
                continue;
            }
            GroupState& state = stack.back();
            if (c == '\\') {
                ++i;
                if (i >= size)
                    break;
                const char next = m_data[i];
                if (next == '\\' || next == '{' || next == '}') {
                    if (!consumeSkip(pendingSkips) && !state.skip)
                        m_bytes.append(next);
                    ++i;
                    continue;
                }
                if (next == '*') {
                    state.skip = true;
                    ++i;
                    continue;
                }
                if (next == '\'') {
                    const QByteArray hex = m_data.mid(i + 1, 2);
                    i += 3;
                    bool ok = false;
                    const int value = hex.toInt(&ok, 16);
                    if (ok && !consumeSkip(pendingSkips) && !state.skip)
                        m_bytes.append(static_cast<char>(value));
                    continue;
                }
                if (next == '~' || next == '_' || next == '-') {
                    ++i;
                    if (consumeSkip(pendingSkips) || state.skip)
                        continue;
                    flushBytes();
                    if (next == '~')
                        m_text.append(QChar(0x00A0));
                    else if (next == '_')
                        m_text.append(QChar(0x2011));
                    continue;
                }
                if (next == '\n' || next == '\r') {
                    // A backslash before a line end is a paragraph break.
                    ++i;
                    if (!state.skip)
                        appendBreak(QLatin1Char('\n'));
                    continue;
                }
                if (!std::isalpha(static_cast<unsigned char>(next))) {
                    ++i;
                    continue;
                }
                const qsizetype wordStart = i;
                while (i < size && std::isalpha(static_cast<unsigned char>(m_data[i])))
                    ++i;
                const QByteArray word = m_data.mid(wordStart, i - wordStart);
                bool hasParameter = false;
                int parameter = 0;
                const qsizetype numberStart = i;
                if (i < size && (m_data[i] == '-' || std::isdigit(static_cast<unsigned char>(m_data[i])))) {
                    ++i;
                    while (i < size && std::isdigit(static_cast<unsigned char>(m_data[i])))
                        ++i;
                    parameter = m_data.mid(numberStart, i - numberStart).toInt(&hasParameter);
                }
                // One space ends a control word and belongs to it.
                if (i < size && m_data[i] == ' ')
                    ++i;
                controlWord(word, hasParameter, parameter, state, pendingSkips);
                continue;
            }
            ++i;
            if (c == '\r' || c == '\n')
                continue;
            if (consumeSkip(pendingSkips) || state.skip)
                continue;
            m_bytes.append(c);
        }
        flushBytes();
        return m_text;
    }

private:
    static bool consumeSkip(int& pendingSkips)
    {
        if (pendingSkips <= 0)
            return false;
        --pendingSkips;
        return true;
    }

    void controlWord(const QByteArray& word, bool hasParameter, int parameter, GroupState& state, int& pendingSkips)
    {
        if (isSkippedDestination(word)) {
            state.skip = true;
            return;
        }
        if (word == "ansicpg" && hasParameter) {
            m_codePage = QByteArray("windows-") + QByteArray::number(parameter);
            return;
        }
        if (word == "mac") {
            m_codePage = "macintosh";
            return;
        }
        if (word == "pc") {
            m_codePage = "IBM437";
            return;
        }
        if (word == "uc" && hasParameter) {
            state.unicodeSkip = std::max(0, parameter);
            return;
        }
        if (state.skip)
            return;
        if (word == "u" && hasParameter) {
            flushBytes();
            m_text.append(QChar(static_cast<char16_t>(static_cast<qint16>(parameter))));
            pendingSkips = state.unicodeSkip;
            return;
        }
        if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row") {
            appendBreak(QLatin1Char('\n'));
            return;
        }
        if (word == "tab" || word == "cell") {
            appendBreak(QLatin1Char('\t'));
            return;
        }
        if (word == "emdash")
            appendBreak(QChar(0x2014));
        else if (word == "endash")
            appendBreak(QChar(0x2013));
        else if (word == "bullet")
            appendBreak(QChar(0x2022));
        else if (word == "lquote")
            appendBreak(QChar(0x2018));
        else if (word == "rquote")
            appendBreak(QChar(0x2019));
        else if (word == "ldblquote")
            appendBreak(QChar(0x201C));
        else if (word == "rdblquote")
            appendBreak(QChar(0x201D));
    }

    void appendBreak(QChar character)
    {
        flushBytes();
        m_text.append(character);
    }

    // The default code page, decoded here so that no converter library is
    // needed for the common case.
    static QString decodeWindows1252(const QByteArray& bytes)
    {
        static const char16_t high[32] = { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6,
            0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178 };
        QString text;
        text.reserve(bytes.size());
        for (const char byte : bytes) {
            const auto value = static_cast<unsigned char>(byte);
            text.append(value >= 0x80 && value < 0xA0 ? QChar(high[value - 0x80]) : QChar(value));
        }
        return text;
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        if (m_codePage == "windows-1252") {
            m_text.append(decodeWindows1252(m_bytes));
            m_bytes.clear();
            return;
        }
        QStringDecoder decoder(m_codePage.constData());
        if (!decoder.isValid())
            decoder = QStringDecoder(QStringDecoder::Latin1);
        m_text.append(decoder.decode(m_bytes));
        m_bytes.clear();
    }

    const QByteArray& m_data;
    QByteArray m_codePage = "windows-1252";
    QByteArray m_bytes;
    QString m_text;
};

} // namespace

std::optional<QString> plainText(const QByteArray& data)
{
    if (!data.startsWith("{\\rtf"))
        return std::nullopt;
    QString text = Reader(data).run();
    // The document's last paragraph mark ends the text, not a new line.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace platform::RTFReader
