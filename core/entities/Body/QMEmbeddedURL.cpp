// Embedded URL values: construction from URLs and moment URLs, the horizontal-rule line, equality
// of attributes, and keyed archiving.
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"

#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURLAttributeFinder.h"

#include "platform/foundation/Archives/KeyedArchive.h"

#include <QHash>

namespace {

// Archives hold these key strings as written, and encode() and decode() both use them. Renaming
// one makes decode() lose that field in existing archives; for the URL or the type the whole value
// is lost, since decode() gives null without them.
const QString urlKey = QStringLiteral("_url");
const QString urlTypeKey = QStringLiteral("_urlType");
const QString contentURLKey = QStringLiteral("_contentURL");
const QString embeddableHtmlKey = QStringLiteral("_embeddableHtml");
const QString originalEntryStringKey = QStringLiteral("_originalEntryString");
const QString attributesKey = QStringLiteral("_attributes");

// Absent and empty attribute sets count as the same; otherwise deep equality.
bool attributesAreEqual(const std::optional<QVariantMap>& a, const std::optional<QVariantMap>& b)
{
    const bool aEmpty = !a || a->isEmpty();
    const bool bEmpty = !b || b->isEmpty();
    // Past this test both sets are present and hold something, so the dereferences below are
    // valid. Absent against empty gives true; empty against a set with one entry gives false.
    if (aEmpty || bEmpty)
        return aEmpty && bEmpty;
    return *a == *b;
}

// A missing key and a value of another type both come back as absent. encode() writes an invalid
// QVariant for an absent string, so absence survives the round trip.
std::optional<QString> optionalString(platform::KeyedUnarchiver& unarchiver, const QString& key)
{
    const QVariant value = unarchiver.decodeValue(key);
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

// The platform's text of a list: "(\n    a,\n    b\n)", "()" when empty.
QString listDescription(const QStringList& items)
{
    // An empty list comes out as an opening parenthesis, a line break and a closing one. Without
    // this case the join below would leave an indented blank line between them.
    if (items.isEmpty())
        return QStringLiteral("(\n)");
    return QStringLiteral("(\n    ") + items.join(QStringLiteral(",\n    ")) + QStringLiteral("\n)");
}

} // namespace

bool QMEmbeddedURLTypeIsMoment(const QMEmbeddedURLType& type)
{
    return type == QMEmbeddedURLTypeMoment || QMEmbeddedURLTypeIsAttachment(type);
}

bool QMEmbeddedURLTypeIsAttachment(const QMEmbeddedURLType& type)
{
    return type == QMEmbeddedURLTypeImage || type == QMEmbeddedURLTypeAudio || type == QMEmbeddedURLTypeVideo
        || type == QMEmbeddedURLTypePDFAttachment;
}

// Maps the numbers 0 to 3 to the four attachment types. Any other number, such as 4 or -1, gives a
// null string, so callers have to test the result before using it as a type.
QMEmbeddedURLType QMEmbeddedURLTypeFromAttachmentType(int attachmentType)
{
    switch (attachmentType) {
    case 0:
        return QMEmbeddedURLTypeImage;
    case 1:
        return QMEmbeddedURLTypeVideo;
    case 2:
        return QMEmbeddedURLTypeAudio;
    case 3:
        return QMEmbeddedURLTypePDFAttachment;
    default:
        return QString();
    }
}

QMEmbeddedURL::QMEmbeddedURL(CreationKey, const QUrl& url, const QMEmbeddedURLType& urlType,
    const std::optional<QString>& embeddableHtml, const std::optional<QUrl>& contentURL,
    const std::optional<QString>& originalEntryString, const std::optional<QVariantMap>& attributes)
    : m_url(url)
    , m_urlType(urlType)
    , m_embeddableHtml(embeddableHtml)
    , m_contentURL(contentURL)
    , m_attributes(attributes)
    , m_originalEntryString(originalEntryString)
{
}

// Builds the value inside a shared_ptr, which attrFinder() and copyWithAttributes() rely on:
// shared_from_this() throws on an object that no shared_ptr owns. The arguments are stored as
// given, without checks.
QMEmbeddedURLRef QMEmbeddedURL::create(const QUrl& url, const QMEmbeddedURLType& urlType,
    const std::optional<QString>& embeddableHtml, const std::optional<QUrl>& contentURL,
    const std::optional<QString>& originalEntryString, const std::optional<QVariantMap>& attributes)
{
    return std::make_shared<QMEmbeddedURL>(
        CreationKey {}, url, urlType, embeddableHtml, contentURL, originalEntryString, attributes);
}

QMEmbeddedURLRef QMEmbeddedURL::createWithMomentURL(const QUrl& momentURL, const std::optional<QVariantMap>& attributes)
{
    // The type is read from the URL itself. A plain moment type is turned down here although
    // QMEmbeddedURLTypeIsMoment() accepts it, so callers must expect null.
    const QString type = momentType(momentURL);
    if (!QMEmbeddedURLTypeIsAttachment(type))
        return nullptr;
    return create(momentURL, type, std::nullopt, std::nullopt, std::nullopt, attributes);
}

QMEmbeddedURLRef QMEmbeddedURL::embeddedURLForHorizonalRuleLine(const std::optional<QVariantMap>& attributes)
{
    // Every rule is created with the same URL text, so two new rules differ under isEqual() by
    // their attributes alone.
    return create(QUrl(horizontalRuleURLText()), QMEmbeddedURLTypeHorizontalRuleLine, std::nullopt, std::nullopt,
        std::nullopt, attributes);
}

QSet<QString> QMEmbeddedURL::secureCodingClasses()
{
    static std::once_flag once;
    // Registration happens once per process, even when several threads ask at the same time. Both
    // classes are registered and returned because an archived value contains its URLs as
    // QMArchivedURL objects.
    std::call_once(once, [] {
        QMArchivedURL::registerForArchiving();
        platform::KeyedArchive::registerClass(archiveClassName, &QMEmbeddedURL::decode);
    });
    return { archiveClassName, QMArchivedURL::archiveClassName };
}

std::shared_ptr<platform::Codable> QMEmbeddedURL::decode(platform::KeyedUnarchiver& unarchiver)
{
    const std::shared_ptr<QMArchivedURL> url = unarchiver.decodeObjectOfClass<QMArchivedURL>(urlKey);
    const std::optional<QString> type = optionalString(unarchiver, urlTypeKey);
    // The URL and the type are required, and an error already raised on the unarchiver also ends
    // in null. The remaining fields are optional: one that is missing or of the wrong kind is left
    // absent and the value is still made.
    if (!url || !type || unarchiver.error())
        return nullptr;
    std::optional<QUrl> contentURL;
    if (const auto content = std::dynamic_pointer_cast<QMArchivedURL>(unarchiver.decodeObject(contentURLKey)))
        contentURL = content->url();
    std::optional<QVariantMap> attributes;
    if (const QVariant value = unarchiver.decodeValue(attributesKey); value.typeId() == QMetaType::QVariantMap)
        attributes = value.toMap();
    return create(url->url(), *type, optionalString(unarchiver, embeddableHtmlKey), contentURL,
        optionalString(unarchiver, originalEntryStringKey), attributes);
}

void QMEmbeddedURL::encode(platform::KeyedArchiver& archiver) const
{
    // The archiver identifies objects by address, so the URL objects must
    // outlive the whole archive: they are kept with this value.
    std::shared_ptr<const QMArchivedURL> url;
    std::shared_ptr<const QMArchivedURL> contentURL;
    {
        // The lock covers only the making and fetching of the URL objects. The local shared
        // pointers keep them alive for the rest of this call, even if another thread replaces the
        // member in the meantime.
        std::lock_guard lock(m_mutex);
        // setUrl() may have changed the URL since the last encode, so the kept object is compared
        // and replaced when it differs. The content URL is not reassigned in this file, so its
        // object is made once.
        if (!m_archivedURL || m_archivedURL->url() != m_url)
            m_archivedURL = std::make_shared<const QMArchivedURL>(m_url);
        if (m_contentURL && !m_archivedContentURL)
            m_archivedContentURL = std::make_shared<const QMArchivedURL>(*m_contentURL);
        url = m_archivedURL;
        contentURL = m_archivedContentURL;
    }
    archiver.encodeObject(urlKey, url.get());
    archiver.encode(urlTypeKey, m_urlType);
    archiver.encodeObject(contentURLKey, contentURL.get());
    // Absent strings and attributes are written as invalid values, which decode() tells from real
    // ones by their type id.
    archiver.encode(embeddableHtmlKey, m_embeddableHtml ? QVariant(*m_embeddableHtml) : QVariant());
    archiver.encode(originalEntryStringKey, m_originalEntryString ? QVariant(*m_originalEntryString) : QVariant());
    archiver.encode(attributesKey, m_attributes ? QVariant(*m_attributes) : QVariant());
}

QUrl QMEmbeddedURL::url() const
{
    std::lock_guard lock(m_mutex);
    return m_url;
}

void QMEmbeddedURL::setUrl(const QUrl& url)
{
    std::lock_guard lock(m_mutex);
    m_url = url;
}

bool QMEmbeddedURL::urlTypeIsMoment() const
{
    std::lock_guard lock(m_mutex);
    // The answer is worked out from the type on first use and kept. A value stored earlier by
    // setUrlTypeIsMoment() is found here and wins over the type.
    if (!m_urlTypeIsMoment)
        m_urlTypeIsMoment = QMEmbeddedURLTypeIsMoment(m_urlType);
    return *m_urlTypeIsMoment;
}

// Overrides the answer without touching m_urlType. This also changes which form identifier() and
// embeddableMarkdownString() give, and through identifier() the result of isEqual().
void QMEmbeddedURL::setUrlTypeIsMoment(bool isMoment)
{
    std::lock_guard lock(m_mutex);
    m_urlTypeIsMoment = isMoment;
}

QString QMEmbeddedURL::embeddableMarkdownString() const
{
    // The order decides: original entry text wins over everything, then the moment form, then the
    // rule line, then the bare URL. A rule with original text gives that text, not "---".
    if (m_originalEntryString)
        return *m_originalEntryString;
    if (urlTypeIsMoment())
        return embeddableEntryString(url());
    if (m_urlType == QMEmbeddedURLTypeHorizontalRuleLine)
        return QStringLiteral("---");
    return momentURLString(url());
}

QString QMEmbeddedURL::identifier() const
{
    return urlTypeIsMoment() ? momentID(url()) : momentURLString(url());
}

std::shared_ptr<QMEmbeddedURLAttributeFinder> QMEmbeddedURL::attrFinder()
{
    std::lock_guard lock(m_mutex);
    // Made on first request and then shared by later callers. After setAttrFinder() with null the
    // next call makes a new one.
    if (!m_attrFinder)
        m_attrFinder = std::make_shared<QMEmbeddedURLAttributeFinder>(shared_from_this());
    return m_attrFinder;
}

void QMEmbeddedURL::setAttrFinder(const std::shared_ptr<QMEmbeddedURLAttributeFinder>& finder)
{
    std::lock_guard lock(m_mutex);
    m_attrFinder = finder;
}

QMEmbeddedURLRef QMEmbeddedURL::copyToNewMomentURL(const QUrl& url) const
{
    // The copy goes through create(), so an override from setUrlTypeIsMoment(), the attribute
    // finder and the cached values stay behind with this object.
    return create(url, m_urlType, m_embeddableHtml, m_contentURL, m_originalEntryString, m_attributes);
}

QMEmbeddedURLRef QMEmbeddedURL::copyWithAttributes(const std::optional<QVariantMap>& attributes)
{
    // With no attributes on either side nothing would change, so the same object is returned. An
    // empty map counts as present here, unlike in attributesAreEqual(), and leads to a new object.
    if (!attributes && !m_attributes)
        return shared_from_this();
    return create(url(), m_urlType, m_embeddableHtml, m_contentURL, m_originalEntryString, attributes);
}

bool QMEmbeddedURL::isEqual(const QMEmbeddedURL* other) const
{
    if (!other)
        return false;
    if (other == this)
        return true;
    // URLs are compared by their moment text. Each accessor locks its own object and releases it
    // before the next call, so two threads comparing the same pair in opposite order cannot block
    // each other.
    return momentURLString(url()) == momentURLString(other->url()) && m_urlType == other->m_urlType
        && identifier() == other->identifier() && m_embeddableHtml == other->m_embeddableHtml
        && m_contentURL == other->m_contentURL && attributesAreEqual(m_attributes, other->m_attributes)
        && m_originalEntryString == other->m_originalEntryString;
}

std::size_t QMEmbeddedURL::hash() const
{
    // url() takes m_mutex itself, so the text has to be fetched before the lock below is taken.
    const QString text = momentURLString(url());
    std::lock_guard lock(m_mutex);
    if (!m_cachedHash)
        m_cachedHash = std::size_t(qHash(text)) ^ std::size_t(qHash(m_urlType));
    return *m_cachedHash;
}

QString QMEmbeddedURL::description() const
{
    // Lists the attribute names but not their values. QVariantMap keeps its keys sorted, so the
    // order is stable.
    const QString keys = m_attributes ? listDescription(m_attributes->keys()) : QStringLiteral("nil");
    return QStringLiteral("<QMEmbeddedURL url:") + momentURLString(url()) + QStringLiteral(" attribute-keys:") + keys
        + QLatin1Char('>');
}

const QString& QMEmbeddedURL::horizontalRuleURLText()
{
    // The spelling is part of the URL that rules are created and archived with; changing it would
    // make new rules unequal to archived ones.
    static const QString text = QStringLiteral("horizonal-rule-line");
    return text;
}
