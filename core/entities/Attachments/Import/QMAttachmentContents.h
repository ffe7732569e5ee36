#pragma once
// Candidates for attachments, before anything is imported: a file, bytes
// with their type identifier, a photo-library asset or a movie file already
// chosen as a video. Each knows the kind of attachment it would become, a
// name to show and whether it keeps within the size rule of that kind
// (QMAttachmentFilter.h). Callers of other layers add kinds of their own by
// deriving from QMAttachmentContents.

#include "qmcoreentities_export.h"
#include "core/entities/Attachments/Records/QMAttachmentType.h"

#include "platform/photos/PhotoAsset.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QMCOREENTITIES_EXPORT QMAttachmentContents {
public:
    virtual ~QMAttachmentContents() = default;

    // The size rule of the candidate's kind: the length of a video, the
    // byte size of a PDF; images and audio always pass. Evaluated afresh at
    // every call.
    virtual bool isSizeAllowed() const = 0;

    QMAttachmentType type() const { return m_type; }
    void setType(QMAttachmentType type) { m_type = type; }
    const std::optional<QString>& displayName() const { return m_displayName; }
    void setDisplayName(std::optional<QString> name) { m_displayName = std::move(name); }

protected:
    QMAttachmentContents(QMAttachmentType type, std::optional<QString> displayName)
        : m_type(type)
        , m_displayName(std::move(displayName))
    {
    }

private:
    QMAttachmentType m_type;
    std::optional<QString> m_displayName;
};

using QMAttachmentContentsRef = std::shared_ptr<QMAttachmentContents>;

// A file on disk, classified by the type its extension declares.
class QMCOREENTITIES_EXPORT QMAttachmentURLContents : public QMAttachmentContents {
public:
    // None when the extension declares no type or one of no attachment
    // kind. The display name is the file's name.
    static std::shared_ptr<QMAttachmentURLContents> make(const QUrl& url);

    const QUrl& url() const { return m_url; }
    bool isSizeAllowed() const override;

    // The rule of a file of `type`, shared by the other candidates.
    static bool fileIsSizeAllowed(const QUrl& url, QMAttachmentType type);

private:
    QMAttachmentURLContents(QUrl url, QMAttachmentType type, QString displayName);
    QUrl m_url;
};

// Bytes held in memory with their type identifier.
class QMCOREENTITIES_EXPORT QMAttachmentDataContents : public QMAttachmentContents {
public:
    // None when `typeString` is of no attachment kind. No display name.
    static std::shared_ptr<QMAttachmentDataContents> make(QByteArray data, QString typeString);

    const QByteArray& data() const { return m_data; }
    const QString& typeString() const { return m_typeString; }
    // Videos and PDFs are checked on a temporary copy written afresh at
    // every call (removed a second later); a type without a file-name
    // extension passes unchecked.
    bool isSizeAllowed() const override;

private:
    QMAttachmentDataContents(QByteArray data, QString typeString, QMAttachmentType type);
    QByteArray m_data;
    QString m_typeString;
};

// An item of the photo library.
class QMCOREENTITIES_EXPORT QMAttachmentAssetContents : public QMAttachmentContents {
public:
    // None for an asset that is no image, video or audio.
    static std::shared_ptr<QMAttachmentAssetContents> make(platform::PhotoAsset asset);

    const platform::PhotoAsset& asset() const { return m_asset; }
    // Videos by the length of their file (an unreadable length does not
    // pass); images and audio always; the library holds no PDFs.
    bool isSizeAllowed() const override;

private:
    QMAttachmentAssetContents(platform::PhotoAsset asset, QMAttachmentType type);
    platform::PhotoAsset m_asset;
};

// A movie already chosen as a video (a recording, an export), by its file.
class QMCOREENTITIES_EXPORT QMAttachmentVideoAssetContents : public QMAttachmentContents {
public:
    explicit QMAttachmentVideoAssetContents(QUrl assetURL);
    static std::shared_ptr<QMAttachmentVideoAssetContents> make(QUrl assetURL);

    const QUrl& assetURL() const { return m_assetURL; }
    // The video length rule, whatever the type says.
    bool isSizeAllowed() const override;

private:
    QUrl m_assetURL;
};
