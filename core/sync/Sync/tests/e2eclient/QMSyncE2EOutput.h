#pragma once
// What every part of the end-to-end device program shares: one JSON line
// per command on stdout, the failure that ends the run, and the wait for
// work that finishes on the main queue.

#include <QJsonObject>
#include <QString>

#include <functional>

namespace e2eclient {

// Prints `line` compactly and flushes it, so the test reads it even when the
// run is killed afterwards.
void printLine(const QJsonObject& line);

// Prints {"error": message} and ends the process with status 1.
[[noreturn]] void fail(const QString& message);

// Runs the main queue until `done` holds, at most one step's bound (a bound
// for a broken run, never a timing check); false when the bound passed.
bool waitOnMain(const std::function<bool()>& done);

} // namespace e2eclient
