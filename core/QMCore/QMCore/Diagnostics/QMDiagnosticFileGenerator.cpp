#include "QMCore/Diagnostics/QMDiagnosticFileGenerator.h"

#include "QMCore/DataModel/QMDataModel.h"

std::unique_ptr<QMManagedObjectContext> QMDiagnosticSharedDataModelContext()
{
    std::shared_ptr<QMDataModel> dataModel = QMDataModel::sharedDataModel();
    if (!dataModel)
        return nullptr;
    return dataModel->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
}
