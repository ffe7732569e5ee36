// The usage-analytics source of an attachment inserted in the editor, from its recorded media
// source.
#include "QMXKit/MediaViews/QMXAttachmentAnalyticsSource.h"

#include "core/foundation/Types/QMLoggedMediaSource.h"

#include <utility>

std::optional<QMAttachmentSource> QMXAttachmentAnalyticsSource(const QString& mediaSource)
{
    // The labels can be changed at run time: compare with the current ones.
    const std::pair<QString, QMAttachmentSource> sources[] = {
        { QMLoggedMediaSource::pasteboard(), QMAttachmentSource::paste },
        { QMLoggedMediaSource::dragAndDrop(), QMAttachmentSource::dragAndDrop },
        { QMLoggedMediaSource::filePicker(), QMAttachmentSource::filePicker },
        { QMLoggedMediaSource::camera(), QMAttachmentSource::camera },
        { QMLoggedMediaSource::documentScanner(), QMAttachmentSource::documentScanner },
        { QMLoggedMediaSource::photoLibrary(), QMAttachmentSource::photoLibrary },
        { QMLoggedMediaSource::audioRecorder(), QMAttachmentSource::audioRecorder },
        { QMLoggedMediaSource::videoRecorder(), QMAttachmentSource::videoRecorder },
    };
    for (const auto& [label, source] : sources) {
        if (label == mediaSource)
            return source;
    }
    return std::nullopt;
}
