#pragma once
// Runs work on the event loop once a window has been exposed (and so drawn)
// for the first time: the journal statistics and the search index's
// catch-up wait for it so that the first window's rows do not queue behind
// them on the store's one reader.
// A window that goes before it is shown, or that stays hidden (started
// minimised, or behind the lock window), gets the work anyway: when it goes,
// or once `latest` has passed.

#include <QWidget>

#include <chrono>
#include <functional>

namespace QMXFirstExposure {

inline constexpr std::chrono::milliseconds defaultLatest { 10000 };

// A null window, or one already exposed, runs the work on the next turn of
// the event loop. The work runs once.
void watch(QWidget* window, std::function<void()> work, std::chrono::milliseconds latest = defaultLatest);

} // namespace QMXFirstExposure
