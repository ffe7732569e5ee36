#pragma once
// The importer of plain-text journal files: records made of a header of
// "Key: value" lines (a date, optionally a topic and a starred mark) and the
// entry text. It reads the application's own text export (records parted
// by a blank line, header lines indented by a tab, the long date and short
// time of the user's locale) and hand-written files with unindented headers
// and numeric dates ("2023-04-05 14:30", month-first "04-05-2023 14:30",
// day-first "25-04-2023 14:30").
//
// A header ends at a blank line; a line of spaces does not end it. Line
// ends may be LF, CR LF or CR: a CR LF pair is one line end. A record's
// text runs to the next "\n\n\tDate:" when the file has one after it, else
// to the next "\n\nDate:", else to the end. Keys other than "Date", "Topic"
// and "Starred" are read and ignored; any "Starred" line, whatever its
// value, stars the entry. The first record that fails ends the parse.
//
// Bounds, so that no file can take the memory: a file larger than
// maximumFileBytes is refused unread, a header line longer than
// maximumHeaderLineLength ends the parse as a file without a proper header,
// and a record's text is cut to what the editor holds. The file is read in
// pieces (TXTTextStream): what it holds at a time does not grow with it.

#include "qmcoreservices_export.h"
#include "core/services/Import/JournalImporter.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"

#include <QMap>

#include <functional>
#include <optional>

class QMCORESERVICES_EXPORT TXTJournalImporter : public JournalImporter {
public:
    // "Text Format (.txt)", localised.
    static QString defaultTitle();

    explicit TXTJournalImporter(const QString& title = {});

    static constexpr qint64 maximumFileBytes = qint64(128) << 20;
    static constexpr qsizetype maximumHeaderLineLength = 1024;

    // The first of the formats above, then the locale's long date with long
    // time, with short time and alone, that reads the whole text.
    std::optional<QDateTime> readDateFromString(const QString& text) const;

    // One header line's key and value; the value is none when the line has
    // no ":" or nothing but white space after it.
    using Header = QMap<QString, std::optional<QString>>;

    // The error of a record the importer cannot read: "Unable to import
    // file" with `message` as the recovery suggestion.
    static QMError importErrorWithMessage(const QString& message);

    // How much of the file one read takes (tests make it small to cut the
    // text at every place), and the most units the reading held at once.
    void setReadPieceBytes(qint64 bytes) { m_readPieceBytes = bytes; }
    qsizetype peakUnitsHeld() const { return m_peakUnitsHeld; }

protected:
    QMStatus parseFilesAtURL(const QUrl& url) override;

private:
    struct Scanner;
    std::optional<Header> scanMeta(Scanner& scanner) const;
    QString scanText(Scanner& scanner) const;
    QMResult<QMEntry*> scanEntry(Scanner& scanner);

    QList<std::function<std::optional<QDateTime>(const QString&)>> m_dateFormatters;
    qint64 m_readPieceBytes = qint64(64) << 10;
    qsizetype m_peakUnitsHeld = 0;
};
