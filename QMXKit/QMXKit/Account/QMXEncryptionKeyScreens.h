#pragma once
// The three ways into the encryption-key screens from any window: the key
// import window, the key display sheet and the popover that explains
// end-to-end encryption.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Account/PrefsImportCryptoKeyViewController.h"

class QMXPopover;
class QObject;
class QWidget;

// Shows the key import window, or brings the one that exists forward.
QMXKIT_EXPORT void QMXShowEncryptionKeyImportPrompt(QWidget* window = nullptr);
// Shows the key display sheet on `window` (a window of its own without one).
QMXKIT_EXPORT void QMXShowEncryptionKey(QWidget* window);
// A new popover that explains end-to-end encryption (not shown yet).
QMXKIT_EXPORT QMXPopover* QMXCreateEncryptionInfoPopover(QObject* parent = nullptr);
