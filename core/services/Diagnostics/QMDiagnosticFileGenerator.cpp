// The report file generator base and the shared context source of store-reading generators.
#include "core/services/Diagnostics/QMDiagnosticFileGenerator.h"

#include "core/model/Store/QMStoreStack.h"

std::unique_ptr<QMManagedObjectContext> QMDiagnosticSharedDataModelContext()
{
    std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared();
    if (!stack)
        return nullptr;
    return stack->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
}
