#pragma once
// The session client's request that runs one media request: identified by
// the media request's absolute identifier, archived with the media request
// whole. Copies share the media request.

#include "qmcoresync_export.h"
#include "core/entities/Attachments/QMNSMediaClientRequest.h"
#include "core/sync/NetServices/Sessions/QMNSURLSessionClientRequest.h"

class QMCORESYNC_TESTING_EXPORT QMNSURLMediaSessionClientRequest : public QMNSURLSessionClientRequest {
public:
    explicit QMNSURLMediaSessionClientRequest(std::shared_ptr<QMNSMediaClientRequest> clientRequest);
    explicit QMNSURLMediaSessionClientRequest(platform::KeyedUnarchiver& unarchiver);

    const std::shared_ptr<QMNSMediaClientRequest>& clientRequest() const { return m_clientRequest; }

    std::shared_ptr<QMNSURLSessionClientRequest> copy() const override;
    QString className() const override { return QStringLiteral("QMNSURLMediaSessionClientRequest"); }
    void encode(platform::KeyedArchiver& archiver) const override;

private:
    std::shared_ptr<QMNSMediaClientRequest> m_clientRequest;
};
