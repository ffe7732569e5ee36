#pragma once
// The usage event of an attachment import: "mac_attachment_import" with
// "attachment_type" (the type's name) and "status" ("success" or "failed").

#include "QMCore/Attachments/Records/QMAttachmentType.h"

void QMTrackAttachmentImport(QMAttachmentType type, bool succeeded);
