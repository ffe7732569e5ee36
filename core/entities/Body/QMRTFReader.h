#pragma once
// The RTF reader of the body code: platform::RTFReader's text and
// attachment places (what is read and what is left out is said there), as
// a result that fails for what is no RTF or does not close.
//
// Thread: any; no state is shared.

#include "qmcoreentities_export.h"
#include "platform/foundation/QMError.h"
#include "platform/text/RTFReader.h"

#include <QByteArray>

using QMRTFAttachmentPlace = platform::RTFReader::AttachmentPlace;
using QMRTFDocument = platform::RTFReader::Document;

class QMCOREENTITIES_TESTING_EXPORT QMRTFReader {
public:
    // Fails (QMRTFReaderErrorDomain) for bytes that do not open with
    // "{\rtf", groups that do not close or nest deeper than 256.
    static QMResult<QMRTFDocument> read(const QByteArray& rtf);
};

enum QMRTFReaderErrorCode : int;
inline const QMErrorDomainOf<QMRTFReaderErrorCode> QMRTFReaderErrorDomain = QStringLiteral("QMRTFReaderErrorDomain");
enum QMRTFReaderErrorCode : int {
    QMRTFReaderErrorNotRTF = 1,
    QMRTFReaderErrorUnbalanced = 2,
};
