// The duration of an audio recording's data file.

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Video/QMMP4MovieHeader.h"

#include "core/foundation/Logging/QMLog.h"

#include "platform/dispatch/DispatchQueue.h"

// Finds the length of the data file without making the caller wait for the read. The early exit
// answers on the calling thread before this returns, so callers must cope with both an immediate
// and a later answer.
void QMAudio::loadDurationWithHandler(std::function<void(double seconds)> handler)
{
    const QUrl url = hasDataValue() ? dataURL() : QUrl();
    if (url.isEmpty()) {
        if (handler)
            handler(0);
        return;
    }
    // Captures the path and the handler but not the audio itself, so the job never touches the
    // managed object off its context's queue and may outlive it.
    platform::DispatchQueue::global(platform::QualityOfService::Utility)
        .async([path = url.toLocalFile(), handler = std::move(handler)] {
            const QMResult<double> duration = QMMP4MovieDurationAtPath(path);
            if (!duration)
                QMLogWarn("%@",
                    QStringLiteral("Unable to get load audio duration. Error: ") + duration.error().description());
            if (handler)
                handler(duration ? *duration : 0);
        });
}
