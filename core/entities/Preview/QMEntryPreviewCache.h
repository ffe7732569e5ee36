#pragma once
// The preview texts of many entries, owned by the list that shows them and
// shared by its preview generators; it outlives any one generator. Keys are
// the generators' cache keys ("plain-…", "rich-…"). Main thread only.

#include "platform/text/AttributedString.h"

#include <QHash>
#include <QString>

#include <optional>

class QMEntryPreviewCache {
public:
    std::optional<QString> plainText(const QString& key) const
    {
        const auto found = m_plain.constFind(key);
        return found == m_plain.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }
    void setPlainText(const QString& key, const QString& text) { m_plain.insert(key, text); }

    std::optional<platform::AttributedString> richText(const QString& key) const
    {
        const auto found = m_rich.constFind(key);
        return found == m_rich.constEnd() ? std::nullopt : std::optional<platform::AttributedString>(*found);
    }
    void setRichText(const QString& key, const platform::AttributedString& text) { m_rich.insert(key, text); }

    void remove(const QString& key)
    {
        m_plain.remove(key);
        m_rich.remove(key);
    }
    void clear()
    {
        m_plain.clear();
        m_rich.clear();
    }
    qsizetype count() const { return m_plain.size() + m_rich.size(); }

private:
    QHash<QString, QString> m_plain;
    QHash<QString, platform::AttributedString> m_rich;
};
