#pragma once
// Qt's own messages, and those of the platform libraries that sit below the
// logger, go to the system's loggers: debug, info and warning messages at
// those levels, critical and fatal ones as errors, written before the call
// returns (a fatal message's line is on disk before the process stops).
// Each process installs the bridge first thing in its start-up.
//
// Messages that cannot go to the loggers go to the handler that was there
// before: those raised while a logger runs (a logger's own warning would
// otherwise feed itself), those raised inside the bridge itself, and all of
// them while no logger is installed, so nothing is lost before logging is
// set up.

#include "qmcorefoundation_export.h"

// Installs the bridge; while it is installed, later calls do nothing.
QMCOREFOUNDATION_EXPORT void QMInstallQtMessageHandler();
// Puts back the handler that was there before (tests end with it).
QMCOREFOUNDATION_EXPORT void QMRemoveQtMessageHandler();
