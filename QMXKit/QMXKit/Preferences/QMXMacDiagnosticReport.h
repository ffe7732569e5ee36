#pragma once
// The diagnostics report of the desktop processes: the core's report
// generator with the logs of every process attached, the group and home
// folders' file statistics, and three sections of settings: "NSUserDefaults"
// (this program's own settings), "NSUserDefaults (group)" (the kit
// preferences) and "NSUbiquitousKeyValueStore" (the shared settings).
//
// The report leaves the machine, so settings that hold secrets are shown as
// present but redacted in every section (QMXDiagnosticSecretPreferenceNames).

#include "qmxkit_export.h"
#include "core/services/Diagnostics/QMDiagnosticReportGenerator.h"

#include <QStringList>

#include <memory>

// "PKCS12EncryptionPhrase" (the key-export pass phrase) and
// "mapTileURLTemplate" (whose query may carry the tile service's key), as
// property names of the preferences.
QMXKIT_EXPORT QStringList QMXDiagnosticSecretPreferenceNames();

// Requires the shared configuration (QuillmarkConfig) and the shared store.
QMXKIT_EXPORT std::shared_ptr<QMDiagnosticReportGenerator> QMDiagnosticReportGeneratorForMac();

// The three sections' bodies by title, as the generator receives them.
QMXKIT_EXPORT QMap<QString, QString> QMXMacDiagnosticReportSections();
