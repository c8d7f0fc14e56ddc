// Render benchmark. Prints, in one run:
//   1. every hostile input class at 1 MB and 2 MB: seconds per MB and the
//      growth when the input doubles (targets: <= 1 s/MB, <= 2.2x);
//   2. a realistic README-style document of 1 MB and its tenfold repetition
//      through render_md, cmark-gfm's own HTML renderer with the same
//      extensions, md4c (GitHub dialect) and markdown-it 14.1.0 under node,
//      as MB/s and as ratios to render_md (targets: >= 1.0x cmark-gfm,
//      >= 3x markdown-it).
// Times are CPU time of the best of several runs, so a busy machine shifts
// them less than wall-clock time would.
#include "bench/render/hostile_inputs.h"
#include "bench/render/readme_document.h"
#include "bench/render/render_peak.h"
#include "services/render/reference_render.h"
#include "services/render/render_md.h"

#include <malloc.h>
#include <md4c-html.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

constexpr double kMB = 1024.0 * 1024.0;

double thread_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double best_of(int runs, const std::function<void()>& work) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const double start = thread_cpu_seconds();
        work();
        best = std::min(best, thread_cpu_seconds() - start);
    }
    return best;
}

// Memory, in MB, that one render of text adds at its peak.
double peak_mb_of_render(const std::string& text) {
    const long grown = tl::bench::peak_bytes_of([&] { tl::render::render_md(text); });
    return grown < 0 ? -1 : static_cast<double>(grown) / kMB;
}

void hostile_classes() {
    std::printf(
        "hostile classes (CPU s, best of 2; MB a render adds at its peak)\n"
        "%-26s %8s %8s %8s %7s %8s %8s %7s\n",
        "class", "1 MB", "2 MB", "s/MB", "x2", "peak 1", "peak 2", "x2");
    int failures = 0;
    for (const auto& c : tl::bench::hostile_classes()) {
        const std::string one = c.make(1 << 20), two = c.make(2 << 20);
        const double t1 = best_of(2, [&] { tl::render::render_md(one); });
        const double t2 = best_of(2, [&] { tl::render::render_md(two); });
        const double m1 = peak_mb_of_render(one), m2 = peak_mb_of_render(two);
        const double per_mb = t2 / (static_cast<double>(two.size()) / kMB);
        // Growth means little when both times are within timer noise.
        const double growth = t1 > 0.01 ? t2 / t1 : 2.0;
        const double memory_growth = m1 > 0 ? m2 / m1 : 0;
        const bool ok = per_mb <= 1.0 && growth <= 2.2 && memory_growth <= 2.2;
        failures += !ok;
        std::printf("%-26s %8.3f %8.3f %8.3f %7.2f %8.0f %8.0f %7.2f%s\n", c.name, t1, t2, per_mb, growth, m1,
                    m2, memory_growth, ok ? "" : "  OVER TARGET");
    }
    std::printf("%d class(es) over target\n\n", failures);
}

std::string render_md4c(const std::string& text) {
    std::string out;
    md_html(
        text.data(), static_cast<MD_SIZE>(text.size()),
        [](const MD_CHAR* data, MD_SIZE size, void* user) {
            static_cast<std::string*>(user)->append(data, size);
        },
        &out, MD_DIALECT_GITHUB, 0);
    return out;
}

// markdown-it under node, timed by its own script; -1 when node or the
// package is missing.
double markdown_it_seconds(const std::string& text, int runs) {
    const std::filesystem::path dir = std::filesystem::path(TL_SOURCE_DIR) / "bench" / ".out";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "render-input.md";
    std::ofstream(file, std::ios::binary) << text;
    const std::string command = "node \"" + std::string(TL_SOURCE_DIR) +
                                "/bench/render/markdown_it_bench.mjs\" \"" + file.string() + "\" " +
                                std::to_string(runs);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char line[256] = {};
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    const char* seconds = got ? std::strstr(line, "\"seconds\":") : nullptr;
    return seconds ? std::atof(seconds + 10) : -1;
}

void realistic_document() {
    const std::string one = tl::bench::readme_document(1 << 20);
    std::string ten;
    for (int i = 0; i < 10; ++i) ten += one;
    struct Row {
        const char* name;
        double mbs[2];
    };
    Row rows[4] = {{"render_md", {}},
                   {"cmark-gfm own renderer", {}},
                   {"md4c (GitHub dialect)", {}},
                   {"markdown-it 14.1.0", {}}};
    const std::string* inputs[2] = {&one, &ten};
    for (int i = 0; i < 2; ++i) {
        const std::string& text = *inputs[i];
        const double mb = static_cast<double>(text.size()) / kMB;
        const std::function<void()> renderers[3] = {
            [&] { tl::render::render_md(text); },
            [&] { tl::render::render_with_cmark_gfm(text, tl::render::ReferenceDialect::Gfm); },
            [&] { render_md4c(text); },
        };
        // Interleaved rounds, so a burst of load elsewhere hits every renderer
        // alike; the best round of each counts.
        double best[3] = {1e30, 1e30, 1e30};
        for (int round = 0; round < (i == 0 ? 7 : 3); ++round) {
            for (int r = 0; r < 3; ++r) best[r] = std::min(best[r], best_of(1, renderers[r]));
        }
        for (int r = 0; r < 3; ++r) rows[r].mbs[i] = mb / best[r];
        const double it = markdown_it_seconds(text, i == 0 ? 5 : 2);
        rows[3].mbs[i] = it > 0 ? mb / it : 0;
    }
    std::printf("realistic document: %.2f MB and %.2f MB (MB/s; ratio = render_md / other)\n",
                one.size() / kMB, ten.size() / kMB);
    std::printf("%-24s %10s %10s %10s %10s\n", "renderer", "1x MB/s", "10x MB/s", "ratio 1x", "ratio 10x");
    for (const Row& r : rows) {
        std::printf("%-24s %10.1f %10.1f", r.name, r.mbs[0], r.mbs[1]);
        for (int i = 0; i < 2; ++i) {
            if (r.mbs[i] > 0) {
                std::printf(" %10.2f", rows[0].mbs[i] / r.mbs[i]);
            } else {
                std::printf(" %10s", "n/a");
            }
        }
        std::printf("\n");
    }
    std::printf("targets: render_md >= 1.0x cmark-gfm's renderer, >= 3x markdown-it\n");
}

}  // namespace

// With glibc's defaults, freeing a large tree hands its pages back to the
// system and the next parse faults them in again, which on some virtual
// machines costs more than the parse and grows faster than the input. This
// option keeps freed memory in the process so the figures show the parser.
void keep_freed_memory() {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 256 << 20);
}

// Writes one hostile class ("readme": the realistic document) at a size to
// standard output, for measuring a whole process
// (bench/render/process_peaks.sh); false when there is no such class.
bool write_class(const std::string& name, std::size_t size) {
    if (name == "readme") {
        const std::string text = tl::bench::readme_document(size);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return true;
    }
    for (const auto& c : tl::bench::hostile_classes()) {
        if (name != c.name) continue;
        const std::string text = c.make(size);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return true;
    }
    std::fprintf(stderr, "no hostile class %s\n", name.c_str());
    return false;
}

// Usage: bench_render [hostile|realistic] [--keep-memory]
//        bench_render write CLASS|readme BYTES
int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "write")
        return write_class(argv[2], std::strtoull(argv[3], nullptr, 10)) ? 0 : 2;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--keep-memory") {
            keep_freed_memory();
            std::printf("(freed memory kept in the process)\n");
        } else {
            only = arg;
        }
    }
    if (only.empty() || only == "hostile") hostile_classes();
    if (only.empty() || only == "realistic") realistic_document();
    return 0;
}
