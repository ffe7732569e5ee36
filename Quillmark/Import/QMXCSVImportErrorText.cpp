// The words for an import failure, naming the file and the row or column concerned.
#include "Quillmark/Import/QMXCSVImportErrorText.h"

#include "core/services/Import/QMCSVError.h"
#include "core/services/Import/QMImportJSONReader.h"
#include "core/services/Import/QMImporter.h"
#include "core/services/Import/QMImporterError.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QDir>
#include <QLocale>

namespace {

// Turns an import error into a short text for the user. QMXImportErrorText tests the error against
// one family after another (importer cases, a full disk, the JSON reader, CSV content, CSV format)
// and returns at the first match. The small helpers take the column and row out of the error's
// user info, look up a fixed English template and phrase the file's name; placeholders are filled
// in after the lookup. An error that no family claims falls through to its own description, or to
// a general sentence when that is empty. Nothing is kept between calls.
QString column(const QMError& error)
{
    return error.userInfo().value(QMCSVErrorColumnKey).toString();
}

// Rows counted from 1, the header not counted, as a spreadsheet user counts them.
QString row(const QMError& error)
{
    // The stored index counts from 0, so index 0 becomes "1" and index 1233 becomes "1,234" in an
    // English locale. An absent index converts to 0 and reads as row 1.
    return QLocale().toString(error.userInfo().value(QMCSVErrorEntryIndexKey).toLongLong() + 1);
}

QString errorText(const char* english)
{
    // The lookup gets the template with %1 and %2 still in it, so the string looked up is the same
    // for any file, row or column. Callers must therefore apply arg() to the result, not to the
    // English text.
    return QMMainLocalizedString(QString::fromUtf8(english), QStringLiteral("Why a CSV file could not be imported"));
}

} // namespace

namespace {

// "“Travel.zip”", or "The file" when the name is not known.
QString fileWords(const QString& fileName)
{
    if (fileName.isEmpty())
        return QMMainLocalizedString(QStringLiteral("The file"), QStringLiteral("Subject of an import failure text"));
    // The quotes belong to the name and not to the templates, so that the nameless form "The file"
    // appears without them.
    return QStringLiteral("\u201C%1\u201D").arg(fileName);
}

QString importText(const char* english)
{
    return QMMainLocalizedString(QString::fromUtf8(english), QStringLiteral("Why a file could not be imported"));
}

} // namespace

// The order of the tests matters: specific cases come before general ones, and a switch that finds
// no text breaks out to the tests below it.
QString QMXImportErrorText(const QMError& error, const QString& fileName)
{
    if (const std::optional<QMImporterError> importer = QMImporterErrorCase(error)) {
        switch (*importer) {
        case QMImporterError::noJSONFilesFound:
            return importText("%1 is not a journal export: it is neither a JSON document nor a ZIP archive that "
                              "holds one. Choose a .json or .zip file that a journal export made.")
                .arg(fileWords(fileName));
        case QMImporterError::parsedJSONIncorrect:
            return importText("%1 is a JSON document, but not a journal export. Choose a .json or .zip file that a "
                              "journal export made.")
                .arg(fileWords(fileName));
        case QMImporterError::streamCreationError:
            return importText("%1 could not be opened. Check that it still exists and that you can read it, then "
                              "import it again.")
                .arg(fileWords(fileName));
        case QMImporterError::journalCreationError:
            return importText("%1 gives no journal name. Rename the file and import it again.")
                .arg(fileWords(fileName));
        // These two cases have no text here. They leave the switch and go on through the later
        // tests, usually ending at the fallback at the bottom.
        case QMImporterError::userCancelled:
        case QMImporterError::unknownDirectoryName:
            break;
        }
    }
    if (QMImporterDiskIsFull(error)) {
        const QString folder = error.userInfo().value(QMFilePathErrorKey).toString();
        if (folder.isEmpty())
            return importText("%1 could not be unpacked: the disk is full. Free some disk space, then import it "
                              "again.")
                .arg(fileWords(fileName));
        // Both values go into a single arg() call, which replaces the markers in one pass. With
        // two chained calls, a file named "a%2.zip" would have its own "%2" replaced by the
        // folder.
        return importText("%1 could not be unpacked: the disk that holds \u201C%2\u201D is full. Free some space on "
                          "it, then import the file again.")
            .arg(fileWords(fileName), QDir::toNativeSeparators(folder));
    }
    // Must stand before the plain domain test below, which would otherwise take this code too and
    // call the text damaged. The limit shown is read from the reader's constant, so the message
    // follows a change of it.
    if (error.domain() == QMImportJSONErrorDomain && error.code() == QMImportJSONTooDeepError)
        return importText("%1 could not be read: its JSON text nests values more than %2 deep, which no journal "
                          "export does. Export the journal again and import the new file.")
            .arg(fileWords(fileName), QLocale().toString(QMImportJSONReader::maximumDepth));
    if (error.domain() == QMImportJSONErrorDomain)
        return importText("%1 could not be read: its JSON text is damaged or incomplete. Export the journal again "
                          "and import the new file.")
            .arg(fileWords(fileName));
    if (error.domain() == QMCSVErrorDomain) {
        // The code is cast unchecked. A number without a case here matches nothing, leaves the
        // switch and reaches the fallback.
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
    // These errors come from a domain of their own, with codes that are separate from the CSV
    // codes above, so the domain has to be compared before the code is cast.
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
    // An error with no text of its own would show its domain and code.
    if (error.userInfoValue(QMLocalizedDescriptionKey).value_or(QVariant()).toString().isEmpty())
        return importText("%1 could not be imported.").arg(fileWords(fileName));
    return error.localizedDescription();
}
