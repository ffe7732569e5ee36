#pragma once
// A stored "PDFAttachment" record.

#include "_QMPDFAttachment.h"

class QMPDFAttachment : public _QMPDFAttachment {
};
