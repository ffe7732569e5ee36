#pragma once
// One file (or folder) of a diagnostics report, and the context source the
// generators that read the object store share.

#include "qmcoreservices_export.h"
#include "core/model/Store/QMManagedObjectContext.h"

#include "platform/foundation/QMError.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QMCORESERVICES_EXPORT QMDiagnosticFileGenerator {
public:
    virtual ~QMDiagnosticFileGenerator() = default;

    // The name of the file or folder the generator creates in the report
    // folder.
    virtual QString fileName() const = 0;
    // Writes the file at `url` (report folder + fileName()). Called on the
    // report queue, in parallel with the other generators.
    virtual QMStatus generateFileAtURL(const QUrl& url) = 0;
    // The class name the report's error log names the generator by.
    virtual QString className() const = 0;
};

// A new private-queue context of the store to read, or null when there is no
// store to read (the generator then writes nothing and succeeds).
using QMDiagnosticContextProvider = std::function<std::unique_ptr<QMManagedObjectContext>()>;

// A private-queue context of the shared store stack (the shared data
// model); null without one.
QMCORESERVICES_EXPORT std::unique_ptr<QMManagedObjectContext> QMDiagnosticSharedDataModelContext();
