#pragma once
// One row of the full-text index's metadata table: the indexed text and the
// kind of object it names.

#include <QString>

// Kinds of metadata rows, as the index stores them (in "type" and as the
// suffix of the row's key). Existing index files hold these exact texts,
// the attachment one's spelling included.
inline const QString kQMSearchIndexMetadataTypeAttachmentID = QStringLiteral("kQMSearchIndexMetdataTypeAttachmentID");
inline const QString kQMSearchIndexMetadataTypeTag = QStringLiteral("kQMSearchIndexMetadataTypeTag");
inline const QString kQMSearchIndexMetadataTypeJournal = QStringLiteral("kQMSearchIndexMetadataTypeJournal");
inline const QString kQMSearchIndexMetadataTypePlace = QStringLiteral("kQMSearchIndexMetadataTypePlace");

class QMSearchMetadataResult {
public:
    QMSearchMetadataResult() = default;
    QMSearchMetadataResult(const QString& metadata, const QString& type)
        : m_metadata(metadata)
        , m_type(type)
    {
    }

    // An attachment identifier, a tag, journal or place name.
    const QString& metadata() const { return m_metadata; }
    void setMetadata(const QString& metadata) { m_metadata = metadata; }
    // One of the kQMSearchIndex… kinds (or another text).
    const QString& type() const { return m_type; }
    void setType(const QString& type) { m_type = type; }

    bool operator==(const QMSearchMetadataResult&) const = default;

private:
    QString m_metadata;
    QString m_type;
};
