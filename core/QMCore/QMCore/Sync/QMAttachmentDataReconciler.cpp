#include "QMCore/Sync/QMAttachmentDataReconciler.h"

#include "QMCore/DataModel/QMDataModel.h"

QMAttachmentDataReconciler::QMAttachmentDataReconciler(QMDataModel& dataModel)
    : m_context(dataModel.contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue))
{
}

QMAttachmentDataReconciler::~QMAttachmentDataReconciler()
{
    // Work queued on the context runs before it goes.
    m_context->performAndWait([] {});
}

void QMAttachmentDataReconciler::reconcileAttachmentsWithFilesystem()
{
    if (QMDataModel::isTestHost())
        return;
    // Nothing to reconcile until attachment files are kept.
    m_context->perform([] {});
}
