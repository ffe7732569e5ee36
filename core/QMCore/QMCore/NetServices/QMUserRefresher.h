#pragma once
// Keeps the signed-in account's record fresh and asks the net services for a
// record-sync reset when the server wants one. The refresh itself comes with
// a later step; until then it only takes its place in the start order.

#include "QMCore/NetServices/QMPendingNetService.h"

#include <memory>

class QMBaseNetServices;

class QMUserRefresher final : public QMPendingNetService {
public:
    explicit QMUserRefresher(std::weak_ptr<QMBaseNetServices> netServices)
        : m_netServices(std::move(netServices))
    {
    }

    QString description() const override { return QStringLiteral("QMUserRefresher"); }

    // The net services it was made for (held weakly: they own it).
    std::shared_ptr<QMBaseNetServices> netServices() const { return m_netServices.lock(); }
    // Who learns of account changes; held weakly.
    std::shared_ptr<QMBaseNetServices> netDelegate() const { return m_netDelegate.lock(); }
    void setNetDelegate(std::weak_ptr<QMBaseNetServices> delegate) { m_netDelegate = std::move(delegate); }

private:
    std::weak_ptr<QMBaseNetServices> m_netServices;
    std::weak_ptr<QMBaseNetServices> m_netDelegate;
};
