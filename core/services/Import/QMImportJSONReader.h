#pragma once
// Reads an export document while it streams in, one entry object at a time
// (nlohmann/json's event parser), so a document of any length is never
// held in memory whole, nor any string much longer than maximumStringUnits.
//
// The document is read twice: survey() checks all of it and counts its
// entries before anything is made from it, readEntries() then hands over
// the entry objects one by one. Both read from the device's current
// position; readEntries() needs a device that can seek back to it.
//
// A root object may name "entries" more than once: as when the document is
// parsed whole, the last one counts.
//
// Values come as an exported document means them: objects as QVariantMap
// (a key given twice keeps its last value), arrays as QVariantList,
// strings as QString, true and false as bool, null as a QVariant holding
// nullptr, and numbers as qlonglong when they are whole and fit in 64 bits
// (3, 3.0 and 1e2 alike), else as double.

#include "qmcoreservices_export.h"
#include "platform/foundation/QMError.h"

#include <QIODevice>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// The error domain of a document that is not JSON; the code and the text
// are the parser's.
enum QMImportJSONErrorCode : int;
inline const QMErrorDomainOf<QMImportJSONErrorCode> QMImportJSONErrorDomain = QStringLiteral("QMCore.QMImportJSON");
// The parser stopped without an error of its own.
enum QMImportJSONErrorCode : int {
    QMImportJSONUnknownError = 0,
    // The document nests deeper than QMImportJSONReader::maximumDepth (the
    // parser's own codes are 101 and up).
    QMImportJSONTooDeepError = 1,
};

class QMCORESERVICES_EXPORT QMImportJSONReader {
public:
    // No string of a document reaches memory longer than this many UTF-16
    // units; what lies beyond is dropped as it streams in. Room for the
    // rich text of the longest entry the editor takes, many times over.
    static constexpr qint64 maximumStringUnits = qint64(16) * 409600;
    // A string the reader had to cut reaches the handler one unit longer
    // than maximumStringUnits, so that it is told from a whole one.
    static bool wasCut(const QString& text) { return text.size() > maximumStringUnits; }
    // No document nests its objects and arrays deeper than this: an export
    // goes five deep, and the values made from a document are taken apart
    // and printed level by level on the stack. survey() fails with
    // QMImportJSONTooDeepError past it.
    static constexpr int maximumDepth = 256;

    struct Survey {
        qint64 entryCount = 0;
        // The "uuid" of each entry object that has a non-empty string there,
        // in document order.
        QStringList identifiers;
        // Which "entries" key of the root counts (1 for the first).
        int entriesKey = 0;
    };

    // Reads the whole document. A document that is not JSON fails with the
    // parser's error (QMImportJSONErrorDomain); one whose root is not a
    // non-empty object with "entries" holding an array of objects fails
    // with QMImporterError::parsedJSONIncorrect.
    static QMResult<Survey> survey(QIODevice& input);

    // Seeks back to `start` and hands each entry object of the document
    // that `survey` describes to `entry`, in order. The first error `entry`
    // returns ends the reading and is the result.
    static QMStatus readEntries(QIODevice& input, qint64 start, const Survey& survey,
        const std::function<QMStatus(QVariantMap&& object)>& entry);
};
