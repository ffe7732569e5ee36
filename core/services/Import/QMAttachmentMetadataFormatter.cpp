// Media information texts: photo camera and exposure lines, video duration and name, sizes, and
// "<type>: <time>, <date>" descriptions.
#include "core/services/Import/QMAttachmentMetadataFormatter.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Import/QMByteCountFormatter.h"
#include "core/entities/Places/QMFormatFilling.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace {

// Builds display texts from attachment objects by collecting the parts that are known and joining
// them afterwards, so a missing value leaves neither an empty line nor a stray separator. The
// general entry point narrows its object step by step, from managed object to attachment to photo
// or video, and ends in the line builder for that kind. The one-line description takes its own
// path: it formats the date, then puts a type name in front, or the size text when the attachment
// has no type. The methods keep no state between calls, so they can be called in any order.
QString fourSpaced(const QString& item)
{
    return item + QStringLiteral("    ");
}

} // namespace

QString QMAttachmentMetadataFormatter::stringForObjectValue(platform::ManagedObject* object) const
{
    // The cast also gives null for a null object, so null takes the same way out as an object of
    // another class.
    if (auto* attachment = dynamic_cast<QMAttachment*>(object))
        return metadataStringForAttachment(attachment);
    return QStringLiteral("");
}

QString QMAttachmentMetadataFormatter::metadataStringForAttachment(QMAttachment* attachment) const
{
    if (auto* photo = dynamic_cast<QMPhoto*>(attachment))
        return metadataStringForPhoto(photo);
    if (auto* video = dynamic_cast<QMVideo*>(attachment))
        return metadataStringForVideo(video);
    return QStringLiteral("");
}

QString QMAttachmentMetadataFormatter::metadataStringForPhoto(QMPhoto* photo) const
{
    QStringList lines;
    const QString make = photo->cameraMake();
    const QString model = photo->cameraModel();
    // With both names known they share one line, "A" and "B" giving "A B". One name alone is used
    // without the space, and with neither no line is added.
    if (!make.isEmpty() && !model.isEmpty())
        lines.append(make + u' ' + model);
    else if (!make.isEmpty() || !model.isEmpty())
        lines.append(make.isEmpty() ? model : make);
    if (const QString lens = photo->lensModel(); !lens.isEmpty())
        lines.append(lens);
    // One known side is not enough: a width of 800 with a height of 0 adds no line. The casts pick
    // the integer form of arg(), so no decimals can appear.
    if (photo->widthValue() > 0 && photo->heightValue() > 0)
        lines.append(QStringLiteral("%1 x %2").arg(qint64(photo->widthValue())).arg(qint64(photo->heightValue())));
    if (const QString name = photo->filename(); !name.isEmpty())
        lines.append(name);
    // The exposure parts share one line. Each is followed by four spaces, the last one too, so ISO
    // 100 and a focal length of 35 give "ISO 100    35mm    ".
    QString exposure;
    if (photo->isoValue() > 0)
        exposure += fourSpaced(QStringLiteral("ISO %1").arg(photo->isoValue()));
    if (const QString focal = photo->focalLength(); !focal.isEmpty())
        exposure += fourSpaced(focal + QStringLiteral("mm"));
    // Here it is the presence of a value that counts, not its size: a stored bias of 0 is shown as
    // "0ev", while an ISO of 0 above counts as unknown.
    if (const std::optional<float> bias = photo->exposureBiasValue())
        exposure += fourSpaced(
            QLocale().toString(double(*bias), 'g', QLocale::FloatingPointShortest) + QStringLiteral("ev"));
    // The escaped bytes are UTF-8 and need fromUtf8(); read as Latin-1 they would turn into two
    // separate characters.
    if (const QString fnumber = photo->fnumber(); !fnumber.isEmpty())
        exposure += fourSpaced(QString::fromUtf8("\xC6\x92/") + fnumber);
    if (!exposure.isEmpty())
        lines.append(exposure);
    return lines.join(u'\n');
}

QString QMAttachmentMetadataFormatter::metadataStringForVideo(QMVideo* video) const
{
    QStringList lines;
    if (const double duration = video->durationValue(); duration > 0) {
        // Rounding comes before the split into minutes and seconds, so 59.6 becomes 60 and then
        // "01:00", never "00:60". Minutes are not carried into hours: 3725 seconds give "62:05". A
        // duration of 0.3 passes the test above and shows as "00:00".
        const qint64 seconds = qint64(std::llround(duration));
        lines.append(QStringLiteral("%1:%2")
                         .arg(seconds / 60, 2, 10, QLatin1Char('0'))
                         .arg(seconds % 60, 2, 10, QLatin1Char('0')));
    }
    if (const std::optional<QString> name = video->fileName(); name && !name->isEmpty())
        lines.append(*name);
    return lines.join(u'\n');
}

QString QMAttachmentMetadataFormatter::sizeStringForAttachment(QMAttachment* attachment) const
{
    QStringList parts;
    const QSizeF size = attachment->size();
    // The sides are floating-point here; precision 0 rounds them to whole numbers, so 800.0 by
    // 600.0 gives "800 x 600".
    if (size.width() > 0 && size.height() > 0)
        parts.append(QStringLiteral("%1 x %2").arg(size.width(), 0, 'f', 0).arg(size.height(), 0, 'f', 0));
    if (attachment->hasDataValue()) {
        const QUrl url = attachment->dataURL();
        const QFileInfo file(url.toLocalFile());
        // The byte count is read from the file on disk. A URL that is not a local file gives an
        // empty path, which does not exist, so only the size is left out and the dimensions still
        // stand. With both known the result looks like "800 x 600, 1.5 MB".
        if (!url.isEmpty() && file.exists())
            parts.append(QMByteCountFormatter::stringFromByteCount(file.size(), QMByteCountFormatter::file));
    }
    return parts.join(QStringLiteral(", "));
}

QString QMAttachmentMetadataFormatter::typeAndDateDescription(QMAttachment* attachment) const
{
    QString datePart;
    const QDateTime date = attachment->date();
    if (!date.isValid()) {
        datePart = QMCoreLocalizedString(QStringLiteral("No Date"), QStringLiteral("No date label"));
    } else {
        // Stays empty when the attachment has no entry or the entry's zone is invalid; the choice
        // of zone is then left to the formatter.
        std::optional<QTimeZone> zone;
        if (QMEntry* entry = attachment->entry(); entry && entry->timeZone().isValid())
            zone = entry->timeZone();
        // One formatter makes both texts, so the order of the steps matters. The day is formatted
        // before a time style is set, and the date style is taken away again before the second
        // call; otherwise the second text would repeat the day beside the time.
        QMLocalizedDateFormatter formatter;
        formatter.setTimeZone(zone);
        formatter.setDateStyle(QMLocalizedDateFormatter::Style::mediumStyle);
        const QString day = formatter.stringFromDate(date);
        formatter.setDateStyle(QMLocalizedDateFormatter::Style::none);
        formatter.setTimeStyle(QMLocalizedDateFormatter::Style::fullStyle);
        const QString time = formatter.stringFromDate(date);
        // The placeholders are filled in list order, so the time goes first although the day was
        // formatted first. The whole pattern is looked up as a localized string, which lets a
        // translation change the separator.
        datePart
            = fillingFormat(QMCoreLocalizedString(QStringLiteral("%@, %@"),
                                QStringLiteral("First placeholder is time, second placeholder is date. So it will look "
                                               "like '8:04 PM MST, Tues, Jan 27, 2919'. Adjust the comma to an "
                                               "appropriate separator for the target language")),
                { time, day });
    }
    const QString type = attachment->type();
    // Without a type the size text stands in for it, for example "800 x 600: <time>, <date>". If
    // that is empty as well, the date part is returned alone, with no leading colon.
    const QString typePart = type.isEmpty() ? sizeStringForAttachment(attachment) : localizedDisplayName(type);
    if (typePart.isEmpty())
        return datePart;
    return fillingFormat(QMCoreLocalizedString(QStringLiteral("%@: %@"),
                             QStringLiteral("First placeholder is photo type, second placeholder is time and date. So "
                                            "it will look like 'GIF: 8:04 PM MST, Tues, Jan 27, 2919'. Adjust the "
                                            "colon to an appropriate separator for the target language")),
        { typePart, datePart });
}

QString QMAttachmentMetadataFormatter::localizedDisplayName(const QString& type)
{
    struct Name {
        const char* type;
        const char* text;
        const char* comment;
    };
    static constexpr Name names[] = {
        { "mov", "MOV Video", "MOV Video type title" },
        { "jpeg", "JPEG Photo", "JPEG Photo type title" },
        { "jpg", "JPG Photo", "JPG Photo type title" },
        { "tiff", "TIFF Photo", "TIFF Photo type title" },
        { "tif", "TIF Photo", "TIF Photo type title" },
        { "png", "PNG Photo", "PNG Photo type title" },
    };
    for (const Name& name : names) {
        // The comparison is exact and case-sensitive: "png" finds its row, while "PNG" finds none
        // and falls through to the upper-casing, as "gif" does on its way to "GIF".
        if (type == QLatin1String(name.type))
            return QMCoreLocalizedString(QString::fromLatin1(name.text), QString::fromLatin1(name.comment));
    }
    return QLocale().toUpper(type);
}
