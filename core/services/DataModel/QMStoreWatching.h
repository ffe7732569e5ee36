#pragma once
// Whether the stores a program opens watch for the writes of other processes.
//
// A store opened through the data model announces other processes' writes,
// from a thread that watches the store's folder. A program that ends right
// after its own save has no one to tell, and the watch costs it at its end:
// the kernel closes every inotify instance after a process's first only
// after a grace period (about 7 ms, a tenth of a short command's run).

#include "qmcoreservices_export.h"

// Stores opened from now on watch (the default) or not; those already open
// keep what they had.
QMCORESERVICES_EXPORT void QMSetStoresWatchOtherProcesses(bool watch);
QMCORESERVICES_EXPORT bool QMStoresWatchOtherProcesses();
