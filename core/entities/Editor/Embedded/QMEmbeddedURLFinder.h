#pragma once
// QMEmbeddedURLFinder finds the embedded objects written in markdown entry
// text — moment image links, entry links, and addresses of a few outside
// video, music and photo sites — as QMEmbeddedURL values with the UTF-16
// ranges they came from. A finder looks for a set of embedded-URL types.
//
// The recognition definitions are built once per process and shared
// read-only: ICU regular expressions (case-insensitive, only "\n" separating
// lines), and for the two shapes an expression would search in quadratic
// time, scanners that give the same matches in one pass
// (QMEmbeddedURLScanners.h). Captures placed into a definition's HTML are
// HTML-encoded for where they land (attribute value or text). A finder is not safe to share between threads during a
// search: the search may add "moment" to its find types.

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURLScanners.h"

#include "platform/text/TextRange.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <unicode/regex.h>

#include <functional>
#include <memory>
#include <optional>

enum class QMKnownSiteType { youTube, vimeo, instagram, spotify, spotifyPlaylist };

// One replaceable process-wide display name per known site: "YouTube",
// "Vimeo", "Instagram", "Spotify", "SpotifyPlaylist". The finder's
// definitions carry the default names. Thread-safe.
class QMCOREENTITIES_EXPORT QMKnownSiteName {
public:
    static QString name(QMKnownSiteType site);
    static void setName(QMKnownSiteType site, const QString& name);
    static QString youTube() { return name(QMKnownSiteType::youTube); }
    static QString vimeo() { return name(QMKnownSiteType::vimeo); }
    static QString instagram() { return name(QMKnownSiteType::instagram); }
    static QString spotify() { return name(QMKnownSiteType::spotify); }
    static QString spotifyPlaylist() { return name(QMKnownSiteType::spotifyPlaylist); }
};

// The attribute key a finder sets on each result when attributes are given.
inline const QString QMEmbeddedURLAttributeKnownSiteName = QStringLiteral("knownSiteName");

struct QMEmbeddedURLFinderResult {
    platform::TextRange range; // UTF-16 units of the searched text
    QMEmbeddedURLRef embeddedURL;
};

class QMCOREENTITIES_EXPORT QMEmbeddedURLFinder {
public:
    // One recognition definition. Templates use "$1", "$2" for groups.
    struct EmbeddedDef {
        QMEmbeddedURLMatcher matcher;
        QMEmbeddedURLType type;
        std::optional<QString> htmlTemplate;
        std::optional<QString> contentURLTemplate;
        std::optional<QString> knownSiteName;
        int rangeIndex = 0;
        int urlIndex = 0;
    };

    QMEmbeddedURLFinder() = default;
    explicit QMEmbeddedURLFinder(const QStringList& findTypes);

    // "moment", the four attachment types, "quillmark-entry", "url-preview".
    static QMEmbeddedURLFinder finderWithAllTypes();
    // All types without "url-preview" and "quillmark-entry", with
    // "external-video" and "external-audio".
    static QMEmbeddedURLFinder finderForMarkdownText();
    // "quillmark-entry" and "external-video".
    static QMEmbeddedURLFinder finderForExportToHTML();
    // The five moment types.
    static QMEmbeddedURLFinder finderForQuillmarkMomentTypes();

    // "moment", "image", "audio", "video", "pdfAttachment".
    static const QStringList& momentTypes();
    // The definitions, in the order they are tried (12 rows, and a 13th
    // previewing any web address when the developer preference
    // dev_allowAllURLsToBePreviewable was on when they were first built).
    static const QList<EmbeddedDef>& embeddedDefs();
    // Any address with a scheme (two or three slashes) or "www." prefix;
    // group 1 is the address. Moment URLs are excluded.
    static const icu::RegexPattern& urlDetectionRegex();
    // The same for "http" and "https" addresses only.
    static const icu::RegexPattern& webURLDetectionRegex();

    // When true (the default) external-video/-audio finds are typed
    // "url-preview".
    bool returnExternalVideoAudioAsPreviewType() const { return m_returnExternalVideoAudioAsPreviewType; }
    void setReturnExternalVideoAudioAsPreviewType(bool value) { m_returnExternalVideoAudioAsPreviewType = value; }

    // When true, a "url-preview" find is also made for any web address of
    // no known site (the 13th row, whatever the developer preference), for
    // the editor's automatic link previews. False by default.
    bool previewsAnyWebAddress() const { return m_previewsAnyWebAddress; }
    void setPreviewsAnyWebAddress(bool value) { m_previewsAnyWebAddress = value; }
    // The row that previews any web address.
    static const EmbeddedDef& anyWebAddressDef();

    const QSet<QString>& findTypes() const { return m_findTypes; }
    void setFindTypes(const QStringList& types);
    void addFindTypes(const QStringList& types);
    void removeFindTypes(const QStringList& types);

    // The finds in ascending order of location; at most one per start
    // location, the earlier definition winning. With `attributes` each result
    // gets a copy with "knownSiteName" set to the definition's site (or
    // removed); without, results have no attributes.
    QList<QMEmbeddedURLFinderResult> findEmbeddedURLs(
        const QString& text, const std::optional<QVariantMap>& attributes = std::nullopt);
    // Calls `block` once per find, synchronously, in order (reversed when
    // `searchBackwards`).
    void enumerateEmbeddedURLs(const QString& text,
        const std::function<void(const QMEmbeddedURLRef&, platform::TextRange)>& block, bool searchBackwards = false);
    bool haveAtLeastOneEmbeddedURL(const QString& text);
    // The text without the matches of the wanted definitions, each with the
    // one whitespace character before it.
    QString removeEmbeddedURLs(const QString& text) const;

    static std::optional<QMKnownSiteType> knownURLType(const QUrl& url);
    static bool isKnownType(const QUrl& url) { return knownURLType(url).has_value(); }

private:
    bool m_returnExternalVideoAudioAsPreviewType = true;
    bool m_previewsAnyWebAddress = false;
    QSet<QString> m_findTypes;
};
