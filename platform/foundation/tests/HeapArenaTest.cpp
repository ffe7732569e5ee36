// Threads started after one heap arena is shared allocate from the main heap; by default they get their own.
#include "platform/foundation/Process/HeapRetention.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <cstdlib>
#include <thread>

namespace {

// The address sanitizer's runtime, when the test program is linked with it.
extern "C" void __asan_init() __attribute__((weak));

// Whether `address` lies in the brk heap ("[heap]" in the process's maps),
// the main arena's; every other arena is a mapping of its own.
bool inBrkHeap(quintptr address)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        if (!line.endsWith("[heap]"))
            continue;
        const QList<QByteArray> range = line.left(line.indexOf(' ')).split('-');
        if (range.size() == 2 && address >= range[0].toULongLong(nullptr, 16)
            && address < range[1].toULongLong(nullptr, 16))
            return true;
    }
    return false;
}

bool newThreadAllocatesFromBrkHeap()
{
    bool fromBrkHeap = false;
    std::thread([&fromBrkHeap] {
        void* block = std::malloc(200);
        fromBrkHeap = inBrkHeap(reinterpret_cast<quintptr>(block));
        std::free(block);
    }).join();
    return fromBrkHeap;
}

constexpr char kChildVariable[] = "QM_HEAP_ARENA_CHILD";

// Runs the child half below in a fresh process (no thread has made an
// arena there yet); whether it passed.
bool childPasses(const QString& mode)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), mode);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QFile::symLinkTarget(QStringLiteral("/proc/self/exe")), { QStringLiteral("--gtest_filter=HeapArenaChild.*") });
    if (!child.waitForFinished(60000))
        return false;
    const QByteArray output = child.readAll();
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && output.contains("[  PASSED  ] 1 test")
        && !output.contains("SKIPPED");
}

} // namespace

TEST(HeapArenaChild, thread_heap_as_the_mode_asks)
{
    const QByteArray mode = qgetenv(kChildVariable);
    if (mode.isEmpty())
        GTEST_SKIP() << "the half HeapArenaTest runs in a process of its own";
    if (mode == "shared")
        platform::shareOneHeapArena();
    EXPECT_EQ(newThreadAllocatesFromBrkHeap(), mode == "shared");
}

TEST(HeapArenaTest, threads_started_after_sharing_allocate_from_the_main_heap)
{
    if (&__asan_init != nullptr)
        GTEST_SKIP() << "the address sanitizer brings an allocator of its own";
    // Without the call a new thread's blocks come from an arena of its own,
    // so the check below tells the two apart.
    EXPECT_TRUE(childPasses(QStringLiteral("default")));
    EXPECT_TRUE(childPasses(QStringLiteral("shared")));
}
