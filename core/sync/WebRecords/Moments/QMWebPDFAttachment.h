#pragma once
// The moment of a PDF attachment: the base moment plus the document's name
// as the user sees it.

#include "qmcoresync_export.h"
#include "core/sync/WebRecords/Moments/QMWebMoment.h"

class QMPDFAttachment;

class QMCORESYNC_TESTING_EXPORT QMWebPDFAttachment : public QMWebMoment {
public:
    static constexpr const char* jsonTypeName = "QMWebPDFAttachment";

    QMWebPDFAttachment() = default;
    explicit QMWebPDFAttachment(QMPDFAttachment& attachment);

    std::optional<QString> pdfName;

    // Only onto a QMPDFAttachment: its pdfName is replaced (an absent name
    // clears it) unless equal, then the base fields.
    void update(QMAttachment* attachment) override;
    QMAttachment* createAttachment(platform::ManagedObjectContext& context) const override;
    std::shared_ptr<QMWebMoment> clone() const override;
    void decodeJSON(QMJSONKeyedDecoder& container) override;
    void encodeJSON(QMJSONKeyedEncoder& container) const override;
    bool isEqual(const QMWebMoment& other) const override;
};
