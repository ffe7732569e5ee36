// A sync status as label text: the red dot when the user must act, the coloured status word, and
// the summaries.
#include "core/sync/NetServices/Status/QMSyncStatusAttributedString.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/text/TextValues.h"

#include <QPainter>

namespace {

// Builds label text from a status value: an optional dot image and a blank spacer, each held in
// the string as an attachment, then the status word. The summary functions take the status from
// the shared net services and pass it through the same builder, while the action-required forms
// first sort by kind and may return nothing. No state is kept, so a label has to ask again to show
// a newer status.
constexpr qreal redDotSide = 12;
constexpr qreal redDotGap = 8;

// An attachment takes up one character of the string, AttachmentCharacter, and its attributes hold
// the object. What is passed in `extra` lands on that same character, which is how the dot gets
// its tool tip.
platform::AttributedString attachmentString(
    const platform::TextAttachment& attachment, const platform::TextAttributes& extra = {})
{
    platform::TextAttributes attributes = extra;
    attributes.insert(platform::AttributeName::attachment, QVariant::fromValue(attachment));
    return platform::AttributedString(QString(platform::AttachmentCharacter), attributes);
}

} // namespace

QColor QMSyncStatusColor()
{
    return qm_detailTextColor();
}

QImage QMSyncStatusRedDotImage()
{
    // 12 points at ratio 2 make 24 by 24 pixels. With the ratio set before the painter opens,
    // drawing uses point coordinates from 0 to 12.
    const int pixels = int(redDotSide * 2);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // QImage leaves new pixels uninitialised, so they are cleared before the dot is drawn.
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(2);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Qt::red));
    // The half-point inset gives a circle 11 points across, from 0.5 to 11.5, leaving room for the
    // smoothed edge inside the image.
    painter.drawEllipse(QRectF(0.5, 0.5, redDotSide - 1, redDotSide - 1));
    return image;
}

platform::AttributedString QMSyncStatusAttributedStringForStatus(const QMNetServicesStatusValue& status)
{
    platform::MutableAttributedString result;
    if (status.showRedDot()) {
        const QString description = QMCoreLocalizedString(QStringLiteral("Action Required"),
            QStringLiteral("Label for a red button that means the user needs to take action to fix sync"));
        platform::TextAttachment dot;
        dot.image = QMSyncStatusRedDotImage();
        dot.bounds = QRectF(0, 0, redDotSide, redDotSide);
        platform::TextAttributes described;
        described.insert(platform::AttributeName::toolTip, description);
        result.append(attachmentString(dot, described));
        platform::TextAttachment gap;
        // The spacer has bounds but no image: 8 points wide, with zero height.
        gap.bounds = QRectF(0, 0, redDotGap, 0);
        result.append(attachmentString(gap));
    }
    platform::TextAttributes wordAttributes;
    wordAttributes.insert(platform::AttributeName::foregroundColor, QMSyncStatusColor());
    result.append(platform::AttributedString(status.simpleDescription(), wordAttributes));
    return result;
}

QMNetServicesStatusValue QMSyncStatusSummaryStatus()
{
    // Holding the shared pointer keeps the services alive while their status is read.
    const std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
    if (!services)
        return QMNetServicesStatusValue::of(QMNetServicesStatusValue::Kind::unknown);
    return services->status().summaryStatus();
}

platform::AttributedString QMSyncStatusSummaryAttributedString()
{
    return QMSyncStatusAttributedStringForStatus(QMSyncStatusSummaryStatus());
}

std::optional<platform::AttributedString> QMSyncStatusActionRequiredOnlyAttributedString(
    const QMNetServicesStatusValue& status)
{
    using Kind = QMNetServicesStatusValue::Kind;
    switch (status.kind()) {
    case Kind::error:
        // An error that is not fatal gives no text, just like the idle and busy kinds below.
        if (!status.isFatalError())
            return std::nullopt;
        return QMSyncStatusAttributedStringForStatus(status);
    case Kind::paused:
    case Kind::disabled:
        return QMSyncStatusAttributedStringForStatus(status);
    case Kind::idle:
    case Kind::uploading:
    case Kind::checking:
    case Kind::active:
    case Kind::pending:
    case Kind::unknown:
        return std::nullopt;
    }
    // Reached only when the kind is none of the listed values. Without a default case, compiler
    // switch warnings can point out a newly added kind.
    return std::nullopt;
}

std::optional<platform::AttributedString> QMSyncStatusSummaryActionRequiredOnlyAttributedString()
{
    return QMSyncStatusActionRequiredOnlyAttributedString(QMSyncStatusSummaryStatus());
}
