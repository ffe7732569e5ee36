#pragma once
// The attachments (photos, videos, audio, PDF documents) of the entries an
// entry list shows, as one flat array in the list's date order (then by
// their order in the entry), refetched when the list's criteria change,
// when a batch of the list's changes inserts, deletes or moves entries (a
// batch of updates only does not), and when attachments of the list's
// context change; the delegate is told after each refetch.
//
// The media flags of the criteria act twice: the entries must have every
// flagged kind, and only attachments of a flagged kind are listed (all
// kinds without flags). Use on the list's context queue (the main queue).

#include "qmcoreservices_export.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

class QMAttachment;
class QMFilteredEntriesResultsController;
class QMMediaResultsController;

class QMCORESERVICES_EXPORT QMMediaResultsControllerDelegate {
public:
    virtual ~QMMediaResultsControllerDelegate() = default;
    virtual void mediaDataSourceDidChange(QMMediaResultsController& controller) = 0;
};

class QMCORESERVICES_EXPORT QMMediaResultsController : public std::enable_shared_from_this<QMMediaResultsController> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    static std::shared_ptr<QMMediaResultsController> create(std::shared_ptr<QMFilteredEntriesResultsController> filter);
    explicit QMMediaResultsController(Passkey);
    ~QMMediaResultsController();
    QMMediaResultsController(const QMMediaResultsController&) = delete;
    QMMediaResultsController& operator=(const QMMediaResultsController&) = delete;

    const std::shared_ptr<QMFilteredEntriesResultsController>& filter() const { return m_filter; }
    // Observes the new list (null: none) instead of the previous one.
    void setFilter(std::shared_ptr<QMFilteredEntriesResultsController> filter);

    // Not owned; must outlive the controller or be reset first.
    void setDelegate(QMMediaResultsControllerDelegate* delegate) { m_delegate = delegate; }

    // Also react to updated and refreshed attachments (true by default).
    bool notifyForChangedAttachments() const { return m_notifyForChangedAttachments; }
    void setNotifyForChangedAttachments(bool notify) { m_notifyForChangedAttachments = notify; }

    // None after a failed fetch; the counts then read 0.
    const std::optional<QList<QMAttachment*>>& fetchedAttachments() const { return m_fetchedAttachments; }
    qsizetype numberOfAttachments() const;
    QMAttachment* attachmentAtIndex(qsizetype index) const;
    // -1 when not listed.
    qsizetype indexOfAttachment(QMAttachment* attachment) const;
    // The attachments updated or refreshed by the last context change that
    // involved attachments; read it in mediaDataSourceDidChange.
    const QList<QMAttachment*>& changedAttachments() const { return m_changedAttachments; }

    void updateFetchedMedia();

private:
    void didChange();
    void filterChanged();
    void matchingEntriesChanged(const platform::Notification& notification);
    void objectsChanged(const platform::Notification& notification);

    std::shared_ptr<QMFilteredEntriesResultsController> m_filter;
    QMMediaResultsControllerDelegate* m_delegate = nullptr;
    bool m_notifyForChangedAttachments = true;
    std::optional<QList<QMAttachment*>> m_fetchedAttachments;
    QList<QMAttachment*> m_changedAttachments;
    std::vector<platform::ObserverToken> m_tokens;
};
