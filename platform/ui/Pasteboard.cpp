// Pasteboards over the clipboard and drag data: items' values by type, written to and read from
// QMimeData.
#include "platform/ui/Pasteboard.h"

#include "platform/uniformtypes/TypeIdentifiers.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDataStream>
#include <QImage>
#include <QMimeData>

namespace platform {

namespace {

// Changes of the system clipboard by anyone, ours included.
int& clipboardChanges()
{
    static int changes = 0;
    return changes;
}

// QMimeData is one flat set of formats: which of its values made which item
// travels beside them, so that what was written as one item reads back as
// one. A name without a dot is no pasteboard type (TypeIdentifiers.h), so
// the layout never shows as a value itself.
const QString itemLayoutFormat = QStringLiteral("application/x-quillmark-pasteboard-items");

// These types travel in the URL list, not under a format of their own. mimeDataForItems and
// itemLayout both rely on this split.
bool isURLType(const QString& type)
{
    return type == TypeIdentifier::FileURL || type == TypeIdentifier::URL;
}

// Where a value of the layout is found on the wire.
enum class ValueSource : quint8 { URLIndex = 0, Format = 1, Inline = 2 };

// Writes the item count, then for each item its value count, then for each value its type, a
// source byte and an index, a format name or the bytes. itemsFromLayout reads in this same order,
// so the two must change together. The data must already hold its URLs and formats, since values
// are compared with them.
QByteArray itemLayout(const QList<PasteboardItem>& items, const QList<QUrl>& urls, const QMimeData& data)
{
    QByteArray layout;
    QDataStream out(&layout, QIODevice::WriteOnly);
    // Pinned on both sides, so programs built with different Qt versions agree on the encoding.
    out.setVersion(QDataStream::Qt_6_4);
    out << quint32(items.size());
    for (const PasteboardItem& item : items) {
        const QStringList types = item.types();
        out << quint32(types.size());
        for (const QString& type : types) {
            const QByteArray value = item.dataForType(type);
            out << type;
            const qsizetype urlIndex = isURLType(type) ? urls.indexOf(QUrl::fromEncoded(value)) : -1;
            // Two items with the texts "a" and "b" share one format, which holds "a": the first is
            // noted by format name, the second carries "b" inline.
            const QString format = mimeFormatForPasteboardType(type);
            if (urlIndex >= 0 && urls.at(urlIndex).toEncoded() == value) {
                out << quint8(ValueSource::URLIndex) << quint32(urlIndex);
            } else if (!isURLType(type) && data.data(format) == value) {
                out << quint8(ValueSource::Format) << format;
            } else {
                // A value whose format an earlier item holds, or a URL the
                // list does not give back byte for byte.
                out << quint8(ValueSource::Inline) << value;
            }
        }
    }
    return layout;
}

// The items the layout names; nothing when it does not fit the wire.
std::optional<QList<PasteboardItem>> itemsFromLayout(const QMimeData& data)
{
    QDataStream in(data.data(itemLayoutFormat));
    in.setVersion(QDataStream::Qt_6_4);
    const QList<QUrl> urls = data.urls();
    quint32 itemCount = 0;
    in >> itemCount;
    QList<PasteboardItem> items;
    // The status is checked on each round, so a cut-off layout with a huge count stops at the
    // first failed read instead of running the count out.
    for (quint32 i = 0; i < itemCount && in.status() == QDataStream::Ok; ++i) {
        quint32 valueCount = 0;
        in >> valueCount;
        PasteboardItem item;
        for (quint32 v = 0; v < valueCount && in.status() == QDataStream::Ok; ++v) {
            QString type;
            quint8 source = 0;
            in >> type >> source;
            if (source == quint8(ValueSource::URLIndex)) {
                quint32 index = 0;
                in >> index;
                // An index outside the list means the layout and the URLs do not belong together.
                // The caller then reads the plain formats instead.
                if (index >= quint32(urls.size()))
                    return std::nullopt;
                item.setData(urls.at(index).toEncoded(), type);
            } else if (source == quint8(ValueSource::Format)) {
                QString format;
                in >> format;
                // A missing format would read as empty bytes and pass for a real empty value.
                if (!data.hasFormat(format))
                    return std::nullopt;
                item.setData(data.data(format), type);
            } else if (source == quint8(ValueSource::Inline)) {
                QByteArray value;
                in >> value;
                item.setData(value, type);
            } else {
                return std::nullopt;
            }
        }
        items.append(item);
    }
    // Failed reads leave default values behind, so items read from a broken stream are given up as
    // a whole.
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return items;
}

} // namespace

QStringList PasteboardItem::types() const
{
    QStringList types;
    for (const auto& value : m_values)
        types.append(value.first);
    return types;
}

bool PasteboardItem::hasType(const QString& type) const
{
    for (const auto& value : m_values) {
        if (value.first == type)
            return true;
    }
    return false;
}

// The order of the preferred list decides, not that of the item: asked for PNG then text, an item
// set with text then PNG gives PNG.
std::optional<QString> PasteboardItem::availableType(const QStringList& preferred) const
{
    for (const QString& type : preferred) {
        if (hasType(type))
            return type;
    }
    return std::nullopt;
}

// An empty result can also be a value that is empty; hasType tells the two apart.
QByteArray PasteboardItem::dataForType(const QString& type) const
{
    for (const auto& value : m_values) {
        if (value.first == type)
            return value.second;
    }
    return {};
}

std::optional<QString> PasteboardItem::stringForType(const QString& type) const
{
    // Keeps an empty text apart from a type that is not there.
    if (!hasType(type))
        return std::nullopt;
    return QString::fromUtf8(dataForType(type));
}

// A type occurs once in an item. Setting it again replaces the value in place, so the order of
// types() stays as it was.
void PasteboardItem::setData(const QByteArray& data, const QString& type)
{
    for (auto& value : m_values) {
        if (value.first == type) {
            value.second = data;
            return;
        }
    }
    m_values.emplace_back(type, data);
}

void PasteboardItem::setString(const QString& string, const QString& type)
{
    setData(string.toUtf8(), type);
}

PasteboardItem PasteboardItem::forURL(const QUrl& url)
{
    PasteboardItem item;
    // The encoded form is what itemLayout compares with, so such a URL can travel as an index into
    // the list.
    item.setData(url.toEncoded(), url.isLocalFile() ? TypeIdentifier::FileURL : TypeIdentifier::URL);
    return item;
}

std::optional<QUrl> PasteboardItem::fileURL() const
{
    if (!hasType(TypeIdentifier::FileURL))
        return std::nullopt;
    const QUrl url = QUrl::fromEncoded(dataForType(TypeIdentifier::FileURL));
    // The bytes under the type can come from anywhere; a web address stored there gives nothing.
    if (!url.isLocalFile())
        return std::nullopt;
    return url;
}

Pasteboard::Pasteboard()
    : Pasteboard(Kind::Private)
{
}

Pasteboard::Pasteboard(Kind kind)
    : m_kind(kind)
{
}

Pasteboard& Pasteboard::general()
{
    // Made once and never deleted, so the reference stays valid until the program ends. The
    // application must exist before the first call.
    static Pasteboard* pasteboard = [] {
        auto* made = new Pasteboard(Kind::Clipboard);
        // Connected only here, so changes made before the first call to general() are not counted.
        QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, qApp, [] { ++clipboardChanges(); });
        return made;
    }();
    return *pasteboard;
}

// The values are copied out, so the result can outlive the drag's data. It is of the private kind,
// so writing to it never touches the clipboard. Null data gives an empty pasteboard.
Pasteboard Pasteboard::forDrag(const QMimeData* data)
{
    Pasteboard pasteboard;
    if (data)
        pasteboard.m_items = itemsFromMimeData(*data);
    return pasteboard;
}

QList<PasteboardItem> Pasteboard::items() const
{
    // The clipboard is decoded afresh on every call and m_items is not consulted, as another
    // program may have replaced what was written.
    if (m_kind == Kind::Clipboard) {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        return data ? itemsFromMimeData(*data) : QList<PasteboardItem>();
    }
    return m_items;
}

QStringList Pasteboard::types() const
{
    QStringList types;
    for (const PasteboardItem& item : items()) {
        for (const QString& type : item.types()) {
            if (!types.contains(type))
                types.append(type);
        }
    }
    return types;
}

std::optional<QString> Pasteboard::availableType(const QStringList& preferred) const
{
    // Fetched once, since each types() call on the clipboard decodes all of its contents.
    const QStringList present = types();
    for (const QString& type : preferred) {
        if (present.contains(type))
            return type;
    }
    return std::nullopt;
}

QByteArray Pasteboard::dataForType(const QString& type) const
{
    for (const PasteboardItem& item : items()) {
        if (item.hasType(type))
            return item.dataForType(type);
    }
    return {};
}

std::optional<QString> Pasteboard::stringForType(const QString& type) const
{
    for (const PasteboardItem& item : items()) {
        if (item.hasType(type))
            return item.stringForType(type);
    }
    return std::nullopt;
}

// Links that are not local files are passed over. With a filter, a file whose type cannot be told
// is left out too; without one, no type is looked up.
QList<QUrl> Pasteboard::fileURLs(const QStringList& conformingTo) const
{
    QList<QUrl> urls;
    for (const PasteboardItem& item : items()) {
        const std::optional<QUrl> url = item.fileURL();
        if (!url)
            continue;
        if (!conformingTo.isEmpty()) {
            const std::optional<QString> type = typeOfFile(url->toLocalFile());
            const bool fits = type && std::any_of(conformingTo.begin(), conformingTo.end(), [&](const QString& wanted) {
                return typeConformsTo(*type, wanted);
            });
            if (!fits)
                continue;
        }
        urls.append(*url);
    }
    return urls;
}

int Pasteboard::clearContents()
{
    m_items.clear();
    m_promises.clear();
    ++m_changeCount;
    if (m_kind == Kind::Clipboard) {
        QApplication::clipboard()->clear();
        // Remembers what the clipboard holds once cleared, so the next write can tell whether
        // someone else has written since.
        m_published = QApplication::clipboard()->mimeData();
    }
    return changeCount();
}

// Publishing replaces the whole clipboard, so all items written so far go out again: writing A and
// then B leaves both there. Foreign changes must be checked for first, before the new items join
// the old.
void Pasteboard::writeItems(const QList<PasteboardItem>& items)
{
    dropOverwrittenItems();
    m_items.append(items);
    ++m_changeCount;
    publish();
}

void Pasteboard::setData(const QByteArray& data, const QString& type)
{
    dropOverwrittenItems();
    // first() needs an item to exist, and the list may just have been emptied by the call above.
    if (m_items.isEmpty())
        m_items.append(PasteboardItem());
    m_items.first().setData(data, type);
    ++m_changeCount;
    publish();
}

void Pasteboard::setString(const QString& string, const QString& type)
{
    setData(string.toUtf8(), type);
}

// On the clipboard, one write here can raise the count by more than one, as both the local count
// and the clipboard's signal add to it. Compare counts for being different, not for a step of one.
int Pasteboard::changeCount() const
{
    if (m_kind == Kind::Clipboard)
        return clipboardChanges() + m_changeCount;
    return m_changeCount;
}

// Null receivers are dropped, so readers of the list need no check. The change count stays as it
// is.
void Pasteboard::addFilePromiseReceiver(std::shared_ptr<FilePromiseReceiver> receiver)
{
    if (receiver)
        m_promises.push_back(std::move(receiver));
}

void Pasteboard::publish()
{
    if (m_kind != Kind::Clipboard)
        return;
    QMimeData* data = mimeDataForItems(m_items);
    // The clipboard takes ownership of the data. m_published is kept only to compare addresses and
    // must not be dereferenced.
    QApplication::clipboard()->setMimeData(data);
    m_published = data;
}

void Pasteboard::dropOverwrittenItems()
{
    // Another program (or a plain QClipboard call) replaced what we wrote:
    // writing now starts afresh rather than bringing our old items back.
    // Only the pointer is compared; the object may be long gone.
    if (m_kind == Kind::Clipboard && QApplication::clipboard()->mimeData() != m_published)
        m_items.clear();
}

// The caller owns the result until it hands it on. URLs and other values go in first, the layout
// last.
QMimeData* Pasteboard::mimeDataForItems(const QList<PasteboardItem>& items)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const PasteboardItem& item : items) {
        for (const QString& type : item.types()) {
            if (isURLType(type)) {
                const QUrl url = QUrl::fromEncoded(item.dataForType(type));
                // Equal URLs are listed once and the items share the index. An invalid one stays
                // off the list and its bytes travel inside the layout.
                if (url.isValid() && !urls.contains(url))
                    urls.append(url);
                continue;
            }
            // One value per format on the wire: the first item's wins.
            const QString format = mimeFormatForPasteboardType(type);
            if (!data->hasFormat(format))
                data->setData(format, item.dataForType(type));
        }
    }
    if (!urls.isEmpty())
        data->setUrls(urls);
    // Has to come after every other format is set: itemLayout looks up in the data which values it
    // can refer to.
    data->setData(itemLayoutFormat, itemLayout(items, urls, *data));
    return data;
}

QList<PasteboardItem> Pasteboard::itemsFromMimeData(const QMimeData& data)
{
    // A layout that does not fit is ignored and the data is read like any other program's.
    if (data.hasFormat(itemLayoutFormat)) {
        if (std::optional<QList<PasteboardItem>> written = itemsFromLayout(data))
            return *written;
    }
    // Another program's data: one item per listed file or link, one for the rest.
    QList<PasteboardItem> items;
    // Two files copied along with a text give three items: one for each file and one holding the
    // text.
    for (const QUrl& url : data.urls()) {
        if (url.isValid())
            items.append(PasteboardItem::forURL(url));
    }
    PasteboardItem rest;
    for (const QString& format : data.formats()) {
        const std::optional<QString> type = pasteboardTypeForMimeFormat(format);
        // When several formats map to the same type, the first listed supplies the value. Formats
        // with no matching type are left out.
        if (!type || rest.hasType(*type))
            continue;
        if (*type == TypeIdentifier::UTF8PlainText)
            rest.setString(data.text(), *type); // Qt decodes the charset
        else
            rest.setData(data.data(format), *type);
    }
    // An image Qt carries as an object of its own travels as PNG.
    if (data.hasImage() && !rest.hasType(TypeIdentifier::PNG)) {
        const QImage image = qvariant_cast<QImage>(data.imageData());
        QByteArray png;
        QBuffer buffer(&png);
        // If the image is null or cannot be encoded, the item simply has no PNG value.
        if (!image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"))
            rest.setData(png, TypeIdentifier::PNG);
    }
    // Data with nothing recognisable gives an empty list, not a list with one empty item.
    if (!rest.types().isEmpty())
        items.append(rest);
    return items;
}

} // namespace platform
