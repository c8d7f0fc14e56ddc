// The window-state store: what it reads back, what it refuses, and that a
// write never leaves a partial file.
#include "host/window_state.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "temp_dir.h"

namespace tl::host {
namespace {

std::string read_all(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(WindowStateStore, RoundTripsEveryKindPerLabel) {
    test::TempDir dir;
    const std::string file = dir / "cfg/tallowenmd/.window-state.json";  // folders made on save
    WindowStateStore store(file);
    const WindowState main{-20, 40, 900, 700, true, false, false, true};
    const WindowState doc{700, 300, 800, 600, false, true, true, false};
    store.put("main", main);
    store.put("doc-12", doc);
    ASSERT_EQ(store.save(), "");

    WindowStateStore again(file);
    again.load();
    EXPECT_EQ(again.find("main"), main);
    EXPECT_EQ(again.find("doc-12"), doc);
    EXPECT_FALSE(again.find("doc-1"));
    // Only the store file is left behind: the temporary one was renamed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "cfg/tallowenmd"),
                            std::filesystem::directory_iterator{}),
              1);
}

TEST(WindowStateStore, UnreadableFilesMeanNoStoredState) {
    const char* cases[] = {
        "", "{", "null", "[1,2]", "{\"main\": 5}", "\xff\xfe garbage", "{\"main\": {\"x\": 1}}"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        test::TempDir dir;
        WindowStateStore store(dir.write("state.json", text));
        store.load();
        EXPECT_FALSE(store.find("main"));
    }
    test::TempDir dir;
    WindowStateStore missing(dir / "absent.json");
    missing.load();
    EXPECT_FALSE(missing.find("main"));
}

TEST(WindowStateStore, BadEntriesAreSkippedOneByOne) {
    test::TempDir dir;
    WindowStateStore store(dir.write("state.json", R"({
        "main":  {"x": 1, "y": 2, "width": 300, "height": 200},
        "doc-1": {"x": 1, "y": 2, "width": 0, "height": 200},
        "doc-2": {"x": "1", "y": 2, "width": 300, "height": 200},
        "doc-3": {"x": 1, "y": 2, "width": 300, "height": 99999999999},
        "doc-4": {"x": 5, "y": 6, "width": 30, "height": 20, "maximized": "yes"}
    })"));
    store.load();
    const WindowState defaults_of_flags{1, 2, 300, 200, false, true, true, false};
    EXPECT_EQ(store.find("main"), defaults_of_flags);
    EXPECT_FALSE(store.find("doc-1"));
    EXPECT_FALSE(store.find("doc-2"));
    EXPECT_FALSE(store.find("doc-3"));
    // A flag of the wrong type falls back to its default; the geometry stays.
    ASSERT_TRUE(store.find("doc-4"));
    EXPECT_FALSE(store.find("doc-4")->maximized);
}

TEST(WindowStateStore, FailedWriteKeepsTheOldFile) {
    test::TempDir dir;
    const std::string file =
        dir.write("state.json", R"({"main": {"x": 1, "y": 2, "width": 3, "height": 4}})");
    const std::string before = read_all(file);
    // A folder in the way of the temporary file makes the write fail, for
    // root too.
    std::filesystem::create_directory(file + ".tmp." + std::to_string(::getpid()));
    WindowStateStore store(file);
    store.put("main", {9, 9, 9, 9});
    EXPECT_NE(store.save(), "");
    EXPECT_EQ(read_all(file), before);
}

// A child process saves generation after generation, each a store of many
// windows whose every coordinate is the generation number, and reports each
// completed save down a pipe; the parent kills it at a different moment each
// round. Whatever the moment, the file then holds one whole generation: the
// last one reported, or the one after it if the kill came between the rename
// and the report; never a mix, a cut-off text or nothing.
TEST(WindowStateStore, AKillDuringSavesLeavesTheLastCompleteGeneration) {
    constexpr int kWindows = 400;  // tens of kilobytes a save, so kills land mid-write
    test::TempDir dir;
    const std::string file = dir / "state.json";
    const int kill_after_us[] = {0, 50, 200, 500, 1000, 2000, 3500, 5000, 8000, 13000, 21000, 34000};
    for (const int delay : kill_after_us) {
        SCOPED_TRACE(delay);
        WindowStateStore before(file);
        before.load();
        const std::int32_t start = before.find("main") ? before.find("main")->x + 1 : 1;
        int reports[2];
        ASSERT_EQ(::pipe(reports), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(reports[0]);
            WindowStateStore store(file);
            for (std::int32_t gen = start;; ++gen) {
                for (int w = 0; w < kWindows; ++w)
                    store.put(w == 0 ? "main" : "doc-" + std::to_string(w),
                              {gen, gen, static_cast<std::uint32_t>(gen), static_cast<std::uint32_t>(gen)});
                if (!store.save().empty()) ::_exit(1);
                if (::write(reports[1], &gen, sizeof gen) != sizeof gen) ::_exit(1);
            }
        }
        ::close(reports[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        std::int32_t gen = 0;
        std::int32_t last_reported = start - 1;
        while (::read(reports[0], &gen, sizeof gen) == sizeof gen) last_reported = gen;
        ::close(reports[0]);

        WindowStateStore after(file);
        after.load();
        if (!std::filesystem::exists(file)) {
            EXPECT_EQ(last_reported, 0) << "a saved generation is gone";
            continue;
        }
        ASSERT_TRUE(after.find("main")) << read_all(file).substr(0, 200);
        const std::int32_t kept = after.find("main")->x;
        EXPECT_TRUE(kept == last_reported || kept == last_reported + 1) << kept << " after " << last_reported;
        for (int w = 1; w < kWindows; ++w) {
            auto s = after.find("doc-" + std::to_string(w));
            ASSERT_TRUE(s) << w;
            ASSERT_EQ(s->x, kept) << w;
        }
    }
}

}  // namespace
}  // namespace tl::host
