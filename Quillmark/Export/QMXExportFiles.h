#pragma once
// Writing entries to a file for File > Export: plain
// text (the text exporter's one common file) or one HTML page (the export
// generator's document, entries oldest first with their headers, photos and
// attachment lines). Both read the entries by identifier, so a large
// journal is never loaded whole on the main thread.
//
// The page is made for outside: markup the writer typed shows as text, the
// page carries its title, and the media files are copied into a folder
// beside it ("Daily_files" for "Daily.html") that the page links to by
// relative addresses, so the two open together anywhere.
//
// Completions run on the main queue.

#include "core/services/Export/QMTextRenderOption.h"

#include "platform/objectstore/value/ManagedObjectID.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace platform {
class ManagedObjectContext;
}
class QMJournal;

class QMXExportFiles {
public:
    // Success, or the text telling why nothing (or not everything) was written.
    using Completion = std::function<void(bool success, const QString& failure)>;

    // The identifiers of the entries of `journals` (all visible journals for
    // none), oldest first. Call on the context's queue.
    static QList<platform::ManagedObjectID> entryIDs(
        platform::ManagedObjectContext& context, const std::optional<QList<QMJournal*>>& journals);
    // The identifiers of every entry outside the Trash, hidden journals'
    // included, oldest first. Call on the context's queue.
    static QList<platform::ManagedObjectID> entryIDsOutsideTrash(platform::ManagedObjectContext& context);

    static void writePlainText(
        const QList<platform::ManagedObjectID>& entryIDs, const QString& path, Completion completion);
    // `context` must outlive the export.
    static void writeHTMLPage(platform::ManagedObjectContext* context, const QList<platform::ManagedObjectID>& entryIDs,
        const QString& path, const QString& title, Completion completion);
    // The folder beside the page `path` that holds its media.
    static QString mediaFolderForPage(const QString& path);

    // The steps of the exported page: markdown, bold titles, photos and
    // attachment lines, a header per entry without links back into the app.
    static constexpr QMTextRenderOptions pageOptions = QMTextRenderOptionMarkdown | QMTextRenderOptionBoldTitle
        | QMTextRenderOptionEmbedAttachments | QMTextRenderOptionHeaderFooter | QMTextRenderOptionNoHeaderLink;
};
