#pragma once
// Makes the store's claims about media files agree with the disk: an
// attachment or thumbnail that says its data is present while no file named
// by its digest is in the storage folders is marked as missing its data, so
// that the media and thumbnail download scans fetch it again. Files no record
// names are left to the clean-up; nothing is ever deleted or created here.

#include "qmcoresync_export.h"
#include "core/model/Store/QMManagedObjectContext.h"

#include <memory>

class QMStoreStack;

class QMCORESYNC_EXPORT QMAttachmentDataReconciler {
public:
    // A private context from the store stack's (the data model's) contextWithConcurrencyType.
    explicit QMAttachmentDataReconciler(QMStoreStack& stack);
    // Waits for a scheduled reconciliation to end.
    ~QMAttachmentDataReconciler();
    QMAttachmentDataReconciler(const QMAttachmentDataReconciler&) = delete;
    QMAttachmentDataReconciler& operator=(const QMAttachmentDataReconciler&) = delete;

    // Schedules the reconciliation on the reconciler's context and returns at once.
    void reconcileAttachmentsWithFilesystem();

private:
    std::unique_ptr<QMManagedObjectContext> m_context;
};
