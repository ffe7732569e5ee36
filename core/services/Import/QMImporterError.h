#pragma once
// The errors of the importers. The cases carry no data and no text of their
// own: a caller sees the case number as the error code of
// QMImporterErrorDomain.

#include "qmcoreservices_export.h"
#include "platform/foundation/QMError.h"

#include <QString>

#include <optional>

enum class QMImporterError : int;
inline const QMErrorDomainOf<QMImporterError> QMImporterErrorDomain = QStringLiteral("QMCore.QMImporterError");

enum class QMImporterError : int {
    streamCreationError = 0, // a document's input could not be opened
    noJSONFilesFound = 1, // the working folder holds no file to import
    userCancelled = 2, // reserved for a cancelled import; nothing raises it yet
    parsedJSONIncorrect = 3, // a JSON document's root is not the expected object
    journalCreationError = 4, // no journal name can be taken from a document's file name
    unknownDirectoryName = 5, // a media folder has no media kind, or its kind no storage folder
};

// The error value of `error`: domain QMImporterErrorDomain, code its number.
QMCORESERVICES_EXPORT QMError QMImporterErrorMake(QMImporterError error);
// The case of `error` when it is one of ours.
QMCORESERVICES_EXPORT std::optional<QMImporterError> QMImporterErrorCase(const QMError& error);
QMCORESERVICES_EXPORT bool QMImporterErrorIs(const QMError& error, QMImporterError expected);
// The case's name ("noJSONFilesFound"), as logs show it.
QMCORESERVICES_EXPORT QString QMImporterErrorName(QMImporterError error);
