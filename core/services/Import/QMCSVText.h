#pragma once
// The CSV layer under the CSV export and import: rows of fields with the
// quoting of RFC 4180, and the text forms of the record's values.
//
// Writing: a field is enclosed in double quotes when it holds the
// delimiter, a double quote, a line feed or a carriage return (so a
// reader that ends rows at CR LF never cuts one), or begins with an
// apostrophe (a guarded text, below), and an inner double quote is
// doubled. Every row ends with one line feed.
//
// Texts a spreadsheet would run as a formula (beginning with "=", "+",
// "-", "@", a tab or a carriage return, after any apostrophes) get one
// apostrophe in front, which spreadsheets take as "this is text";
// unguardText removes exactly that one, so a text comes back as it went.
//
// Reading: rows end at a line feed or at a carriage return followed by a
// line feed; a quoted field may hold delimiters and line breaks, "" inside
// it stands for one quote. Nothing is trimmed.

#include "qmcoreservices_export.h"
#include "platform/foundation/QMError.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace QMCSVText {

// Appends `fields` as one row to `out`.
QMCORESERVICES_EXPORT void appendRow(QString& out, const QStringList& fields, QChar delimiter);

// A text column's value as it is written, and the value read back from it.
QMCORESERVICES_EXPORT QString guardText(const QString& text);
QMCORESERVICES_EXPORT QString unguardText(const QString& field);

// "yyyy-MM-ddTHH:mm:ss.SSSZ" in UTC.
QMCORESERVICES_EXPORT QString formatDate(const QDateTime& date);
// That form with milliseconds required and a zone of "Z" or "+hh:mm" /
// "-hh:mm"; none for anything else.
QMCORESERVICES_EXPORT std::optional<QDateTime> parseDate(QStringView text);
// The shortest decimal that reads back as the same value, with ".0" for a
// whole number ("12.5", "0.0", "1e-05"); none for a non-finite value.
QMCORESERVICES_EXPORT std::optional<QString> formatDouble(double value);
QMCORESERVICES_EXPORT std::optional<QString> formatFloat(float value);
QMCORESERVICES_EXPORT std::optional<double> parseDouble(QStringView text);
QMCORESERVICES_EXPORT std::optional<float> parseFloat(QStringView text);
// Decimal digits with an optional leading "-"; none out of range.
QMCORESERVICES_EXPORT std::optional<qint64> parseInteger(QStringView text, qint64 minimum, qint64 maximum);
// "true"/"yes" and "false"/"no" in any letter case.
QMCORESERVICES_EXPORT std::optional<bool> parseBool(QStringView text);

} // namespace QMCSVText

// Reads rows one at a time from a text held by the caller.
class QMCORESERVICES_EXPORT QMCSVReader {
public:
    // The text must outlive the reader.
    QMCSVReader(QStringView text, QChar delimiter)
        : m_text(text)
        , m_delimiter(delimiter)
    {
    }
    QMCSVReader(QString&& text, QChar delimiter) = delete;

    // The next row; none at the end of the text. A quoted field left open
    // fails with QMCSVFormatError::unterminatedQuotedField.
    QMResult<std::optional<QStringList>> nextRow();
    // Rows read so far.
    qint64 rowsRead() const { return m_rowsRead; }

private:
    QStringView m_text;
    QChar m_delimiter;
    qsizetype m_position = 0;
    qint64 m_rowsRead = 0;
};

namespace QMCSVText {
// `bytes` read as Windows-1252 (platform::CodePages: bytes without a
// character in it map to the control character of the same number).
QMCORESERVICES_EXPORT QString decodeWindows1252(const QByteArray& bytes);
} // namespace QMCSVText
