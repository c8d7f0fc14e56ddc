// The JSON form of read_md's answer for a document at the size limit: the
// table-driven writer against a plain per-element nlohmann::json array, in the
// same run on the same bytes. Prints MB/s of input for both and the ratio.
//
//   bench_read_md_json [MiB]   (default 64)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "services/commands/command_table.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class F>
double best_seconds(int runs, F&& work) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        if (took < best) best = took;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    const std::size_t size = mib * 1024 * 1024;

    // Markdown-like text with some high bytes, so every width of number shows.
    auto bytes = std::make_shared<tl::commands::Bytes>(size);
    std::mt19937 random(42);
    for (auto& b : *bytes) {
        const unsigned r = random() % 100;
        b = static_cast<std::uint8_t>(r < 90 ? 32 + random() % 95 : r < 95 ? 10 : 128 + random() % 128);
    }
    const tl::commands::Answer answer = tl::commands::Answer::ok_bytes(bytes);

    std::size_t table_length = 0;
    const double table_s = best_seconds(3, [&] { table_length = answer.to_json().size(); });

    std::size_t naive_length = 0;
    const double naive_s = best_seconds(1, [&] {
        nlohmann::json array = nlohmann::json::array();
        for (std::uint8_t b : *bytes) array.push_back(b);
        naive_length = array.dump().size();
    });

    if (table_length != naive_length) {
        std::fprintf(stderr, "writers disagree: %zu vs %zu characters\n", table_length, naive_length);
        return 1;
    }
    const double megabytes = static_cast<double>(size) / 1e6;
    std::printf("read_md JSON of %zu MiB (%zu characters)\n", mib, table_length);
    std::printf("  table writer:      %8.3f s  %8.1f MB/s\n", table_s, megabytes / table_s);
    std::printf("  nlohmann per byte: %8.3f s  %8.1f MB/s\n", naive_s, megabytes / naive_s);
    std::printf("  ratio (naive / table): %.1fx\n", naive_s / table_s);
    return 0;
}
