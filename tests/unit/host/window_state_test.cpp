// The window-state store: what it reads back, what it refuses, and that a
// write never leaves a partial file.
#include "host/window_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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

}  // namespace
}  // namespace tl::host
