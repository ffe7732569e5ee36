#include "Quillmark/Import/QMXCSVImportErrorText.h"

#include "QMCore/Import/QMCSVError.h"
#include "QMCore/Localization/QMLocalizedString.h"

#include <QLocale>

namespace {

QString column(const QMError& error)
{
    return error.userInfo().value(QMCSVErrorColumnKey).toString();
}

// Rows counted from 1, the header not counted, as a spreadsheet user counts them.
QString row(const QMError& error)
{
    return QLocale().toString(error.userInfo().value(QMCSVErrorEntryIndexKey).toLongLong() + 1);
}

QString errorText(const char* english)
{
    return QMMainLocalizedString(QString::fromUtf8(english), QStringLiteral("Why a CSV file could not be imported"));
}

} // namespace

QString QMXImportErrorText(const QMError& error)
{
    if (error.domain() == QMCSVErrorDomain) {
        switch (QMCSVError(error.code())) {
        case QMCSVError::missingHeader:
            return errorText("The file has no \u201C%1\u201D column in its first line.").arg(column(error));
        case QMCSVError::dataFormatError:
            return errorText("Row %1 has a date in \u201C%2\u201D that cannot be read.").arg(row(error), column(error));
        case QMCSVError::entryMissingDate:
            return errorText("A row has no date.");
        case QMCSVError::noJournalContext:
            return errorText("The journal for the file could not be made.");
        case QMCSVError::invalidCharacterEncoding:
            return errorText("The file's text encoding could not be told.");
        case QMCSVError::journalCreationError:
            return errorText("The file's name gives no journal name.");
        }
    }
    if (error.domain() == QMCSVFormatErrorDomain) {
        switch (QMCSVFormatError(error.code())) {
        case QMCSVFormatError::unterminatedQuotedField:
            return errorText("A quoted field is never closed.");
        case QMCSVFormatError::wrongFieldCount:
            return errorText("Row %1 has another number of fields than the first line.").arg(row(error));
        case QMCSVFormatError::duplicateColumn:
            return errorText("The column \u201C%1\u201D appears twice.").arg(column(error));
        case QMCSVFormatError::typeMismatch:
            return errorText("Row %1 has a value in \u201C%2\u201D that cannot be read.")
                .arg(row(error), column(error));
        }
    }
    return error.localizedDescription();
}
