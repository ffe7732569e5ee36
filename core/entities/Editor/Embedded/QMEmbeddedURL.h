#pragma once
// QMEmbeddedURL describes one embedded object of entry text: an attachment
// named by its moment URL, an outside video or music page, a link to another
// entry, a rendered code block, a horizontal rule or a link preview.
//
// Values live in shared pointers (QMEmbeddedURLRef) and have identity:
// copyWithAttributes() may hand back the receiver itself. Apart from the URL,
// the cached moment flag and the attribute finder, a value never changes.
// Equality and hash follow isEqual()/hash(); QMEmbeddedURLRefHash and
// QMEmbeddedURLRefEqual put refs into hashed containers by value.
//
// Archived form (class "QMEmbeddedURL"): "_url" (an "NSURL" object,
// required), "_urlType" (string, required), "_contentURL" (NSURL object or
// nothing), "_embeddableHtml", "_originalEntryString" (strings or nothing),
// "_attributes" (a dictionary of plain values or nothing).

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Embedded/QMArchivedURL.h"

#include "platform/foundation/Archives/Codable.h"

#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {
class KeyedUnarchiver;
class ManagedObject;
class ManagedObjectContext;
} // namespace platform

class QMEmbeddedURLAttributeFinder;

// The kind of an embedded object; an open set of strings.
using QMEmbeddedURLType = QString;

inline const QMEmbeddedURLType QMEmbeddedURLTypeImage = QStringLiteral("image");
inline const QMEmbeddedURLType QMEmbeddedURLTypeAudio = QStringLiteral("audio");
inline const QMEmbeddedURLType QMEmbeddedURLTypeVideo = QStringLiteral("video");
inline const QMEmbeddedURLType QMEmbeddedURLTypePDFAttachment = QStringLiteral("pdfAttachment");
inline const QMEmbeddedURLType QMEmbeddedURLTypeExternalVideo = QStringLiteral("external-video");
inline const QMEmbeddedURLType QMEmbeddedURLTypeExternalAudio = QStringLiteral("external-audio");
inline const QMEmbeddedURLType QMEmbeddedURLTypeQuillmarkEntry = QStringLiteral("quillmark-entry");
inline const QMEmbeddedURLType QMEmbeddedURLTypeRenderableCodeBlock = QStringLiteral("renderable-code-block");
inline const QMEmbeddedURLType QMEmbeddedURLTypeHorizontalRuleLine = QStringLiteral("horizontal-rule-line");
inline const QMEmbeddedURLType QMEmbeddedURLTypePreview = QStringLiteral("url-preview");
// The find type of a moment image link whose kind is not yet known.
inline const QMEmbeddedURLType QMEmbeddedURLTypeMoment = QStringLiteral("moment");

// "moment", "image", "audio", "video", "pdfAttachment".
QMCOREENTITIES_EXPORT bool QMEmbeddedURLTypeIsMoment(const QMEmbeddedURLType& type);
// "image", "audio", "video", "pdfAttachment".
QMCOREENTITIES_EXPORT bool QMEmbeddedURLTypeIsAttachment(const QMEmbeddedURLType& type);
// The type of an attachment kind (image 0, video 1, audio 2, PDF 3); "" for
// any other value.
QMCOREENTITIES_EXPORT QMEmbeddedURLType QMEmbeddedURLTypeFromAttachmentType(int attachmentType);

class QMEmbeddedURL;
using QMEmbeddedURLRef = std::shared_ptr<QMEmbeddedURL>;

class QMCOREENTITIES_EXPORT QMEmbeddedURL : public platform::Codable,
                                            public std::enable_shared_from_this<QMEmbeddedURL> {
public:
    static inline const QString archiveClassName = QStringLiteral("QMEmbeddedURL");

    // The designated constructor: stores the six values.
    static QMEmbeddedURLRef create(const QUrl& url, const QMEmbeddedURLType& urlType,
        const std::optional<QString>& embeddableHtml = std::nullopt,
        const std::optional<QUrl>& contentURL = std::nullopt,
        const std::optional<QString>& originalEntryString = std::nullopt,
        const std::optional<QVariantMap>& attributes = std::nullopt);
    // An attachment object for a moment URL: null unless momentType() of the
    // URL is "image", "audio", "video" or "pdfAttachment".
    static QMEmbeddedURLRef createWithMomentURL(
        const QUrl& momentURL, const std::optional<QVariantMap>& attributes = std::nullopt);
    // A horizontal rule: URL "horizonal-rule-line" (relative), type
    // "horizontal-rule-line".
    static QMEmbeddedURLRef embeddedURLForHorizonalRuleLine(
        const std::optional<QVariantMap>& attributes = std::nullopt);
    // The URL text of a horizontal rule (spelt as stored).
    static const QString& horizontalRuleURLText();

    // Registers the class (and "NSURL") with the keyed archive, once per
    // process, and returns the allow-list decoding a value needs.
    static QSet<QString> secureCodingClasses();
    static constexpr bool supportsSecureCoding() { return true; }
    // The decoder: null when "_url" or "_urlType" is missing or not of its
    // type.
    static std::shared_ptr<platform::Codable> decode(platform::KeyedUnarchiver& unarchiver);

    QUrl url() const;
    void setUrl(const QUrl& url);
    const QMEmbeddedURLType& urlType() const { return m_urlType; }
    // Whether the type is one of the five moment types; computed on first
    // read and kept until overwritten.
    bool urlTypeIsMoment() const;
    void setUrlTypeIsMoment(bool isMoment);
    const std::optional<QString>& embeddableHtml() const { return m_embeddableHtml; }
    const std::optional<QUrl>& contentURL() const { return m_contentURL; }
    const std::optional<QVariantMap>& attributes() const { return m_attributes; }
    const std::optional<QString>& originalEntryString() const { return m_originalEntryString; }

    // The markdown for the object: originalEntryString when known, else the
    // image form for moments, "---" for a horizontal rule, else the URL text.
    QString embeddableMarkdownString() const;
    // The attachment identifier for moments, else the URL text.
    QString identifier() const;

    // The link-preview reader, made on first use and bound to this value.
    std::shared_ptr<QMEmbeddedURLAttributeFinder> attrFinder();
    void setAttrFinder(const std::shared_ptr<QMEmbeddedURLAttributeFinder>& finder);

    QString className() const override { return archiveClassName; }
    void encode(platform::KeyedArchiver& archiver) const override;

    // A new value with `url` and every other stored field of this one.
    QMEmbeddedURLRef copyToNewMomentURL(const QUrl& url) const;
    // The attachment this object names in `context` (null context, non-moment
    // types and no match give null). Call on the context's queue.
    platform::ManagedObject* momentObject(platform::ManagedObjectContext* context) const;
    platform::ManagedObject* attachment(platform::ManagedObjectContext* context) const { return momentObject(context); }
    // The receiver when both attribute sets are absent, else a new value with
    // the given attributes.
    QMEmbeddedURLRef copyWithAttributes(const std::optional<QVariantMap>& attributes);

    // Same URL text, type, identifier, HTML, content URL, attributes (absent
    // and empty count as equal) and originalEntryString. False for null.
    bool isEqual(const QMEmbeddedURL* other) const;
    // Hash of the URL text combined with the type; computed once and kept.
    std::size_t hash() const;
    // "<QMEmbeddedURL url:<text> attribute-keys:<keys or nil>>".
    QString description() const;

private:
    struct CreationKey { };

public:
    QMEmbeddedURL(CreationKey, const QUrl& url, const QMEmbeddedURLType& urlType,
        const std::optional<QString>& embeddableHtml, const std::optional<QUrl>& contentURL,
        const std::optional<QString>& originalEntryString, const std::optional<QVariantMap>& attributes);
    QMEmbeddedURL(const QMEmbeddedURL&) = delete;
    QMEmbeddedURL& operator=(const QMEmbeddedURL&) = delete;

private:
    mutable std::mutex m_mutex; // guards the mutable state below
    QUrl m_url;
    const QMEmbeddedURLType m_urlType;
    mutable std::optional<bool> m_urlTypeIsMoment;
    const std::optional<QString> m_embeddableHtml;
    const std::optional<QUrl> m_contentURL;
    const std::optional<QVariantMap> m_attributes;
    std::shared_ptr<QMEmbeddedURLAttributeFinder> m_attrFinder;
    const std::optional<QString> m_originalEntryString;
    mutable std::optional<std::size_t> m_cachedHash;
    // The archive's URL objects, kept so each has one address per value.
    mutable std::shared_ptr<const QMArchivedURL> m_archivedURL;
    mutable std::shared_ptr<const QMArchivedURL> m_archivedContentURL;
};

// Value hashing and equality for refs in hashed containers (null equals null).
struct QMEmbeddedURLRefHash {
    std::size_t operator()(const QMEmbeddedURLRef& value) const { return value ? value->hash() : 0; }
};
struct QMEmbeddedURLRefEqual {
    bool operator()(const QMEmbeddedURLRef& a, const QMEmbeddedURLRef& b) const
    {
        return a && b ? a->isEqual(b.get()) : a == b;
    }
};
