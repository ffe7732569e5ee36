#pragma once
// What the report reads of subsystems that install themselves at start-up:
// the encryption key facade, the sync status file, and the support address.
// Each is process-wide and thread-safe to set and read.

#include "qmcoreservices_export.h"
#include "core/services/Diagnostics/QMDiagnosticFileGenerator.h"

#include <QString>

#include <functional>
#include <memory>

class QMCORESERVICES_EXPORT QMDiagnosticServices {
public:
    QMDiagnosticServices() = delete;

    // Whether this device holds the user's master key. False while the
    // encryption subsystem has installed no check (no key can exist then).
    static bool localMasterKeyExists();
    static void setLocalMasterKeyCheck(std::function<bool()> check);

    // A new sync-status generator ("syncStatus.json"); null while the sync
    // subsystem has installed no factory, and the report then has no such
    // file.
    using GeneratorFactory = std::function<std::shared_ptr<QMDiagnosticFileGenerator>()>;
    static std::shared_ptr<QMDiagnosticFileGenerator> makeSyncStatusGenerator();
    static void setSyncStatusGeneratorFactory(GeneratorFactory factory);

    // The address support mail goes to (a setting of the installation;
    // "support@quillmark.app" until one is set).
    static QString supportEmailAddress();
    static void setSupportEmailAddress(const QString& address);
};
