#pragma once
// The exporter that writes entries as readable plain text ("txt"): for each
// entry a header of labelled lines (date, weather, place, author; each
// "\t<label>:\t<value>") and a blank line, then the entry's markdown text
// without media references and without the escapes of ". ! ( ) [ ] -".
// Entries are separated by a blank line ("\n\n"); a file has nothing before
// its first entry or after its last. The media files travel in the
// archive's media folders.

#include "qmcoreservices_export.h"
#include "core/services/Export/QMExporter.h"

#include <QList>

class QMCORESERVICES_EXPORT QMPlainTextExporter : public QMExporter {
public:
    explicit QMPlainTextExporter(const QList<platform::ManagedObjectID>& entryIds)
        : QMExporter(entryIds)
    {
    }
    // The text export always names its entries.
    explicit QMPlainTextExporter(std::optional<platform::Predicate> predicate) = delete;

    // Only the date and time as the header, in the device's zone. Default false.
    bool useSimpleMetadataString() const { return m_useSimpleMetadataString; }
    void setUseSimpleMetadataString(bool simple) { m_useSimpleMetadataString = simple; }

    QMStatus exportEntry(QMEntry* entry, bool isFirst, QMExportOutputStream& stream) override;
    QString fileExtension() const override { return QStringLiteral("txt"); }

    // The header of `entry` with its closing "\n\n"; empty without one.
    QString metadataHeader(QMEntry* entry) const { return metadataHeader(entry, m_useSimpleMetadataString); }
    static QString metadataHeader(QMEntry* entry, bool simple);
    static QString simpleMetadataHeader(QMEntry* entry);
    // The markdown text of `entry` as the export writes it.
    static QString bodyText(QMEntry* entry);
    // `text` without its references to moments, photos, audio, video and
    // PDF attachments (exactly the found ranges; the text around them stays).
    static QString removingEmbeddedMedia(const QString& text);
    // The text of `entries` in one piece, as one export file holds them,
    // without touching their attachments. Call on their context's queue.
    static QString textOfEntries(const QList<QMEntry*>& entries, bool simpleHeaders = false);

private:
    bool m_useSimpleMetadataString = false;
};
