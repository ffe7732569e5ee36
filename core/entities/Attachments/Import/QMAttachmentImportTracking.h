#pragma once
// The usage event of an attachment import: "mac_attachment_import" with
// "attachment_type" (the type's name) and "status" ("success" or "failed").

#include "qmcoreentities_export.h"
#include "core/entities/Attachments/Records/QMAttachmentType.h"

QMCOREENTITIES_EXPORT void QMTrackAttachmentImport(QMAttachmentType type, bool succeeded);
