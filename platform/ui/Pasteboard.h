#pragma once
// Pasteboards over Qt's clipboard and drag data. A pasteboard holds items;
// an item holds values by type identifier (TypeIdentifiers.h). On the wire
// (QMimeData) every type travels as its MIME format, the system's private
// types as "application/x-<type>", with a note of which values made which
// item: what was written as items reads back as the same items. Another
// program's data reads as one item per file or link of the "text/uri-list"
// list plus one item for all the other formats.
// Values are bytes: the system's archived rich text passes through
// untouched, never decoded here.
//
// Main thread only.

#include "platform_ui_export.h"
#include "platform/ui/FilePromise.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QMimeData;

namespace platform {

class PLATFORM_UI_EXPORT PasteboardItem {
public:
    // The types, in the order they were set.
    QStringList types() const;
    bool hasType(const QString& type) const;
    // The first of the preferred types that the item has.
    std::optional<QString> availableType(const QStringList& preferred) const;
    // Empty for a type the item does not have.
    QByteArray dataForType(const QString& type) const;
    // The value as UTF-8 text; nothing for a type the item does not have.
    std::optional<QString> stringForType(const QString& type) const;
    void setData(const QByteArray& data, const QString& type);
    void setString(const QString& string, const QString& type);

    // An item that stands for a file or a link.
    static PasteboardItem forURL(const QUrl& url);
    // The file's URL of a file item (type public.file-url).
    std::optional<QUrl> fileURL() const;

private:
    std::vector<std::pair<QString, QByteArray>> m_values;
};

class PLATFORM_UI_EXPORT Pasteboard {
public:
    // A private pasteboard that belongs to no clipboard or drag.
    Pasteboard();
    // The system clipboard: reads see what it holds now, writes replace it.
    static Pasteboard& general();
    // A drag's pasteboard: what the drop offers, read when made.
    static Pasteboard forDrag(const QMimeData* data);

    QList<PasteboardItem> items() const;
    // Every type of every item, first appearance first.
    QStringList types() const;
    std::optional<QString> availableType(const QStringList& preferred) const;
    // The value of the first item that has the type.
    QByteArray dataForType(const QString& type) const;
    std::optional<QString> stringForType(const QString& type) const;
    // The files among the items, only those whose type (TypeIdentifiers.h
    // typeOfFile) conforms to one of `conformingTo` when it is not empty.
    QList<QUrl> fileURLs(const QStringList& conformingTo = {}) const;

    // Empties the pasteboard; what is written next replaces its contents.
    // Returns the new change count.
    int clearContents();
    // Adds items after those written since the last clearContents.
    void writeItems(const QList<PasteboardItem>& items);
    // Sets one value on the first item (made when there is none).
    void setData(const QByteArray& data, const QString& type);
    void setString(const QString& string, const QString& type);
    // Grows with every change of the contents, also by other programs.
    int changeCount() const;

    // Promised files on a drag's pasteboard (no Linux source makes them;
    // tests add fakes).
    void addFilePromiseReceiver(std::shared_ptr<FilePromiseReceiver> receiver);
    const std::vector<std::shared_ptr<FilePromiseReceiver>>& filePromiseReceivers() const { return m_promises; }

    // The wire form of items, and back.
    static QMimeData* mimeDataForItems(const QList<PasteboardItem>& items);
    static QList<PasteboardItem> itemsFromMimeData(const QMimeData& data);

private:
    enum class Kind { Private, Clipboard };
    explicit Pasteboard(Kind kind);
    void publish();
    void dropOverwrittenItems();

    Kind m_kind;
    QList<PasteboardItem> m_items; // private, drag, or what we wrote since clearContents
    std::vector<std::shared_ptr<FilePromiseReceiver>> m_promises;
    int m_changeCount = 0;
    const QMimeData* m_published = nullptr;
};

} // namespace platform
