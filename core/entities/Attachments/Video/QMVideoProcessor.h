#pragma once
// Turns a movie chosen for an entry into the stored file of a video: the
// movie is exported to a temporary file, copied as it is when it fits the
// preferred export size and scaled down to it otherwise, and the export is
// imported into the video (which also makes its thumbnail). Neither the
// video nor its thumbnail is saved here.

#include "qmcoreentities_export.h"
#include "platform/foundation/QMError.h"

#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QMVideo;

// Export presets by the picture size they fit into. The preference
// videoExportPreset names one; the platform's longer spelling
// ("AVAssetExportPreset1920x1080") names the same.
namespace QMVideoExportPresets {
inline const QString passthrough = QStringLiteral("Passthrough");
inline const QString hevc3840x2160 = QStringLiteral("HEVC3840x2160");
inline const QString preset3840x2160 = QStringLiteral("3840x2160");
inline const QString hevc1920x1080 = QStringLiteral("HEVC1920x1080");
inline const QString preset1920x1080 = QStringLiteral("1920x1080");
inline const QString preset1280x720 = QStringLiteral("1280x720");
inline const QString preset960x540 = QStringLiteral("960x540");
inline const QString preset640x480 = QStringLiteral("640x480");
// The size of a preset; none for presets named by quality or unknown.
QMCOREENTITIES_EXPORT std::optional<QSize> presetDimensions(const QString& preset);
} // namespace QMVideoExportPresets

class QMCOREENTITIES_EXPORT QMVideoProcessor {
public:
    using Completion = std::function<void(QMVideo* video)>;

    // Callers may set it; a started request always runs to its end.
    bool didCancel = false;
    // Whether a video whose export or import failed stays in its context
    // (without data) rather than being deleted: set for a video an entry
    // already names, whose movie is kept to be tried again.
    bool keepsVideoOnFailure = false;

    // The preset for the movie at `assetURL`: the preferred one (the
    // preference, else 1920x1080) when the movie's coded picture is wider
    // or taller than it, or when the movie has no video track or no known
    // picture size; pass-through otherwise, and for a preferred preset
    // without a size.
    static QString exportPreset(const QUrl& assetURL);

    // Exports the movie at `assetURL` and imports it into `video` (inserted
    // in its context), then calls `completion` exactly once with the video,
    // or with none when the export or the import failed (the import deletes
    // the video then, unless keepsVideoOnFailure) or the video left its context. Returns at once. The
    // temporary file is gone before the completion runs. A ".mp4" movie
    // (any case) is written as MPEG-4 and stored as "mp4", every other as a
    // QuickTime movie stored as "mov".
    void requestVideoDataAndThumbnailData(QMVideo* video, const QUrl& assetURL, Completion completion);
};
