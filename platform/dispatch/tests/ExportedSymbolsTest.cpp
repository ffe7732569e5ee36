// The dispatch library offers other libraries its queues, not the cores,
// schedulers and pools behind them: a program that loads it finds only what
// its headers mark as offered.

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

struct SymbolCase {
    const char* what;
    const char* symbol;
    bool offered;
};

const SymbolCase kSymbolCases[] = {
    { "DispatchQueue::main()", "_ZN8platform13DispatchQueue4mainEv", true },
    { "DispatchQueue::serial(...)", "_ZN8platform13DispatchQueue6serialERK7QStringNS_16QualityOfServiceE", true },
    { "detail::DelayScheduler::shared()", "_ZN8platform6detail14DelayScheduler6sharedEv", false },
    { "detail::DelayScheduler::run()", "_ZN8platform6detail14DelayScheduler3runEv", false },
    { "detail::SerialQueueCore::scheduleDrain()", "_ZN8platform6detail15SerialQueueCore13scheduleDrainEv", false },
};

TEST(DispatchExports, offers_its_queues_and_hides_their_internal_cores)
{
    // The test program links the library, so it is loaded already.
    void* library = ::dlopen("libplatform_dispatch.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << ::dlerror();
    for (const SymbolCase& c : kSymbolCases) {
        const bool found = ::dlsym(library, c.symbol) != nullptr;
        EXPECT_EQ(found, c.offered) << c.what << " (" << c.symbol << ")";
    }
    ::dlclose(library);
}

} // namespace
