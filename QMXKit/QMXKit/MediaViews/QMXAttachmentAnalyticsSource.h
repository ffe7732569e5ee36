#pragma once
// The usage-analytics source of an attachment added through the editor's
// insertion, from the media source the attachment records. Sources that are
// no user's adding (rotation, copies, imports) have none.

#include "qmxkit_export.h"
#include "core/services/Analytics/QMAnalyticsVocabulary.h"

#include <QString>

#include <optional>

QMXKIT_TESTING_EXPORT std::optional<QMAttachmentSource> QMXAttachmentAnalyticsSource(const QString& mediaSource);
