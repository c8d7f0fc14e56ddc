// Each hostile input class renders in bounded time. Growth is measured by
// bench/render; this test only catches a guard that stopped working, so its
// budget is generous (ten times what the benchmark expects) and it counts the
// thread's CPU time, not the wall clock of a busy machine.
#include "bench/render/hostile_inputs.h"
#include "services/render/render_md.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kSize = 256 * 1024;  // sanitizers slow every step tenfold
#else
constexpr std::size_t kSize = 1024 * 1024;
#endif
constexpr double kBudgetSeconds = 10.0;

double thread_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

class HostileClassTime : public testing::TestWithParam<tl::bench::HostileClass> {};

TEST_P(HostileClassTime, RendersWithinBudget) {
    const std::string text = GetParam().make(kSize);
    const double start = thread_cpu_seconds();
    const std::string html = tl::render::render_md(text);
    const double spent = thread_cpu_seconds() - start;
    EXPECT_LT(spent, kBudgetSeconds) << GetParam().name << " at " << text.size() << " bytes";
    EXPECT_FALSE(html.empty());
}

INSTANTIATE_TEST_SUITE_P(Render, HostileClassTime, testing::ValuesIn(tl::bench::hostile_classes()),
                         [](const auto& info) { return tl::bench::identifier_of(info.param); });

}  // namespace
