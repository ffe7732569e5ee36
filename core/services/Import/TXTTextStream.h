#pragma once
// A text file read in pieces, as the text importer needs it: decoded (a
// byte-order mark's encoding, else UTF-8 when the whole file is valid UTF-8,
// else Windows-1252), the mark dropped, and every line end (LF, CR LF, CR)
// made LF. Only a window of the text is held at a time, so a file's size
// never becomes the memory it takes.
//
// Offsets are counted in UTF-16 units of the decoded text from its start.
// `open` reads the file once to settle its encoding and to find where the
// last occurrence of `lookout` starts, then the reading starts over.

#include "platform/foundation/QMError.h"

#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <optional>

class TXTTextStream {
public:
    static constexpr qint64 defaultPieceBytes = qint64(64) << 10;

    explicit TXTTextStream(qint64 pieceBytes = defaultPieceBytes);

    // A file of more than `maximumBytes` is refused as soon as that is
    // known: `tooLarge` is then set and the status is ok.
    QMStatus open(const QString& path, qint64 maximumBytes, const QString& lookout, bool& tooLarge);

    // The start of the last `lookout` in the text, if any.
    std::optional<qint64> lastLookout() const { return m_lastLookout; }

    // Where the reading stands.
    qint64 position() const { return m_base + m_cursor; }
    // Makes `count` units after the position available unless the text
    // ends before; returns how many are.
    qsizetype fill(qsizetype count);
    // The units available after the position without reading further;
    // the view lasts until the next fill, peek or atEnd.
    QStringView ahead() const { return QStringView(m_buffer).mid(m_cursor); }
    // The unit `offset` after the position; reads as far as needed. A null
    // character past the end.
    QChar peek(qsizetype offset = 0);
    bool atEnd();
    void advance(qsizetype count);

    // The read error, if one ended the reading early.
    const std::optional<QMError>& readError() const { return m_readError; }
    // The most units the window ever held: what reading the file cost.
    qsizetype peakUnitsHeld() const { return m_peakUnits; }

private:
    enum class Encoding { Marked, UTF8, Windows1252 };
    QMStatus start(Encoding encoding);
    // Decodes the next piece into the window; false at the end of the file.
    bool readPiece();
    // Reads the whole text once in this encoding, noting the last lookout;
    // false when the bytes are not of this encoding.
    bool scanAll(const QString& lookout, qint64 maximumBytes, bool& tooLarge);

    qint64 m_pieceBytes;
    QFile m_file;
    Encoding m_encoding = Encoding::UTF8;
    std::optional<QStringConverter::Encoding> m_marked;
    QStringDecoder m_decoder;
    // The start of a UTF-8 character the piece cut in two.
    QByteArray m_carry;
    bool m_decodeError = false;
    bool m_first = true;
    bool m_heldCR = false;
    bool m_fileEnded = false;
    qint64 m_bytesRead = 0;

    QString m_buffer;
    qsizetype m_cursor = 0;
    qint64 m_base = 0;
    qsizetype m_peakUnits = 0;
    std::optional<qint64> m_lastLookout;
    std::optional<QMError> m_readError;
};
