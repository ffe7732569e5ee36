// The end-to-end device program's output: one JSON line per command, the ending failure, and the
// main-queue wait.
#include "core/sync/Sync/tests/e2eclient/QMSyncE2EOutput.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueRunner.h"

#include <QJsonDocument>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace e2eclient {

using namespace std::chrono_literals;

namespace {

// How long one step may take before the run gives up.
constexpr auto kStepBound = 60s;

} // namespace

void printLine(const QJsonObject& line)
{
    std::fputs(QJsonDocument(line).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void fail(const QString& message)
{
    printLine({ { QStringLiteral("error"), message } });
    std::_Exit(1);
}

bool waitOnMain(const std::function<bool()>& done)
{
    const bool held = platform::runMainQueueUntil(done, kStepBound);
    platform::DispatchQueue::drainMainQueue();
    return held;
}

} // namespace e2eclient
