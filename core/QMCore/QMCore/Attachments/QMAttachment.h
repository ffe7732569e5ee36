#pragma once
// A stored "Attachment" record.

#include "_QMAttachment.h"

class QMAttachment : public _QMAttachment {
};
