#pragma once
// The value stored under QMTextAttributes::embeddedContent on the U+FFFC of
// an embedded object's placeholder ("\n", U+FFFC, "\n"): an ordered list of
// embedded URLs (one object of any type, or a media group of photos and
// videos), an optional layout style and an identifier.
//
// Contents live in shared pointers and are treated as values: editors copy
// one (typedMutableCopy()), edit the copy and store it again. The grouping
// rule (one URL, or several groupable ones) is not enforced here: breaking
// it is logged at error level and the content fixer repairs it.
//
// Archived form (class "QMTextEmbeddedContent" / "QMMutableTextEmbeddedContent"):
// only the list, as an array of QMEmbeddedURL objects under "_embeddedURLs".
// A decoded content gets a new identifier and no style.
//
// Thread: the thread that owns the editor's text storage (the main thread).

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Styles/QMTextEmbeddedContentStyle.h"

#include "platform/foundation/QMError.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextAttributeObject.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class KeyedUnarchiver;
class ManagedObjectContext;
} // namespace platform

class QMMutableTextEmbeddedContent;

// The type a content's own archive travels under on clipboards and drags
// ("application/x-com.fernwright.quillmark.embedded-content" on the wire).
inline const QString QMTextEmbeddedContentPasteboardType = QStringLiteral("com.fernwright.quillmark.embedded-content");

// A position in a media group: item within section (always 0 here).
struct QMEmbeddedContentIndexPath {
    qsizetype item = 0;
    qsizetype section = 0;
    bool operator==(const QMEmbeddedContentIndexPath&) const = default;
};

class QMCOREENTITIES_EXPORT QMTextEmbeddedContent : public platform::TextAttributeObject,
                                                    public std::enable_shared_from_this<QMTextEmbeddedContent> {
public:
    static constexpr bool supportsSecureCoding() { return true; }
    // "image", "video".
    static const QList<QMEmbeddedURLType>& groupableTypes();
    // The types backed by an attachment record: "image", "audio", "video",
    // "pdfAttachment".
    static const QList<QMEmbeddedURLType>& attachmentBackedTypes();
    // Registers both classes (and QMEmbeddedURL) with the keyed archive, once
    // per process, and returns the allow-list decoding a content needs.
    static QSet<QString> secureCodingClasses();

    // The stored list (no check runs), no style, a new identifier.
    explicit QMTextEmbeddedContent(const QList<QMEmbeddedURLRef>& embeddedURLs);
    QMTextEmbeddedContent(const QList<QMEmbeddedURLRef>& embeddedURLs, const QString& identifier);
    QMTextEmbeddedContent(const QMTextEmbeddedContent&) = delete;
    QMTextEmbeddedContent& operator=(const QMTextEmbeddedContent&) = delete;
    ~QMTextEmbeddedContent() override = default;

    static std::shared_ptr<QMTextEmbeddedContent> create(const QList<QMEmbeddedURLRef>& embeddedURLs);
    static std::shared_ptr<QMTextEmbeddedContent> create(
        const QList<QMEmbeddedURLRef>& embeddedURLs, const QString& identifier);
    // One embedded URL per moment URL, in order; null when any URL is not a
    // moment URL of an attachment type. An empty list gives an empty content.
    static std::shared_ptr<QMTextEmbeddedContent> createWithMomentURLs(const QList<QUrl>& momentURLs);

    const QList<QMEmbeddedURLRef>& embeddedURLs() const { return m_embeddedURLs; }
    // Assigning logs an error unless the list holds one URL or only
    // groupable ones.
    void setEmbeddedURLs(const QList<QMEmbeddedURLRef>& embeddedURLs);
    // Held by reference: set by the layout code, never copied.
    const std::shared_ptr<QMTextEmbeddedContentStyle>& style() const { return m_style; }
    void setStyle(std::shared_ptr<QMTextEmbeddedContentStyle> style) { m_style = std::move(style); }
    // A new mutable style like style(); null without a style.
    std::shared_ptr<QMMutableTextEmbeddedContentStyle> mutableStyle() const;
    const QString& identifier() const { return m_identifier; }
    void setIdentifier(const QString& identifier) { m_identifier = identifier; }

    // The urlType of every embedded URL.
    QSet<QMEmbeddedURLType> types() const;
    // The first embedded URL; null for an empty content.
    QMEmbeddedURLRef embeddedURL() const;
    QList<QUrl> urls() const;
    // Whether the placeholder is marked protected: false for an empty
    // content and when the first URL is a horizontal rule or a URL preview.
    bool needProtection() const;
    // The content in entry markdown: per URL its originalEntryString, else
    // "![](url)" for moments, "---" for a horizontal rule, else the URL
    // text; joined with "\n\n".
    QString embeddableMarkdownText() const;
    // The placeholder text of this content (see QMEditorContentBuilder).
    platform::AttributedString embeddableAttributedText() const;

    // Same list and identifier, no style.
    std::shared_ptr<QMMutableTextEmbeddedContent> typedMutableCopy() const;
    // Equal embedded-URL lists (style and identifier ignored); false for null.
    bool momentsAreEqual(const QMTextEmbeddedContent* other) const;
    // True for an empty list or when every type is groupable.
    bool containsOnlyGroupableTypes() const;
    qsizetype countOfEmbeddedURLsOfType(const QMEmbeddedURLType& type) const;
    QList<QMEmbeddedURLRef> momentURLsOfType(const QMEmbeddedURLType& type) const;
    // The URLs after the first one whose identifier is `url`'s; empty when
    // none matches.
    QList<QMEmbeddedURLRef> urlsAfterExistingURL(const QMEmbeddedURL& url) const;
    // Lookups by embedded-URL identifier (moment ID for moments, else the
    // URL text); the first match wins.
    std::optional<qsizetype> indexOfEmbeddedURL(const QString& identifier) const;
    static QMEmbeddedContentIndexPath indexPath(qsizetype index) { return { index, 0 }; }
    std::optional<QMEmbeddedContentIndexPath> indexPathOfEmbeddedURL(const QString& identifier) const;
    QMEmbeddedURLRef embeddedURL(const QString& identifier) const;
    // The URL at the item (section ignored); null outside the list.
    QMEmbeddedURLRef embeddedURL(const QMEmbeddedContentIndexPath& indexPath) const;
    bool containsEmbeddedURL(const QString& identifier) const;
    // Whether `url` may join this content's group.
    bool canInsert(const QMEmbeddedURL& url) const;

    // Drops the attachment-backed URLs whose attachment is not in `context`;
    // changes this instance (immutable or not) so a value already stored in
    // text is repaired. Call on the context's queue.
    void removeInvalidAttachments(platform::ManagedObjectContext& context);

    // ---- Pasteboard data ----
    // Written: the file of the first embedded URL as plain text (its URL
    // string), then the content's keyed archive under
    // QMTextEmbeddedContentPasteboardType. Read: the archive.
    static QStringList readableTypeIdentifiersForItemProvider();
    static QStringList writableTypeIdentifiersForItemProvider();
    // A new content (no style, a new identifier) from an archive made by
    // loadData(); the type identifier is not examined. Only the content
    // classes and QMEmbeddedURL are decoded, from at most 1 MiB, 10,000
    // objects and 32 levels of nesting.
    static QMResult<std::shared_ptr<QMTextEmbeddedContent>> objectWithItemProviderData(
        const QByteArray& data, const QString& typeIdentifier);
    using LoadDataHandler
        = std::function<void(const std::optional<QByteArray>& data, const std::optional<QMError>& error)>;
    // QMTextEmbeddedContentPasteboardType: calls `handler` once with the
    // archive or the archiver's error. Plain text: calls it once with the
    // UTF-8 file URL of the first URL's attachment (its data file when it
    // holds its data, else its thumbnail's), or with nothing and no error
    // when there is no attachment, file or shared store. Both before
    // returning; any other type never calls it.
    void loadData(const QString& typeIdentifier, const LoadDataHandler& handler) const;

    // Same list (pairwise isEqual), equal styles (both absent or equal) and
    // equal identifiers, for a content of either class.
    bool isEqual(const platform::TextAttributeObject& other) const override;
    size_t hash() const override;
    // "<QMTextEmbeddedContent 0x… embeddedURL:<first URL> count:<n> ident:<identifier>>".
    QString description() const;

    QString className() const override { return QStringLiteral("QMTextEmbeddedContent"); }
    void encode(platform::KeyedArchiver& archiver) const override;

protected:
    // The plain-text form; looks the attachment up on the shared store's
    // main context (QMEmbeddedAttachmentLookups.cpp).
    void loadFileURLData(const LoadDataHandler& handler) const;
    // Logs when the list is neither one URL nor a group of groupable ones.
    void warnIfNonGroupableURLs() const;
    template <typename T> static std::shared_ptr<platform::Codable> decodeAs(platform::KeyedUnarchiver& unarchiver);

    QList<QMEmbeddedURLRef> m_embeddedURLs;
    std::shared_ptr<QMTextEmbeddedContentStyle> m_style;
    QString m_identifier;
};

class QMCOREENTITIES_EXPORT QMMutableTextEmbeddedContent : public QMTextEmbeddedContent {
public:
    using QMTextEmbeddedContent::QMTextEmbeddedContent;

    static std::shared_ptr<QMMutableTextEmbeddedContent> create(const QList<QMEmbeddedURLRef>& embeddedURLs);
    static std::shared_ptr<QMMutableTextEmbeddedContent> create(
        const QList<QMEmbeddedURLRef>& embeddedURLs, const QString& identifier);
    static std::shared_ptr<QMMutableTextEmbeddedContent> createWithMomentURLs(const QList<QUrl>& momentURLs);

    // Removes every element sharing the identifier of each given URL.
    void removeEmbeddedURLs(const QList<QMEmbeddedURLRef>& urls);
    void addEmbeddedURLs(const QList<QMEmbeddedURLRef>& urls);
    // Before `index`; an index past the end appends, a negative one inserts
    // at the front.
    void insertEmbeddedURLs(const QList<QMEmbeddedURLRef>& urls, qsizetype index);
    // Removes the URLs, then inserts them at `index` (clamped to the new count).
    void moveEmbeddedURLs(const QList<QMEmbeddedURLRef>& urls, qsizetype index);
    // After `url` (front when null, end when not found).
    void insertEmbeddedURLs(const QList<QMEmbeddedURLRef>& urls, const QMEmbeddedURLRef& afterURL);
    // Puts `newURL` in place of the element with `oldURL`'s identifier;
    // nothing when there is none.
    void replace(const QMEmbeddedURL& oldURL, const QMEmbeddedURLRef& newURL);

    QString className() const override { return QStringLiteral("QMMutableTextEmbeddedContent"); }
};
