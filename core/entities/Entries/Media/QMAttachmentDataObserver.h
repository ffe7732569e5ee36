#pragma once
// Tells a view when attachments it shows got their file or their thumbnail:
// watches one context's objects-did-change notifications and calls its
// handler once per qualifying change, with the entry and the attachment.
// One change event may report an attachment more than once (its file and
// its thumbnail); handlers take repeats.
//
// The handler is held weakly: once it is gone changes are ignored. The
// observer lives on its context's queue (the notification's thread).

#include "qmcoreentities_export.h"
#include "platform/foundation/Notifications/ObserverToken.h"

#include <QList>

#include <memory>
#include <optional>

namespace platform {
class ManagedObjectContext;
struct Notification;
}
class QMAttachment;
class QMEntry;

class QMCOREENTITIES_EXPORT QMAttachmentDataChangeHandler {
public:
    virtual ~QMAttachmentDataChangeHandler() = default;
    virtual void entryAttachmentDataLoaded(QMEntry* entry, QMAttachment* attachment) = 0;
};

class QMCOREENTITIES_EXPORT QMAttachmentDataObserver {
public:
    // Every attachment of `context`.
    QMAttachmentDataObserver(
        platform::ManagedObjectContext& context, std::weak_ptr<QMAttachmentDataChangeHandler> handler);
    // The attachments of the list (matched by identifier; two missing ones
    // match), all taken to live in the first one's context. None for an
    // empty list or a first attachment of no context.
    static std::unique_ptr<QMAttachmentDataObserver> make(
        const QList<QMAttachment*>& attachments, std::weak_ptr<QMAttachmentDataChangeHandler> handler);

    QMAttachmentDataObserver(const QMAttachmentDataObserver&) = delete;
    QMAttachmentDataObserver& operator=(const QMAttachmentDataObserver&) = delete;

    void objectsDidChange(const platform::Notification& notification);

private:
    bool isWatched(QMAttachment* attachment) const;
    void notify(QMAttachment* attachment) const;

    std::weak_ptr<QMAttachmentDataChangeHandler> m_handler;
    // The identifiers of the watched attachments; none: every attachment.
    std::optional<QList<std::optional<QString>>> m_identifiers;
    platform::ObserverToken m_token;
};
