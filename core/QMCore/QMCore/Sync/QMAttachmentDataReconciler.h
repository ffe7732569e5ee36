#pragma once
// Reconciles attachment records with their files.
//
// Stand-in until local maintenance is built: it owns its context and runs
// the (empty) reconciliation asynchronously on it.

#include "QMCore/Store/QMManagedObjectContext.h"

#include <memory>

class QMStoreStack;

class QMAttachmentDataReconciler {
public:
    // A private context from the store stack's (the data model's) contextWithConcurrencyType.
    explicit QMAttachmentDataReconciler(QMStoreStack& stack);
    ~QMAttachmentDataReconciler();

    // Skipped in a test host; otherwise asynchronously on the reconciler's
    // context. The reconciler must live until that work ran.
    void reconcileAttachmentsWithFilesystem();

private:
    std::unique_ptr<QMManagedObjectContext> m_context;
};
