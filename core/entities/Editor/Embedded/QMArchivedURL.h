#pragma once
// A URL as an object of a keyed archive, stored under the class name "NSURL"
// with its fully encoded text under "NS.relative". Decoding accepts only a
// string of at most maxTextLength UTF-16 units that parses as a URL.

#include "qmcoreentities_export.h"
#include "platform/foundation/Archives/Codable.h"

#include <QUrl>

#include <memory>

namespace platform {
class KeyedUnarchiver;
}

class QMCOREENTITIES_EXPORT QMArchivedURL : public platform::Codable {
public:
    static inline const QString archiveClassName = QStringLiteral("NSURL");
    static constexpr qsizetype maxTextLength = 1 << 20;

    explicit QMArchivedURL(QUrl url)
        : m_url(std::move(url))
    {
    }

    // Registers the class with the keyed archive (once per process).
    static void registerForArchiving();
    // The decoder: the object of the unarchiver's current entry, or null
    // (with the unarchiver's error set) for a missing, oversized or
    // unparsable text.
    static std::shared_ptr<platform::Codable> decode(platform::KeyedUnarchiver& unarchiver);

    const QUrl& url() const { return m_url; }

    QString className() const override { return archiveClassName; }
    void encode(platform::KeyedArchiver& archiver) const override;

private:
    QUrl m_url;
};
