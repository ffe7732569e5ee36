// What an entry inserted and discarded before a save keeps, as the editor
// and the quick entry make and drop them many times in one context, each
// asking for its place and weather as a new entry does: a small shell
// only, whichever way it was discarded.
//
// The C library's allocator keeps freed blocks in per-thread caches and
// counts them as in use; which worker threads ran the place and weather
// requests, and what they freed, changed the count by up to 80 KB between
// runs. The measurement therefore runs in a process of its own whose
// allocator keeps no such caches (the sanitizer's allocator counts only what
// is allocated).

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/testsupport/SelfProcess.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <functional>

// The sanitizer runtime's own count where it replaces malloc, else glibc's.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

std::size_t heapBytesInUse()
{
    if (__sanitizer_get_current_allocated_bytes)
        return __sanitizer_get_current_allocated_bytes();
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void makeAndDiscard(platform::ManagedObjectContext& context, QMJournal* journal, QMTag* tag, int count,
    const std::function<void(platform::ManagedObjectContext&, QMEntry*)>& discard)
{
    for (int i = 0; i < count; ++i) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(journal);
        entry->setMarkdownText(QStringLiteral("Draft %1 with a few words of its own").arg(i));
        entry->setTags({ tag });
        // As every new entry of the application asks for its place and weather.
        entry->fetchCurrentLocationAndWeather(QDateTime(), {});
        context.processPendingChanges();
        discard(context, entry);
        context.processPendingChanges();
        // What the fetches hand back to the entry's queue arrives, as it
        // does in the running program.
        platform::DispatchQueue::drainMainQueue();
    }
}

// Run by the test below in a process of its own.
TEST(QMEntryDiscardMemoryProcess, DISABLED_measure)
{
    const struct {
        const char* way;
        std::function<void(platform::ManagedObjectContext&, QMEntry*)> discard;
    } ways[] = {
        { "deleted", [](platform::ManagedObjectContext& c, QMEntry* e) { c.deleteObject(e); } },
        { "rolled back", [](platform::ManagedObjectContext& c, QMEntry*) { c.rollback(); } },
    };
    constexpr int count = 300;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        QMTestStore store;
        platform::ManagedObjectContext& context = store.mainContext();
        QMJournal* journal = QMJournal::defaultJournalInContext(context);
        QMTag* tag = QMTag::tagWithName(QStringLiteral("draft"), context);
        QMTestStore::save(context);
        // Caches and statements settle in a first round.
        makeAndDiscard(context, journal, tag, 30, way.discard);
        const std::size_t before = heapBytesInUse();
        makeAndDiscard(context, journal, tag, count, way.discard);
        const double perEntry = (double(heapBytesInUse()) - double(before)) / count;
        EXPECT_LT(perEntry, 768) << "bytes kept per discarded entry";
    }
}

TEST(QMEntryDiscardMemory, an_entry_discarded_before_a_save_keeps_only_a_small_shell)
{
    const testsupport::SelfRun run
        = testsupport::runSelf(QStringLiteral("QMEntryDiscardMemoryProcess.DISABLED_measure"),
            { { QStringLiteral("GLIBC_TUNABLES"), QStringLiteral("glibc.malloc.tcache_count=0") } });
    EXPECT_TRUE(run.helperPassed()) << run.output.toStdString();
}

} // namespace
