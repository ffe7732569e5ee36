#pragma once
// A moment: the wire description of one media attachment of an entry
// (photo, audio, video, PDF). The media file never travels inside it; only
// its digest and describing facts do. The kinds (QMWebMomentKinds.h,
// QMWebPDFAttachment.h) add their own fields, written and read before the
// base fields in the same JSON object.
//
// Applying a moment to a local attachment uses two writing rules:
// - present-and-changed (base fields): an absent moment value leaves the
//   local value alone; a present one is written only when it differs;
// - changed (the kinds' own fields): the local value is written whenever it
//   differs, so an absent moment value clears it.
// Call the operations that touch attachments on the attachment's context
// queue.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/JSONValue.h"
#include "core/sync/WebRecords/Moments/QMWebMomentThumbnail.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

class QMAttachment;
class QMJSONKeyedDecoder;
class QMJSONKeyedEncoder;
namespace platform {
class ManagedObjectContext;
}

// The type names that label a moment.
struct QMCORESYNC_EXPORT QMWebMomentType {
    static const QString& image();
    static const QString& video();
    static const QString& audio();
    static const QString& PDFAttachment();
};

class QMCORESYNC_EXPORT QMWebMoment {
public:
    static constexpr const char* jsonTypeName = "QMWebMoment";

    QMWebMoment() = default;
    virtual ~QMWebMoment() = default;

    std::optional<QString> momentID; // "id"
    std::optional<QString> type;
    std::optional<QMWebThumbnail> thumbnail;
    std::optional<QString> md5;
    // Read from JSON, never written by the moment itself.
    std::optional<bool> isPromise;
    std::optional<JSONObject> clientMeta;
    std::optional<QString> creationDevice;
    std::optional<QString> creationDeviceIdentifier;
    std::optional<QDateTime> date;
    std::optional<QString> contentType;
    std::optional<bool> favorite;
    // Local only: never written to or read from JSON.
    std::optional<qint64> fileSize;
    std::optional<QString> appleCloudIdentifier;

    // The moment of the attachment's kind; none (with the sync-log warning
    // "Unexpected attachment type: <class>") for another kind.
    static std::shared_ptr<QMWebMoment> momentForAttachment(QMAttachment* attachment);

    // Fills the base fields from a local attachment. When it has a
    // thumbnail whose bytes the server does not hold yet (no remote moment
    // with a thumbnail digest), the bytes are carried too.
    void initWithAttachment(QMAttachment& attachment);

    // Applies the moment onto a local attachment. The base applies only its
    // own fields; the kinds check the attachment's class first.
    virtual void update(QMAttachment* attachment);
    // A new local attachment of the moment's kind in `context`; none for the
    // base.
    virtual QMAttachment* createAttachment(platform::ManagedObjectContext& context) const;
    // A copy of the same kind with the same fields.
    virtual std::shared_ptr<QMWebMoment> clone() const;

    // The kind's own keys, then the base keys, in one object.
    virtual void decodeJSON(QMJSONKeyedDecoder& container);
    virtual void encodeJSON(QMJSONKeyedEncoder& container) const;

    // The base fields (isPromise and fileSize left out); a kind also
    // requires `other` to be of its own kind with equal own fields.
    virtual bool isEqual(const QMWebMoment& other) const;
    virtual size_t hash() const;

protected:
    QMWebMoment(const QMWebMoment&) = default;
    QMWebMoment& operator=(const QMWebMoment&) = default;

    void decodeBase(QMJSONKeyedDecoder& container);
    void encodeBase(QMJSONKeyedEncoder& container) const;
    bool baseEqual(const QMWebMoment& other) const;
    void updateBase(QMAttachment& attachment) const;
};

// Equality of possibly absent moments: absent equals only absent.
QMCORESYNC_EXPORT bool QMWebMomentsEqual(const std::shared_ptr<QMWebMoment>& a, const std::shared_ptr<QMWebMoment>& b);
