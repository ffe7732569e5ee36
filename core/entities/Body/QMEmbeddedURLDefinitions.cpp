// The recognition definitions of the embedded-URL finder and the two
// URL-detection expressions, compiled once per process.

#include "core/entities/Editor/Embedded/QMEmbeddedURLFinder.h"

#include "core/foundation/Preferences/QMPrefs.h"

#include <QMutex>

#include <unicode/regex.h>

#include <cstdlib>
#include <mutex>

namespace {

// Case-insensitive; only "\n" ends a line.
constexpr uint32_t patternFlags = UREGEX_CASE_INSENSITIVE | UREGEX_UNIX_LINES;

std::shared_ptr<const icu::RegexPattern> compile(const QString& pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError {};
    // This constructor copies the characters, so the compiled pattern does not depend on the
    // caller's string staying alive.
    const icu::UnicodeString source(reinterpret_cast<const UChar*>(pattern.utf16()), int32_t(pattern.size()));
    std::shared_ptr<const icu::RegexPattern> compiled(
        icu::RegexPattern::compile(source, patternFlags, parseError, status));
    // The expressions are fixed: a failure is a programming error.
    if (U_FAILURE(status) || !compiled) {
        // qFatal() ends the process, so the function returns a usable pattern or not at all.
        // expressionMatcher() and the regex accessors dereference the result without a test
        // because of this.
        qFatal("Embedded URL expression failed to compile (%s at %d): %s", u_errorName(status), parseError.offset,
            qPrintable(pattern));
    }
    return compiled;
}

// The shared shape of the two URL-detection expressions, around `scheme`.
QString urlDetectionPattern(const QString& scheme)
{
    return QStringLiteral(R"((?<![^\s()\[\]"'<>\^\{\}\|\~])((?:(?:)") + scheme
        + QStringLiteral(R"()(?<!quillmark-moment):(?:/){2,3}|www\.)[^\s/()<>][^\s()<>]*(?:[^[:punct:]\s]|/)))");
}

// Every match of a fixed expression.
QMEmbeddedURLMatcher expressionMatcher(const QString& pattern)
{
    std::shared_ptr<const icu::RegexPattern> compiled = compile(pattern);
    // The lambda shares ownership of the compiled pattern, so copies of the matcher reuse it and
    // it lives as long as the last of them.
    return [compiled](QStringView text) { return findExpressionMatches(*compiled, text); };
}

// Outside sites. Video site A (its page addresses are scanned, see
// QMEmbeddedURLScanners).
const QString videoAEmbedHost = QStringLiteral("www.youtube.com");
// Video site B.
const QString videoBHost = QStringLiteral(R"(vimeo\.com)");
// Hosts written with backslashes are expression text for the patterns; plain ones like this go
// into embed addresses. The two kinds cannot be swapped.
const QString videoBPlayerHost = QStringLiteral("player.vimeo.com");
// The photo site's content-delivery host (any of its subdomains).
const QString photoCDNHost = QStringLiteral(R"((?:[a-z0-9-]+\.)*cdninstagram\.com)");
// The music site.
const QString musicHost = QStringLiteral(R"(spotify\.com)");
const QString musicTrackEmbedHost = QStringLiteral("embed.spotify.com");
const QString musicPlaylistEmbedHost = QStringLiteral("open.spotify.com");

// The space before an address is consumed outside group 1, so the group starts at the address
// itself. A line break counts as a space, so addresses at the start of later lines are found too.
const QString leading = QStringLiteral(R"((?:^|\s))");

QString videoBPattern()
{
    // Group 1 is the address and group 2 its number, which the player templates refer to as $2.
    // Slashes after the number are taken into group 1: a path ending in "/123//" still gives 123.
    return leading + QStringLiteral(R"(((?:https?://)?(?:www\.)?)") + videoBHost + QStringLiteral(R"(/([0-9]+)/*))");
}

QString photoPairPattern()
{
    // Both addresses go into HTML attributes: no quotes or angle brackets.
    const QString address = QStringLiteral("https://") + photoCDNHost + QStringLiteral(R"(/vp/[^\s@'"<>]+)");
    // The text has to consist of two addresses joined by "@@@". The address expression leaves out
    // "@", so the first one cannot run over the separator. Group 1 becomes the video source and
    // group 2 the poster in the video element.
    return QStringLiteral("^(") + address + QStringLiteral(")@@@(") + address + QStringLiteral(")$");
}

QString musicPattern(const QString& kind)
{
    // The kind, "track" or "playlist", is part of the path, so one address cannot satisfy both
    // patterns through the same path. Group 2 is the identifier that the embed addresses take as
    // $2.
    return leading + QStringLiteral(R"(((?:https?://)?(?:open\.)?)") + musicHost + QLatin1Char('/') + kind
        + QStringLiteral(R"(/([A-z0-9]+)/*))");
}

// Embedded players load over https only.
QString playerFrameA()
{
    return QStringLiteral("<iframe src='https://") + videoAEmbedHost
        + QStringLiteral("/embed/$2?rel=0&iv_load_policy=3' frameborder='0' width='100%' height='100%' "
                         "allowfullscreen></iframe>");
}

QString playerFrameB()
{
    return QStringLiteral("<iframe src='https://") + videoBPlayerHost
        + QStringLiteral("/video/$2' width='100%' height='100%' frameborder='0' webkitAllowFullScreen "
                         "mozallowfullscreen allowFullScreen></iframe>");
}

QString musicFrame(const QString& embedAddress)
{
    // The address lands inside a single-quoted attribute, so it must not contain a single quote.
    // Its $2 is passed on untouched.
    return QStringLiteral("<iframe class='spotify' src='") + embedAddress
        + QStringLiteral("' height='80' frameborder='0' allowtransparency='true'></iframe>");
}

struct SiteMatchers {
    QMEmbeddedURLMatcher videoA = scanVideoSiteAAddresses;
    QMEmbeddedURLMatcher videoB = expressionMatcher(videoBPattern());
    QMEmbeddedURLMatcher photoPair = expressionMatcher(photoPairPattern());
    QMEmbeddedURLMatcher musicTrack = expressionMatcher(musicPattern(QStringLiteral("track")));
    QMEmbeddedURLMatcher musicPlaylist = expressionMatcher(musicPattern(QStringLiteral("playlist")));
};

const SiteMatchers& siteMatchers()
{
    // The expressions are compiled on the first call, and buildDefinitions() and knownURLType()
    // share them. They are built from this file's string constants, so the first call has to come
    // after those are initialized.
    static const SiteMatchers matchers;
    return matchers;
}

QList<QMEmbeddedURLFinder::EmbeddedDef> buildDefinitions()
{
    using Def = QMEmbeddedURLFinder::EmbeddedDef;
    const SiteMatchers& sites = siteMatchers();
    const QString videoAEmbed
        = QStringLiteral("https://") + videoAEmbedHost + QStringLiteral("/embed/$2?rel=0&iv_load_policy=3");
    const QString videoBEmbed = QStringLiteral("https://") + videoBPlayerHost + QStringLiteral("/video/$2");
    const QString videoElement = QStringLiteral(
        "<video style='width: 100%; height: 100%;' poster='$2' preload='metadata' playsinline controls> "
        "<source src='$1' type='video/mp4'></video>");
    // The address is joined with + because it contains "%3A": QString::arg() would take "%3" for a
    // place marker.
    const QString trackEmbed
        = QStringLiteral("https://") + musicTrackEmbedHost + QStringLiteral("/?uri=spotify%3Atrack%3A$2");
    const QString playlistEmbed
        = QStringLiteral("https://") + musicPlaylistEmbedHost + QStringLiteral("/embed/playlist/$2?");

    QList<Def> defs;
    // A moment URL ends at whitespace or a parenthesis, so two links on one
    // line are two finds rather than one unreadable one.
    defs.append(Def { scanMomentImageLinks, QMEmbeddedURLTypeMoment, std::nullopt, std::nullopt, std::nullopt, 1, 2 });
    // The identifier may be empty, so an entry link that stops right after "entryId=" is also a
    // match, with an empty $2 as the link text.
    defs.append(
        Def { expressionMatcher(leading + QStringLiteral(R"(((?:quillmark|quillmark2)://view\?entryId=([a-z0-9]*)))")),
            QMEmbeddedURLTypeQuillmarkEntry, QStringLiteral("<p><a href='$1'>$2</a></p>"), std::nullopt, std::nullopt,
            1, 1 });
    // Each outside site gets two definitions that share a matcher and differ only in type: preview
    // first, then the external kind. With the moment and entry definitions that makes twelve, or
    // thirteen with the preference below.
    for (const QString& type : { QMEmbeddedURLTypePreview, QMEmbeddedURLTypeExternalVideo })
        defs.append(Def { sites.videoA, type, playerFrameA(), videoAEmbed, QStringLiteral("YouTube"), 1, 1 });
    for (const QString& type : { QMEmbeddedURLTypePreview, QMEmbeddedURLTypeExternalVideo })
        defs.append(Def { sites.videoB, type, playerFrameB(), videoBEmbed, QStringLiteral("Vimeo"), 1, 1 });
    for (const QString& type : { QMEmbeddedURLTypePreview, QMEmbeddedURLTypeExternalVideo })
        defs.append(Def { sites.photoPair, type, videoElement, std::nullopt, QStringLiteral("Instagram"), 0, 0 });
    for (const QString& type : { QMEmbeddedURLTypePreview, QMEmbeddedURLTypeExternalAudio })
        defs.append(
            Def { sites.musicTrack, type, musicFrame(trackEmbed), trackEmbed, QStringLiteral("Spotify"), 1, 1 });
    for (const QString& type : { QMEmbeddedURLTypePreview, QMEmbeddedURLTypeExternalAudio })
        defs.append(Def { sites.musicPlaylist, type, musicFrame(playlistEmbed), playlistEmbed,
            QStringLiteral("SpotifyPlaylist"), 1, 1 });
    // embeddedDefs() keeps the built list for the life of the process, so this preference is read
    // once and a later change has no effect until a restart. The general definition goes last,
    // behind the specific sites.
    if (QMPrefs::shared().dev_allowAllURLsToBePreviewable())
        defs.append(QMEmbeddedURLFinder::anyWebAddressDef());
    return defs;
}

QMutex& siteNamesMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& siteNameSlot(QMKnownSiteType site)
{
    static QString names[] = { QStringLiteral("YouTube"), QStringLiteral("Vimeo"), QStringLiteral("Instagram"),
        QStringLiteral("Spotify"), QStringLiteral("SpotifyPlaylist") };
    // The enumerator's value is the index, so the names must stand in enumerator order, and a new
    // site needs an entry here. The reference is unguarded: call this with siteNamesMutex() held
    // and do not keep the result.
    return names[static_cast<int>(site)];
}

} // namespace

QString QMKnownSiteName::name(QMKnownSiteType site)
{
    QMutexLocker locker(&siteNamesMutex());
    // The name is copied while the lock is held, so a later setName() does not affect what the
    // caller has.
    return siteNameSlot(site);
}

void QMKnownSiteName::setName(QMKnownSiteType site, const QString& name)
{
    QMutexLocker locker(&siteNamesMutex());
    // Changes what name() gives from now on. The definitions carry their own literal names and are
    // not affected.
    siteNameSlot(site) = name;
}

const QMEmbeddedURLFinder::EmbeddedDef& QMEmbeddedURLFinder::anyWebAddressDef()
{
    // Uses the same expression as webURLDetectionRegex(), wrapped as a matcher with its own
    // compiled pattern.
    static const EmbeddedDef def { expressionMatcher(urlDetectionPattern(QStringLiteral("https?"))),
        QMEmbeddedURLTypePreview, std::nullopt, std::nullopt, std::nullopt, 1, 1 };
    return def;
}

const QList<QMEmbeddedURLFinder::EmbeddedDef>& QMEmbeddedURLFinder::embeddedDefs()
{
    static const QList<EmbeddedDef> defs = buildDefinitions();
    return defs;
}

const icu::RegexPattern& QMEmbeddedURLFinder::urlDetectionRegex()
{
    static const std::shared_ptr<const icu::RegexPattern> pattern
        = compile(urlDetectionPattern(QStringLiteral(R"([a-zA-Z][a-zA-Z0-9+\-.]{1,})")));
    return *pattern;
}

const icu::RegexPattern& QMEmbeddedURLFinder::webURLDetectionRegex()
{
    static const std::shared_ptr<const icu::RegexPattern> pattern
        = compile(urlDetectionPattern(QStringLiteral("https?")));
    return *pattern;
}

std::optional<QMKnownSiteType> QMEmbeddedURLFinder::knownURLType(const QUrl& url)
{
    const SiteMatchers& sites = siteMatchers();
    // The matchers see the fully encoded text, in which a space inside the URL appears as an
    // escape and does not split it.
    const QString text = url.toString(QUrl::FullyEncoded);
    const std::pair<const QMEmbeddedURLMatcher*, QMKnownSiteType> order[] = {
        { &sites.videoA, QMKnownSiteType::youTube },
        { &sites.videoB, QMKnownSiteType::vimeo },
        { &sites.photoPair, QMKnownSiteType::instagram },
        { &sites.musicTrack, QMKnownSiteType::spotify },
        { &sites.musicPlaylist, QMKnownSiteType::spotifyPlaylist },
    };
    // The first site with a match decides, in the order of the table. The table holds pointers
    // into the static matchers, so nothing is copied.
    for (const auto& [matcher, site] : order) {
        if (!(*matcher)(text).isEmpty())
            return site;
    }
    return std::nullopt;
}
