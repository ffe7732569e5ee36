#pragma once
// One item of a pasteboard (copy and paste, drag and drop): the same content
// in several representations, each under a type identifier. Readers pick
// the first type they understand. Data held here may come from another
// process and is untrusted.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The core's own item: the core does not link the window layer, whose
// platform::PasteboardItem the kit's paste and drop code uses.
class QMPasteboardItem {
public:
    QStringList types() const { return m_data.keys(); }
    bool hasType(const QString& type) const { return m_data.contains(type); }

    // Replaces what the item holds for `type`.
    void setData(const QByteArray& data, const QString& type) { m_data.insert(type, data); }
    // Strings are held as UTF-8.
    void setString(const QString& string, const QString& type) { m_data.insert(type, string.toUtf8()); }

    std::optional<QByteArray> dataForType(const QString& type) const
    {
        const auto it = m_data.constFind(type);
        if (it == m_data.constEnd())
            return std::nullopt;
        return *it;
    }
    std::optional<QString> stringForType(const QString& type) const
    {
        const std::optional<QByteArray> data = dataForType(type);
        if (!data)
            return std::nullopt;
        return QString::fromUtf8(*data);
    }

private:
    QMap<QString, QByteArray> m_data;
};
