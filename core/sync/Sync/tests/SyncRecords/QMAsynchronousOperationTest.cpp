// Cancelling an asynchronous operation logs verbosely and leaves it running.
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Logging/QMLogFormatter.h"
#include "core/model/Store/tests/LogCapture.h"
#include "core/model/SyncRecords/QMAsynchronousOperation.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Takes one operation through start, cancel and an explicit finish, and checks its state flags
// between the steps. The subclass supplies a main that marks itself executing and returns, so the
// operation stays in flight until the test calls markFinished. A log capture made before the start
// supplies the records in which the cancel message is looked up.
class QMAsynchronousOperationTestWork : public QMAsynchronousOperation {
public:
    void main() override { markExecuting(); } // finishes only when told
    const char* typeName() const override { return "QMAsynchronousOperationTestWork"; }
};

TEST(QMAsynchronousOperation, cancelling_logs_verbosely_and_leaves_a_running_operation_running)
{
    // The level belongs to the shared default formatter, so it is kept here and put back at the
    // end for later tests.
    const unsigned long savedLevel = QMLogFormatter::defaultFormatter()->logLevel();
    QMLogFormatter::defaultFormatter()->setLogLevel(QMLogLevelAll);
    storeside::LogCapture log;
    QMAsynchronousOperationTestWork operation;
    operation.start();
    EXPECT_TRUE(operation.isAsynchronous());
    EXPECT_TRUE(operation.isExecuting());

    operation.cancel();
    EXPECT_TRUE(operation.isCancelled());
    EXPECT_TRUE(operation.isExecuting());
    EXPECT_FALSE(operation.isFinished());
    const auto records = log.records();
    const auto line = std::find_if(records.begin(), records.end(), [](const platform::LogMessage& m) {
        return m.message == QStringLiteral("Cancelling a QMAsynchronousOperation: QMAsynchronousOperationTestWork");
    });
    // Asserted because the next check dereferences the iterator.
    ASSERT_NE(line, records.end());
    EXPECT_EQ(line->flag, (unsigned long)QMLogFlagVerbose);

    operation.markFinished();
    EXPECT_FALSE(operation.isExecuting());
    EXPECT_TRUE(operation.isFinished());
    QMLogFormatter::defaultFormatter()->setLogLevel(savedLevel);
}

} // namespace
