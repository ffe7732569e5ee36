// Attributes read from a movie or recording: a video's own data file, or a
// file handed over for an attachment.

#include "core/entities/Attachments/Video/QMMediaCreationDate.h"
#include "core/entities/Attachments/Video/QMMediaMetadataLocation.h"
#include "core/entities/Attachments/Video/QMVideo.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Places/Records/QMLocation.h"

#include "platform/av/AVEngine.h"
#include <QFileInfo>

void QMVideo::importAttributesFromDataFile()
{
    const QUrl url = dataURL();
    if (url.isEmpty()) {
        QMLogError("%@", QStringLiteral("[Error] Cannot import attributes: dataURL is nil"));
        return;
    }
    importAttributesIfNeededFromAsset(url);
}

void QMAttachment::importAttributesIfNeededFromAsset(const QUrl& file)
{
    const QString path = file.toLocalFile();
    const QMResult<platform::av::MediaInfo> info = platform::av::engine().readMediaInfo(path);
    if (!date().isValid() && info && info->creationTime)
        if (const std::optional<QDateTime> created = QMDateFromMediaCreationTime(*info->creationTime))
            setDate(*created);
    if (!fileSize())
        if (const QFileInfo found(path); found.isFile())
            setFileSizeValue(found.size());
    if (!info)
        return;
    if (durationValue() == 0 && info->durationSeconds != 0)
        setDurationValue(info->durationSeconds);
    if ((heightValue() == 0 || widthValue() == 0) && info->hasVideo) {
        const QSize shown = info->displaySize();
        setHeightValue(shown.height());
        setWidthValue(shown.width());
    }
    // The place the file states replaces one already set: it is where the
    // media was recorded. The same place again changes nothing.
    if (info->location)
        if (const std::optional<QMLocationFix> fix = QMLocationFixFromISO6709(*info->location))
            if (!location() || location()->coordinate() != fix->coordinate)
                assignLocation(fix);
}
