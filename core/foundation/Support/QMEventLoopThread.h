#pragma once
// A thread running its own Qt event loop (the network threads) that ends
// before the application object goes: at exit none of them is still
// handling events while the process tears down what those events touch.

#include "qmcorefoundation_export.h"
#include <QString>

#include <memory>

class QThread;

// Starts a thread named `name`. Whoever holds the last reference may drop
// it only after the thread has finished (quit and wait); the thread is
// deleted with that reference. While the application ends, every such
// thread still running is asked to quit and awaited for a short while.
QMCOREFOUNDATION_EXPORT std::shared_ptr<QThread> QMStartEventLoopThread(const QString& name);
