#pragma once
// One item of a pasteboard (copy and paste, drag and drop): the same content
// in several representations, each under a type identifier
// (TypeIdentifiers.h), held as bytes in the order they were set. Readers
// pick the first type they understand. Data held here may come from another
// process and is untrusted.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <utility>
#include <vector>

namespace platform {

class PasteboardItem {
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

} // namespace platform
