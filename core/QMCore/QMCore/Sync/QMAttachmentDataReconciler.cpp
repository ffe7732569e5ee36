#include "QMCore/Sync/QMAttachmentDataReconciler.h"

#include "QMCore/Store/QMStoreStack.h"

QMAttachmentDataReconciler::QMAttachmentDataReconciler(QMStoreStack& stack)
    : m_context(stack.contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue))
{
}

QMAttachmentDataReconciler::~QMAttachmentDataReconciler()
{
    // Work queued on the context runs before it goes.
    m_context->performAndWait([] {});
}

void QMAttachmentDataReconciler::reconcileAttachmentsWithFilesystem()
{
    if (QMStoreStack::isTestHost())
        return;
    // Nothing to reconcile until attachment files are kept.
    m_context->perform([] {});
}
