// A moment list element: picking its kind by "type", empty wrappers with a warning, coding and
// hashing.
#include "core/sync/WebRecords/Moments/QMWebMomentDecodingWrapper.h"

#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/sync/WebRecords/Entries/QMWebEntryCodingSupport.h"
#include "core/sync/WebRecords/Moments/QMWebMomentKinds.h"
#include "core/sync/WebRecords/Moments/QMWebPDFAttachment.h"

namespace {

// Turns one JSON element into a moment of the right kind and back, reading the element in two
// passes. decodeJSON first takes only "type" through the list's own decoder, so a non-object or a
// type that is no string is reported there. It then passes the same element to wrapperReadKind,
// which reads it again through an isolated decoder and gives null if that fails. Encoding goes
// through the moment's virtual encodeJSON, so no kind has to be picked there.
template <typename Kind> std::shared_ptr<QMWebMoment> wrapperReadKind(const QMJSONValueDecoder& element)
{
    // A failure of the moment itself stays here: it drops the moment, not
    // the list.
    std::optional<QMJSONCodingError> failure;
    const QMJSONValueDecoder isolated = element.isolated(&failure);
    auto moment = std::make_shared<Kind>();
    QMJSONKeyedDecoder container = isolated.keyed();
    if (container.isValid())
        moment->decodeJSON(container);
    // decodeJSON returns nothing, so failures show up only here, after the whole read; a partly
    // filled moment is dropped.
    if (failure) {
        QMSyncEngineLogWarn("Unable to create moment from web record: %@", failure->description());
        return nullptr;
    }
    return moment;
}

} // namespace

void QMWebMomentDecodingWrapper::decodeJSON(QMJSONValueDecoder& decoder)
{
    // The early returns below assign nothing, so a reused wrapper would otherwise keep its old
    // moment.
    moment.reset();
    QMJSONKeyedDecoder container = decoder.keyed();
    if (!container.isValid())
        return;
    std::optional<QString> type;
    if (!container.decode("type", type))
        return;
    if (!type) {
        QMSyncEngineLogWarn("Unexpected moment type encountered: %@", QStringLiteral("(null)"));
        return;
    }
    if (*type == QLatin1String("image"))
        moment = wrapperReadKind<QMWebImage>(decoder);
    else if (*type == QLatin1String("audio"))
        moment = wrapperReadKind<QMWebAudio>(decoder);
    else if (*type == QLatin1String("video"))
        moment = wrapperReadKind<QMWebVideo>(decoder);
    else if (*type == QLatin1String("pdfAttachment"))
        moment = wrapperReadKind<QMWebPDFAttachment>(decoder);
    else
        QMSyncEngineLogWarn("Unexpected moment type encountered: %@", *type);
}

void QMWebMomentDecodingWrapper::encodeJSON(QMJSONValueEncoder& encoder) const
{
    if (!moment) {
        encoder.encodeNil();
        return;
    }
    QMJSONKeyedEncoder container = encoder.keyed();
    moment->encodeJSON(container);
}

size_t QMWebMomentDecodingWrapper::hash() const
{
    QMWebHasher hasher;
    hasher.combine(moment ? 1 : 0);
    if (moment)
        hasher.combine(moment->hash());
    return hasher.seed;
}
