#pragma once
// Rich text with its attached files as other programs hand it over: an
// RTFD package (a folder holding "TXT.rtf" and the files it names) or the
// same package flattened into one stream of bytes, as clipboards carry it.
//
// The flat form, all numbers 32-bit little-endian:
//   "rtfd", a version word (0), the count N of files,
//   N times (name length, name bytes in UTF-8),
//   N times (content length, content bytes).
// A file the text names is an attachment only when its name is a plain
// file name (no folder part, not "." or ".."); anything else it names is
// left out, so a document can never point outside its package. The
// attachments come in the order the text names them.
//
// Thread: any; no state is shared.

#include "qmcoreentities_export.h"
#include "core/entities/Body/QMRTFReader.h"

#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct QMRTFDAttachment {
    QString fileName;
    qsizetype location = 0; // where it stood in the text
    QByteArray data; // the content, for the flat form
    QString path; // the file inside the package, for a folder
};

struct QMCOREENTITIES_EXPORT QMRTFDDocument {
    QString text;
    QList<QMRTFDAttachment> attachments;

    // Fails (QMRTFDDocumentErrorDomain) for bytes that are no flat RTFD,
    // whose file table runs past the end, or without a readable "TXT.rtf".
    static QMResult<QMRTFDDocument> fromFlatData(const QByteArray& data);
    // Fails the same way for a folder without a readable "TXT.rtf".
    static QMResult<QMRTFDDocument> fromPackage(const QString& folder);
    // Whether `data` opens as a flat RTFD does.
    static bool looksFlat(const QByteArray& data);
};

enum QMRTFDDocumentErrorCode : int;
inline const QMErrorDomainOf<QMRTFDDocumentErrorCode> QMRTFDDocumentErrorDomain
    = QStringLiteral("QMRTFDDocumentErrorDomain");
enum QMRTFDDocumentErrorCode : int {
    QMRTFDDocumentErrorNotRTFD = 1,
    QMRTFDDocumentErrorNoText = 2,
};
