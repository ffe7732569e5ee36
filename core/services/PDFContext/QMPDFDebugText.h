#pragma once
// Text forms of geometry values in the PDF renderer's debug lines.

#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include "platform/text/TextValues.h"

#include <QRectF>
#include <QString>

namespace QMPDFDebugText {

inline QString rect(const QRectF& r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

inline QString range(const platform::TextRange& r)
{
    return QStringLiteral("{%1, %2}").arg(r.location).arg(r.length);
}

inline QString indexPath(const QMEmbeddedContentIndexPath& path)
{
    return QStringLiteral("[%1, %2]").arg(path.section).arg(path.item);
}

} // namespace QMPDFDebugText
