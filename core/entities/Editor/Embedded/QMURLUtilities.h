#pragma once
// Small operations on URLs and data shared by the core and the kit: the
// pending-media folder, relative file paths, escaping URL text, a temporary
// exports folder, cloud placeholders and a lone line feed. None keeps state
// beyond the folders it touches; none throws or reports errors.

#include "qmcoreentities_export.h"
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace platform {
class ManagedObjectContext;
}
class QMStoreStack;

class QMCOREENTITIES_EXPORT QMURLUtilities {
public:
    // The "PendingMedia" folder beside the file of the context's first store;
    // none without context, coordinator, store or store file. Not created.
    static std::optional<QUrl> pendingMediaURL(platform::ManagedObjectContext* context);
    // The same for the store stack's main context (the data model's); none
    // (with a warning) when the stack is absent.
    static std::optional<QUrl> pendingMediaURL(QMStoreStack* stack);

    // The path of file URL `url` relative to `base` ("..", then the rest);
    // `url`'s path without a base. A base whose text does not end in "/"
    // names a file, so its folder is used. A directory result ends in "/".
    static QString path(const QUrl& url, const std::optional<QUrl>& relativeTo);

    // A file URL's absolute string with "'" and '"' percent-encoded; "" for
    // any other URL.
    static QString absoluteStringWithQuotesPercentEscaped(const QUrl& url);

    // Copies the file into "<private temp root>/Exports/<filename>.<extension>"
    // (mode 0600) and returns that URL. Each call writes a fresh copy that
    // replaces whatever file had that name, in one step; the source URL on
    // any failure. `filename` and `extension` must be single names: path
    // separators or "." / ".." names give back the source URL.
    static QUrl copyToExports(const QUrl& url, const QString& filename, const QString& pathExtension);
    // Deletes the exports folder with its contents, ignoring failure.
    static void removeTempExportsDirectory();
    // The exports folder "Exports" in platform::TemporaryFiles' private
    // root; empty (logged) when that root is unusable.
    static QString tempExportsDirectoryPath();

    // The text with its percent-encoding removed, then every character
    // outside the query-allowed set (plus "#", "(" and ")") encoded, parsed
    // as a URL; none for an invalid percent sequence or an unparsable result.
    static std::optional<QUrl> URLByEscapingString(const QString& text);

    // For ".<name>.icloud" placeholders the URL of "<name>" in the same
    // folder; otherwise the URL itself.
    static QUrl originalURLForiCloudURL(const QUrl& url);

    // True exactly for the one byte "\n".
    static bool isSingleNewlineByte(const QByteArray& data) { return data.size() == 1 && data.at(0) == '\n'; }
};
