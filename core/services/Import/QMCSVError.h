#pragma once
// The failures of the CSV record and the CSV import, as errors of the domain
// QMCSVErrorDomain: the case is the code, its payload is in the user info
// (QMCSVErrorColumnKey, QMCSVErrorEntryIndexKey). They carry no text of
// their own. The CSV layer's own failures (malformed text, a value of the
// wrong type) are errors of QMCSVFormatErrorDomain.

#include "qmcoreservices_export.h"
#include "platform/foundation/QMError.h"

#include <QString>

#include <optional>

enum class QMCSVError : int;
inline const QMErrorDomainOf<QMCSVError> QMCSVErrorDomain = QStringLiteral("QMCore.QMCSVError");
enum class QMCSVFormatError : int;
inline const QMErrorDomainOf<QMCSVFormatError> QMCSVFormatErrorDomain = QStringLiteral("QMCore.QMCSVFormatError");
// The column a failure concerns.
inline const QString QMCSVErrorColumnKey = QStringLiteral("fieldName");
// The index of the data row, 0 for the first row after the header.
inline const QString QMCSVErrorEntryIndexKey = QStringLiteral("entryIndex");

enum class QMCSVError : int {
    missingHeader = 0, // payload: the missing column ("date" or "text")
    dataFormatError = 1, // payload: row index and column of a date that does not parse
    entryMissingDate = 2, // a row's "date" is empty
    noJournalContext = 3, // the journal belongs to no context
    invalidCharacterEncoding = 4, // a file's text encoding cannot be told
    journalCreationError = 5, // a file's name gives no journal name
};

enum class QMCSVFormatError : int {
    unterminatedQuotedField = 0, // payload: the row index
    wrongFieldCount = 1, // payload: the row index
    duplicateColumn = 2, // payload: the column
    typeMismatch = 3, // payload: the row index and the column
};

QMCORESERVICES_EXPORT QMError QMCSVErrorMake(QMCSVError error);
QMCORESERVICES_EXPORT QMError QMCSVMissingHeaderError(const QString& column);
QMCORESERVICES_EXPORT QMError QMCSVDataFormatError(qint64 entryIndex, const QString& column);
QMCORESERVICES_EXPORT QMError QMCSVFormatErrorMake(QMCSVFormatError error, QVariantMap payload = {});
// The case of `error` when it is one of QMCSVErrorDomain.
QMCORESERVICES_EXPORT std::optional<QMCSVError> QMCSVErrorCase(const QMError& error);
