#pragma once
// Whether opening the shared store catches the search index up with what
// other processes wrote at once (the default), or leaves the moment to the
// program: the main application asks for it once its first window is
// drawn and the journal statistics it shows are counted, since the catch-up
// reads every entry through the store's one reader and the window's first
// rows and counts would wait behind it.

// Set before the store opens.
QMCORESERVICES_EXPORT void QMSetSearchCatchUpDeferred(bool deferred);
QMCORESERVICES_EXPORT bool QMSearchCatchUpDeferred();
#include "qmcoreservices_export.h"
#include <functional>

// Catches the shared data model's index up now, or as soon as its search
// maintainer is set up; `caughtUp`, when given, runs on a queue of the
// maintainer once that catch-up has written its rows. Each call catches up
// again, which writes nothing when nothing changed since.
QMCORESERVICES_EXPORT void QMCatchUpSearchIndex(std::function<void()> caughtUp = {});
// Whether the catch-up is deferred and no catch-up asked since has ended:
// a search begun now should wait for one (QMCatchUpSearchIndex) or miss
// what other processes wrote.
QMCORESERVICES_EXPORT bool QMSearchCatchUpPending();
