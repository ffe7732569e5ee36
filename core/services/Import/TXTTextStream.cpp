// Reading a text file in pieces: encoding by byte-order mark, UTF-8 or Windows-1252, line ends made
// LF.
#include "core/services/Import/TXTTextStream.h"

#include "core/services/Import/QMCSVText.h"

#include <algorithm>

namespace {

// Where the bytes stop being whole UTF-8 characters: a sequence begun in
// the last three bytes and not finished waits for the next piece.
qsizetype utf8WholeLength(const QByteArray& bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype i = size - 1; i >= 0 && i >= size - 4; --i) {
        const auto byte = static_cast<unsigned char>(bytes.at(i));
        if ((byte & 0xC0) == 0x80)
            continue;
        if (byte < 0xC0)
            return size;
        const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        return size - i < length ? i : size;
    }
    return size;
}

bool startsWithMark(const QByteArray& head)
{
    return head.startsWith("\xEF\xBB\xBF") || head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF");
}

} // namespace

TXTTextStream::TXTTextStream(qint64 pieceBytes)
    : m_pieceBytes(std::max<qint64>(pieceBytes, 1))
{
}

QMStatus TXTTextStream::open(const QString& path, qint64 maximumBytes, const QString& lookout, bool& tooLarge)
{
    tooLarge = false;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        QMError failure = QMError::withDescription(QMCocoaErrorDomain, QMFileReadUnknownError, m_file.errorString());
        failure.userInfo().insert(QMFilePathErrorKey, m_file.fileName());
        return failure;
    }
    // What the file says its size is settles it unread; a file whose size
    // is not known is counted while it is read.
    if (m_file.size() > maximumBytes) {
        tooLarge = true;
        return {};
    }
    const QByteArray head = m_file.peek(4);
    Encoding encoding = Encoding::UTF8;
    if (startsWithMark(head)) {
        encoding = Encoding::Marked;
        m_marked = QStringConverter::encodingForData(head).value_or(QStringConverter::Utf8);
    }
    QMStatus started = start(encoding);
    if (!started)
        return started;
    if (!scanAll(lookout, maximumBytes, tooLarge) && !tooLarge) {
        encoding = Encoding::Windows1252;
        if (QMStatus again = start(encoding); !again)
            return again;
        scanAll(lookout, maximumBytes, tooLarge);
    }
    if (tooLarge)
        return {};
    if (m_readError)
        return *m_readError;
    return start(encoding);
}

QMStatus TXTTextStream::start(Encoding encoding)
{
    if (!m_file.seek(0)) {
        QMError failure = QMError::withDescription(QMCocoaErrorDomain, QMFileReadUnknownError, m_file.errorString());
        failure.userInfo().insert(QMFilePathErrorKey, m_file.fileName());
        return failure;
    }
    m_encoding = encoding;
    // Pieces of UTF-8 are cut at whole characters and decoded alone; a mark
    // inside the text is kept as a character.
    if (encoding == Encoding::Marked)
        m_decoder = QStringDecoder(m_marked.value_or(QStringConverter::Utf8));
    else
        m_decoder = QStringDecoder(
            QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    m_carry.clear();
    m_decodeError = false;
    m_first = true;
    m_heldCR = false;
    m_fileEnded = false;
    m_bytesRead = 0;
    m_buffer.clear();
    m_cursor = 0;
    m_base = 0;
    m_readError.reset();
    return {};
}

bool TXTTextStream::readPiece()
{
    if (m_fileEnded)
        return false;
    QByteArray piece(m_pieceBytes, Qt::Uninitialized);
    const qint64 read = m_file.read(piece.data(), m_pieceBytes);
    if (read < 0) {
        QMError failure = QMError::withDescription(QMCocoaErrorDomain, QMFileReadUnknownError, m_file.errorString());
        failure.userInfo().insert(QMFilePathErrorKey, m_file.fileName());
        m_readError = failure;
    }
    if (read <= 0)
        m_fileEnded = true;
    piece.truncate(std::max<qint64>(read, 0));
    m_bytesRead += piece.size();

    QByteArray bytes = m_carry + piece;
    m_carry.clear();
    QString text;
    switch (m_encoding) {
    case Encoding::Marked:
        text = m_decoder(bytes);
        break;
    case Encoding::UTF8: {
        const qsizetype whole = m_fileEnded ? bytes.size() : utf8WholeLength(bytes);
        m_carry = bytes.mid(whole);
        bytes.truncate(whole);
        text = m_decoder(bytes);
        m_decodeError = m_decodeError || m_decoder.hasError();
        break;
    }
    case Encoding::Windows1252:
        text = QMCSVText::decodeWindows1252(bytes);
        break;
    }
    if (m_first && !text.isEmpty()) {
        m_first = false;
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
    }
    // A CR at a piece's end may be the first half of a CR LF.
    if (m_heldCR) {
        text.prepend(u'\r');
        m_heldCR = false;
    }
    if (!m_fileEnded && text.endsWith(u'\r')) {
        text.chop(1);
        m_heldCR = true;
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');

    // What was read past stays behind.
    if (m_cursor > 0) {
        m_buffer.remove(0, m_cursor);
        m_base += m_cursor;
        m_cursor = 0;
    }
    m_buffer += text;
    m_peakUnits = std::max(m_peakUnits, m_buffer.size());
    return true;
}

bool TXTTextStream::scanAll(const QString& lookout, qint64 maximumBytes, bool& tooLarge)
{
    m_lastLookout.reset();
    const qsizetype overlap = std::max<qsizetype>(lookout.size() - 1, 0);
    while (readPiece()) {
        if (m_bytesRead > maximumBytes) {
            tooLarge = true;
            return false;
        }
        if (m_encoding == Encoding::UTF8 && m_decodeError)
            return false;
        if (!lookout.isEmpty()) {
            for (qsizetype found = m_buffer.indexOf(lookout, m_cursor); found >= 0;
                 found = m_buffer.indexOf(lookout, found + 1))
                m_lastLookout = m_base + found;
        }
        // Keep only what a lookout across the next piece's start begins in.
        m_cursor = std::max(m_cursor, m_buffer.size() - overlap);
        if (m_readError)
            return true;
    }
    return !(m_encoding == Encoding::UTF8 && m_decodeError);
}

qsizetype TXTTextStream::fill(qsizetype count)
{
    while (m_buffer.size() - m_cursor < count && readPiece()) { }
    return std::min<qsizetype>(count, m_buffer.size() - m_cursor);
}

QChar TXTTextStream::peek(qsizetype offset)
{
    if (fill(offset + 1) <= offset)
        return QChar();
    return m_buffer.at(m_cursor + offset);
}

bool TXTTextStream::atEnd()
{
    return fill(1) == 0;
}

void TXTTextStream::advance(qsizetype count)
{
    m_cursor = std::min(m_cursor + fill(count), m_buffer.size());
}
