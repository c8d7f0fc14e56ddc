// render_md runs from several threads at once with the same results as alone.
// Parses run without a lock: each parser keeps its own table of the
// characters inlines stop at (a shared one made the extensions' syntax —
// tables, ~~, ^, autolinks — come and go between threads), and what an
// extension remembers while it reads a block is kept per thread.
#include "services/render/render_md.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::string repeated(const std::string& unit, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += unit;
    return s;
}

TEST(RenderConcurrency, ParallelCallsMatchSerialOutput) {
    // Long enough that parses overlap; each uses every extension's syntax.
    const std::string paragraph = "~~gone~~ 2^10^ www.example.com me@example.org *em* [l](u)\n";
    const std::vector<std::string> documents = {
        repeated(paragraph, 1500),
        repeated("| a | b |\n|---|---|\n| ~~1~~ | x^2^ |\n\n", 1000),
        "# A\n\n~~gone~~ 2^10^ www.example.com me@example.org\n\n| a | b |\n|---|---|\n| 1 | 2 |\n",
        "Term\n: def\n\n- [x] done\n\nnote[^1]\n\n[^1]: n\n",
        std::string(2000, '~') + " x^y^ ~~z~~\n",
        // Formulas: the extension remembers its scans while a block is read.
        "| h | i | j |\n|---|---|---|\n" + repeated("| $a$ | $b | \\\\(c\\\\) |\n", 800) +
            repeated("$x$ and $y and $$z$$\n\n", 800),
    };
    std::vector<std::string> expected;
    for (const auto& d : documents) expected.push_back(tl::render::render_md(d));

    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round) {
                const std::size_t i = static_cast<std::size_t>(round + t) % documents.size();
                if (tl::render::render_md(documents[i]) != expected[i]) ++mismatches[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
