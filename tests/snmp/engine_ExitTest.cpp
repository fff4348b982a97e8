// The engine's worker threads at process exit: every one has ended completely, its per-thread
// clean-up included, before the process's own clean-up runs. A library's thread-exit handler that is
// still running when the process tears that library down reads freed memory.
#include "snmp/engine/SnmpTransport.h"

#include "Agents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Stands for a library's per-thread state: its clean-up runs when the thread ends, and takes a while.
struct SlowThreadCleanUp {
    ~SlowThreadCleanUp()
    {
        std::this_thread::sleep_for(300ms);
        std::fputs("worker thread ended\n", stdout);
        std::fflush(stdout);
    }
};

// In the probe process (the test binary started again with TQX_EXIT_PROBE set): one job on a worker,
// then the process ends the normal way, running its static clean-up.
const bool g_bProbe = [] {
    if (!std::getenv("TQX_EXIT_PROBE"))
        return false;
    std::atomic<bool> done{false};
    snmpengine::RunOnWorker([&done] {
        thread_local SlowThreadCleanUp state;
        (void)&state;
        done = true;
    });
    while (!done)
        std::this_thread::sleep_for(1ms);
    std::fputs("exiting\n", stdout);
    std::fflush(stdout);
    std::exit(0);
}();

TEST(EngineExit, WorkerThreadsHaveEndedBeforeTheProcessDoes)
{
    ASSERT_FALSE(g_bProbe);
    tqxtest::ChildProcess probe;
    ASSERT_TRUE(probe.start({"/proc/self/exe"}, {"TQX_EXIT_PROBE=1"}));
    EXPECT_EQ(probe.waitForExit(30s), 0);
    const std::string out = probe.output();
    EXPECT_NE(out.find("exiting\nworker thread ended\n"), std::string::npos) << out;
}

} // namespace
