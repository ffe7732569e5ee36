// The embedded content value of a placeholder: its URL list, groupable types, layout style and
// identifier.
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/foundation/Types/QMUUID.h"

#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/entities/Editor/Content/QMEditorContentBuilder.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMHasher.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"

#include "platform/foundation/Archives/KeyedArchive.h"

#include <QUuid>

#include <mutex>

namespace {

// Holds an ordered list of embedded URL objects behind one identifier and an optional layout
// style, and turns that list into markdown, attributed text or a keyed archive. The list is the
// shared state: lookups go through an identifier search, and the mutable subclass edits the same
// list and then runs the grouping check, which logs but never refuses a change. Callers that want
// to avoid a bad mix ask canInsert first. Pasted data travels the other way, from archive through
// decodeAs to a fresh content object.
const QString kEmbeddedURLsKey = QStringLiteral("_embeddedURLs");

// Pasted data comes from anywhere: a content is a handful of URLs, so its
// archive is small and shallow.
const platform::KeyedArchiveLimits kEmbeddedContentPasteboardLimits { 1024 * 1024, 10'000, 32 };

// Tells whether a URL of this type may share a content with others. Both the grouping check and
// canInsert rest on this one test.
bool isGroupable(const QMEmbeddedURLType& type)
{
    return QMTextEmbeddedContent::groupableTypes().contains(type);
}

// Compares position by position, so the same URLs in another order are not equal. Two entries
// match when they are the same object, which covers two nulls, or when the left one is non-null
// and its isEqual accepts the right one.
bool listsEqual(const QList<QMEmbeddedURLRef>& a, const QList<QMEmbeddedURLRef>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i) != b.at(i) && !(a.at(i) && a.at(i)->isEqual(b.at(i).get())))
            return false;
    }
    return true;
}

// All or nothing: one URL that gives no embedded URL discards the whole list, so callers never get
// a shortened group. An empty input is not a failure and gives an empty list.
std::optional<QList<QMEmbeddedURLRef>> embeddedURLsForMomentURLs(const QList<QUrl>& momentURLs)
{
    QList<QMEmbeddedURLRef> embeddedURLs;
    embeddedURLs.reserve(momentURLs.size());
    for (const QUrl& url : momentURLs) {
        QMEmbeddedURLRef embeddedURL = QMEmbeddedURL::createWithMomentURL(url);
        if (!embeddedURL)
            return std::nullopt;
        embeddedURLs.append(embeddedURL);
    }
    return embeddedURLs;
}

} // namespace

// The types that may stand together in one content. The static list is built on the first call and
// lives until the program ends, so the returned reference stays valid.
const QList<QMEmbeddedURLType>& QMTextEmbeddedContent::groupableTypes()
{
    static const QList<QMEmbeddedURLType> types { QMEmbeddedURLTypeImage, QMEmbeddedURLTypeVideo };
    return types;
}

// Wider than the groupable types: audio and PDF attachments are backed by attachments too, yet
// each must stand alone in its content.
const QList<QMEmbeddedURLType>& QMTextEmbeddedContent::attachmentBackedTypes()
{
    static const QList<QMEmbeddedURLType> types { QMEmbeddedURLTypeImage, QMEmbeddedURLTypeAudio,
        QMEmbeddedURLTypeVideo, QMEmbeddedURLTypePDFAttachment };
    return types;
}

// Without a given identifier each content gets a new UUID, so two contents built from the same
// URLs still differ under isEqual.
QMTextEmbeddedContent::QMTextEmbeddedContent(const QList<QMEmbeddedURLRef>& embeddedURLs)
    : QMTextEmbeddedContent(embeddedURLs, QMHyphenatedUUIDString())
{
}

QMTextEmbeddedContent::QMTextEmbeddedContent(const QList<QMEmbeddedURLRef>& embeddedURLs, const QString& identifier)
    : m_embeddedURLs(embeddedURLs)
    , m_identifier(identifier)
{
}

std::shared_ptr<QMTextEmbeddedContent> QMTextEmbeddedContent::create(const QList<QMEmbeddedURLRef>& embeddedURLs)
{
    return std::make_shared<QMTextEmbeddedContent>(embeddedURLs);
}

std::shared_ptr<QMTextEmbeddedContent> QMTextEmbeddedContent::create(
    const QList<QMEmbeddedURLRef>& embeddedURLs, const QString& identifier)
{
    return std::make_shared<QMTextEmbeddedContent>(embeddedURLs, identifier);
}

// Returns null when any of the URLs can't be turned into an embedded URL; an empty list gives a
// content without URLs.
std::shared_ptr<QMTextEmbeddedContent> QMTextEmbeddedContent::createWithMomentURLs(const QList<QUrl>& momentURLs)
{
    const std::optional<QList<QMEmbeddedURLRef>> embeddedURLs = embeddedURLsForMomentURLs(momentURLs);
    return embeddedURLs ? create(*embeddedURLs) : nullptr;
}

// Replaces the list even when the mix is not allowed; the check afterwards only logs.
void QMTextEmbeddedContent::setEmbeddedURLs(const QList<QMEmbeddedURLRef>& embeddedURLs)
{
    m_embeddedURLs = embeddedURLs;
    warnIfNonGroupableURLs();
}

void QMTextEmbeddedContent::warnIfNonGroupableURLs() const
{
    // A single URL may be of any type, because grouping rules matter only from two on. One audio
    // passes here, while an image with an audio goes on to the log.
    if (m_embeddedURLs.size() == 1)
        return;
    if (m_embeddedURLs.size() > 1 && containsOnlyGroupableTypes())
        return;
    QMLogError("A non groupable type ended up in the embedded URL array of an embedded content. The attribute fixer "
               "will handle this but this is usually a programmer error. It IS possible that this is from the "
               "deserializer, in which case it's somewhat normal.");
}

std::shared_ptr<QMMutableTextEmbeddedContentStyle> QMTextEmbeddedContent::mutableStyle() const
{
    return m_style ? m_style->typedMutableCopy() : nullptr;
}

// Being a set, two images and a video give two entries. Use countOfEmbeddedURLsOfType where the
// number matters.
QSet<QMEmbeddedURLType> QMTextEmbeddedContent::types() const
{
    QSet<QMEmbeddedURLType> result;
    for (const QMEmbeddedURLRef& url : m_embeddedURLs)
        result.insert(url->urlType());
    return result;
}

// The first URL stands for the whole content; null when the list is empty.
QMEmbeddedURLRef QMTextEmbeddedContent::embeddedURL() const
{
    return m_embeddedURLs.isEmpty() ? nullptr : m_embeddedURLs.first();
}

QList<QUrl> QMTextEmbeddedContent::urls() const
{
    QList<QUrl> result;
    result.reserve(m_embeddedURLs.size());
    for (const QMEmbeddedURLRef& url : m_embeddedURLs)
        result.append(url->url());
    return result;
}

// Decided by the first URL alone. That is enough for a well-formed content, since rule lines and
// previews are not groupable and so stand alone.
bool QMTextEmbeddedContent::needProtection() const
{
    if (m_embeddedURLs.isEmpty())
        return false;
    const QMEmbeddedURLType& type = m_embeddedURLs.first()->urlType();
    return type != QMEmbeddedURLTypeHorizontalRuleLine && type != QMEmbeddedURLTypePreview;
}

QString QMTextEmbeddedContent::embeddableMarkdownText() const
{
    QStringList pieces;
    pieces.reserve(m_embeddedURLs.size());
    for (const QMEmbeddedURLRef& url : m_embeddedURLs) {
        // The text the URL was read from wins over rebuilt markdown, so writing an entry back
        // keeps its original spelling. The branches below apply only when no such text is known.
        if (url->originalEntryString())
            pieces.append(*url->originalEntryString());
        else if (url->urlTypeIsMoment())
            pieces.append(QStringLiteral("![](") + momentURLString(url->url()) + QLatin1Char(')'));
        else if (url->urlType() == QMEmbeddedURLTypeHorizontalRuleLine)
            pieces.append(QStringLiteral("---"));
        else
            pieces.append(momentURLString(url->url()));
    }
    return pieces.join(QStringLiteral("\n\n"));
}

platform::AttributedString QMTextEmbeddedContent::embeddableAttributedText() const
{
    // The lock gives null when no shared pointer owns this object, for example when it lives on
    // the stack.
    std::shared_ptr<const QMTextEmbeddedContent> self = weak_from_this().lock();
    if (!self) {
        // A content outside a shared pointer is stored as a copy of itself.
        auto copy = create(m_embeddedURLs, m_identifier);
        // With the same URLs, identifier and style, the copy compares equal to this object under
        // isEqual.
        copy->m_style = m_style;
        self = copy;
    }
    return QMEditorContentBuilder::attributedTextForInsertingEmbeddedContent(self);
}

// The copy has its own list but holds the same URL objects and keeps the identifier. Adding or
// removing URLs in the copy leaves this content's list alone.
std::shared_ptr<QMMutableTextEmbeddedContent> QMTextEmbeddedContent::typedMutableCopy() const
{
    return QMMutableTextEmbeddedContent::create(m_embeddedURLs, m_identifier);
}

// Looser than isEqual: identifier and style are left out, so two separately created contents with
// equal URLs match. Null never matches.
bool QMTextEmbeddedContent::momentsAreEqual(const QMTextEmbeddedContent* other) const
{
    return other && listsEqual(m_embeddedURLs, other->m_embeddedURLs);
}

// True for an empty list, so callers that need at least one URL must check the size themselves.
bool QMTextEmbeddedContent::containsOnlyGroupableTypes() const
{
    for (const QMEmbeddedURLRef& url : m_embeddedURLs) {
        if (!isGroupable(url->urlType()))
            return false;
    }
    return true;
}

qsizetype QMTextEmbeddedContent::countOfEmbeddedURLsOfType(const QMEmbeddedURLType& type) const
{
    qsizetype count = 0;
    for (const QMEmbeddedURLRef& url : m_embeddedURLs) {
        if (url->urlType() == type)
            ++count;
    }
    return count;
}

QList<QMEmbeddedURLRef> QMTextEmbeddedContent::momentURLsOfType(const QMEmbeddedURLType& type) const
{
    QList<QMEmbeddedURLRef> result;
    for (const QMEmbeddedURLRef& url : m_embeddedURLs) {
        if (url->urlType() == type)
            result.append(url);
    }
    return result;
}

// Empty both when the URL is the last one and when it is not in the list; a caller that must tell
// these apart needs containsEmbeddedURL.
QList<QMEmbeddedURLRef> QMTextEmbeddedContent::urlsAfterExistingURL(const QMEmbeddedURL& url) const
{
    const std::optional<qsizetype> index = indexOfEmbeddedURL(url.identifier());
    if (!index)
        return {};
    return m_embeddedURLs.mid(*index + 1);
}

// Matches by identifier, not by isEqual, and gives the first hit. The other identifier lookups and
// the mutable edits build on this search, so they share that rule.
std::optional<qsizetype> QMTextEmbeddedContent::indexOfEmbeddedURL(const QString& identifier) const
{
    for (qsizetype i = 0; i < m_embeddedURLs.size(); ++i) {
        if (m_embeddedURLs.at(i)->identifier() == identifier)
            return i;
    }
    return std::nullopt;
}

std::optional<QMEmbeddedContentIndexPath> QMTextEmbeddedContent::indexPathOfEmbeddedURL(const QString& identifier) const
{
    const std::optional<qsizetype> index = indexOfEmbeddedURL(identifier);
    if (!index)
        return std::nullopt;
    return indexPath(*index);
}

QMEmbeddedURLRef QMTextEmbeddedContent::embeddedURL(const QString& identifier) const
{
    const std::optional<qsizetype> index = indexOfEmbeddedURL(identifier);
    return index ? m_embeddedURLs.at(*index) : nullptr;
}

QMEmbeddedURLRef QMTextEmbeddedContent::embeddedURL(const QMEmbeddedContentIndexPath& indexPath) const
{
    // The index path may have been made before the list changed, and at() requires a valid index,
    // so the range is checked here.
    if (indexPath.item < 0 || indexPath.item >= m_embeddedURLs.size())
        return nullptr;
    return m_embeddedURLs.at(indexPath.item);
}

bool QMTextEmbeddedContent::containsEmbeddedURL(const QString& identifier) const
{
    return indexOfEmbeddedURL(identifier).has_value();
}

// An empty content takes any type. Otherwise both sides must be groupable: a video may join an
// image, but an image can't join an audio, nor an audio an image.
bool QMTextEmbeddedContent::canInsert(const QMEmbeddedURL& url) const
{
    if (m_embeddedURLs.isEmpty())
        return true;
    if (m_embeddedURLs.size() == 1) {
        if (!isGroupable(m_embeddedURLs.first()->urlType()))
            return false;
        return isGroupable(url.urlType());
    }
    // From two URLs on, a wrong member is only logged; the answer then depends on the new URL
    // alone.
    for (const QMEmbeddedURLRef& member : m_embeddedURLs) {
        if (!isGroupable(member->urlType()))
            QMLogError("There is an embedded URL within the group that is not groupable, that the attribute fixer "
                       "doesn't seem to be catching. This should never happen and is most likely a programmer "
                       "error. Fix or report it as soon as possible.");
    }
    return isGroupable(url.urlType());
}

// Only the archive type is read back, although writing also offers plain text.
QStringList QMTextEmbeddedContent::readableTypeIdentifiersForItemProvider()
{
    return { QMTextEmbeddedContentPasteboardType };
}

QStringList QMTextEmbeddedContent::writableTypeIdentifiersForItemProvider()
{
    return { UTTypeUTF8PlainText, QMTextEmbeddedContentPasteboardType };
}

QMResult<std::shared_ptr<QMTextEmbeddedContent>> QMTextEmbeddedContent::objectWithItemProviderData(
    const QByteArray& data, const QString& /*typeIdentifier*/)
{
    // Evaluating secureCodingClasses() as an argument also registers the two content classes,
    // which happens before the decoder runs. The limits bound the size and depth of pasted data.
    QMResult<std::shared_ptr<QMTextEmbeddedContent>> decoded
        = platform::KeyedArchive::decodeObjectOfClass<QMTextEmbeddedContent>(
            data, secureCodingClasses(), kEmbeddedContentPasteboardLimits);
    if (!decoded)
        return decoded.error();
    // Decoding can succeed and still yield no object, so null is turned into an error and callers
    // get a usable content on success.
    if (!*decoded)
        return QMError::withDescription(
            QMCocoaErrorDomain, QMCoderValueNotFoundError, QStringLiteral("The data holds no embedded content."));
    // Rebuilds a plain content even when the archive held the mutable class. The archive stores no
    // identifier, so the one passed on was newly made in decodeAs and differs from the copied
    // content's.
    return create((*decoded)->embeddedURLs(), (*decoded)->identifier());
}

void QMTextEmbeddedContent::loadData(const QString& typeIdentifier, const LoadDataHandler& handler) const
{
    if (typeIdentifier == UTTypeUTF8PlainText) {
        loadFileURLData(handler);
        return;
    }
    if (typeIdentifier != QMTextEmbeddedContentPasteboardType)
        return;
    // An encoding failure reaches the handler as an error without data; success passes data
    // without an error.
    QMResult<QByteArray> archive = platform::KeyedArchive::encode(*this);
    if (!archive) {
        handler(std::nullopt, archive.error());
        return;
    }
    handler(*archive, std::nullopt);
}

bool QMTextEmbeddedContent::isEqual(const platform::TextAttributeObject& object) const
{
    if (&object == this)
        return true;
    // The cast also accepts the mutable subclass, so a mutable and a plain content can be equal.
    const auto* other = dynamic_cast<const QMTextEmbeddedContent*>(&object);
    if (!other)
        return false;
    if (!listsEqual(m_embeddedURLs, other->m_embeddedURLs))
        return false;
    // Two missing styles count as equal and one missing style as different. Past this test both
    // pointers are set and can be dereferenced.
    if (!m_style || !other->m_style) {
        if (m_style || other->m_style)
            return false;
    } else if (!m_style->isEqual(other->m_style.get())) {
        return false;
    }
    return m_identifier == other->m_identifier;
}

// Leaves the identifier out, which is allowed: equal contents still hash alike, and those
// differing only in identifier merely collide. The hash follows the list and style, so don't
// change a content while it is a key in a hashed container.
size_t QMTextEmbeddedContent::hash() const
{
    QMHasher hasher;
    hasher.combineInt(m_embeddedURLs.size());
    for (const QMEmbeddedURLRef& url : m_embeddedURLs)
        hasher.combineInt(static_cast<qint64>(url->hash()));
    if (m_style) {
        // The 1 or 0 marks whether a style follows, keeping a content without a style apart from
        // one whose style is hashed in.
        hasher.combineInt(1);
        hasher.combineInt(static_cast<qint64>(m_style->hash()));
    } else {
        hasher.combineInt(0);
    }
    return static_cast<size_t>(hasher.finish());
}

QString QMTextEmbeddedContent::description() const
{
    const QMEmbeddedURLRef first = embeddedURL();
    return QStringLiteral("<QMTextEmbeddedContent ") + QString::asprintf("%p", static_cast<const void*>(this))
        + QStringLiteral(" embeddedURL:") + (first ? first->description() : QStringLiteral("(null)"))
        + QStringLiteral(" count:") + QString::number(m_embeddedURLs.size()) + QStringLiteral(" ident:") + m_identifier
        + QLatin1Char('>');
}

// Only the URL list is archived. Anything added here must also be read in decodeAs.
void QMTextEmbeddedContent::encode(platform::KeyedArchiver& archiver) const
{
    archiver.encodeObjects(kEmbeddedURLsKey, m_embeddedURLs);
}

// One body serves both registered class names; T decides which class is built.
template <typename T>
std::shared_ptr<platform::Codable> QMTextEmbeddedContent::decodeAs(platform::KeyedUnarchiver& unarchiver)
{
    // A missing key means the data is not a content and gives null, whereas a stored empty list
    // decodes to a content without URLs.
    if (!unarchiver.containsValue(kEmbeddedURLsKey))
        return nullptr;
    const QList<std::shared_ptr<QMEmbeddedURL>> embeddedURLs
        = unarchiver.decodeObjectsOfClass<QMEmbeddedURL>(kEmbeddedURLsKey);
    if (unarchiver.error())
        return nullptr;
    // The other methods dereference list entries without a check, so a single null entry rejects
    // the whole content.
    for (const std::shared_ptr<QMEmbeddedURL>& url : embeddedURLs) {
        if (!url)
            return nullptr;
    }
    return std::make_shared<T>(embeddedURLs);
}

QSet<QString> QMTextEmbeddedContent::secureCodingClasses()
{
    static std::once_flag once;
    // Registration runs once even when several threads arrive together, and later calls only build
    // the set.
    std::call_once(once, [] {
        platform::KeyedArchive::registerClass(
            QStringLiteral("QMTextEmbeddedContent"), &decodeAs<QMTextEmbeddedContent>);
        platform::KeyedArchive::registerClass(
            QStringLiteral("QMMutableTextEmbeddedContent"), &decodeAs<QMMutableTextEmbeddedContent>);
    });
    // The content's archive nests embedded URLs, so the allowed classes must include theirs as
    // well as the two content classes.
    QSet<QString> classes = QMEmbeddedURL::secureCodingClasses();
    classes << QStringLiteral("QMTextEmbeddedContent") << QStringLiteral("QMMutableTextEmbeddedContent");
    return classes;
}

// ---- QMMutableTextEmbeddedContent ----

std::shared_ptr<QMMutableTextEmbeddedContent> QMMutableTextEmbeddedContent::create(
    const QList<QMEmbeddedURLRef>& embeddedURLs)
{
    return std::make_shared<QMMutableTextEmbeddedContent>(embeddedURLs);
}

std::shared_ptr<QMMutableTextEmbeddedContent> QMMutableTextEmbeddedContent::create(
    const QList<QMEmbeddedURLRef>& embeddedURLs, const QString& identifier)
{
    return std::make_shared<QMMutableTextEmbeddedContent>(embeddedURLs, identifier);
}

std::shared_ptr<QMMutableTextEmbeddedContent> QMMutableTextEmbeddedContent::createWithMomentURLs(
    const QList<QUrl>& momentURLs)
{
    const std::optional<QList<QMEmbeddedURLRef>> embeddedURLs = embeddedURLsForMomentURLs(momentURLs);
    return embeddedURLs ? create(*embeddedURLs) : nullptr;
}

// Matches by identifier, so a different object with the same identifier is removed too. URLs not
// in the list are skipped; the entries passed in must not be null.
void QMMutableTextEmbeddedContent::removeEmbeddedURLs(const QList<QMEmbeddedURLRef>& urls)
{
    for (const QMEmbeddedURLRef& url : urls) {
        const QString identifier = url->identifier();
        // Searches again after each removal, because indexes shift and the same identifier may
        // occur more than once.
        for (std::optional<qsizetype> index = indexOfEmbeddedURL(identifier); index;
             index = indexOfEmbeddedURL(identifier)) {
            m_embeddedURLs.removeAt(*index);
            warnIfNonGroupableURLs();
        }
    }
}

void QMMutableTextEmbeddedContent::addEmbeddedURLs(const QList<QMEmbeddedURLRef>& urls)
{
    m_embeddedURLs.append(urls);
    warnIfNonGroupableURLs();
}

void QMMutableTextEmbeddedContent::insertEmbeddedURLs(const QList<QMEmbeddedURLRef>& urls, qsizetype index)
{
    // An index out of range is pulled to the nearest end: in a list of three, -1 becomes 0 and 10
    // becomes 3.
    const qsizetype position = std::clamp<qsizetype>(index, 0, m_embeddedURLs.size());
    // Adding i keeps the given order: X and Y inserted at 1 into A, B give A, X, Y, B.
    for (qsizetype i = 0; i < urls.size(); ++i)
        m_embeddedURLs.insert(position + i, urls.at(i));
    warnIfNonGroupableURLs();
}

// The index counts in the list after the removal. Moving A to 2 in A, B, C first leaves B, C and
// then gives B, C, A. URLs that were not in the list are simply inserted.
void QMMutableTextEmbeddedContent::moveEmbeddedURLs(const QList<QMEmbeddedURLRef>& urls, qsizetype index)
{
    removeEmbeddedURLs(urls);
    insertEmbeddedURLs(urls, index);
}

void QMMutableTextEmbeddedContent::insertEmbeddedURLs(
    const QList<QMEmbeddedURLRef>& urls, const QMEmbeddedURLRef& afterURL)
{
    qsizetype position = 0;
    // No anchor means the front of the list, while an anchor that is not found means the end.
    if (afterURL) {
        const std::optional<qsizetype> index = indexOfEmbeddedURL(afterURL->identifier());
        position = index ? *index + 1 : m_embeddedURLs.size();
    }
    insertEmbeddedURLs(urls, position);
}

// Does nothing when the old URL is not in the list. Otherwise the new one takes the same place, so
// the order of the others is kept.
void QMMutableTextEmbeddedContent::replace(const QMEmbeddedURL& oldURL, const QMEmbeddedURLRef& newURL)
{
    const std::optional<qsizetype> index = indexOfEmbeddedURL(oldURL.identifier());
    if (!index)
        return;
    m_embeddedURLs.removeAt(*index);
    warnIfNonGroupableURLs();
    // The index from before the removal is still valid: replacing B in A, B, C leaves A, C, and
    // inserting at 1 gives A, new, C. For the last entry it equals the size, which insert accepts.
    m_embeddedURLs.insert(*index, newURL);
    warnIfNonGroupableURLs();
}
