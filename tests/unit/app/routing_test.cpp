// Routing of open requests against the fake host: where a handed-over
// document goes, the document windows' labels and cascade, and the page's
// routing commands.
#include "app/routing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/args.h"
#include "app/routing_commands.h"
#include "app/window_configs.h"
#include "fake_host.h"
#include "services/files/file_commands.h"
#include "temp_dir.h"

namespace tl::app {
namespace {

using test::FakeHost;

// Gives each test its own temporary folder with two real documents, a fake host whose main window
// sits at (100, 100), and empty records and log. Tests build Routing as a local, so it is gone
// before the members its callback captures.
class RoutingTest : public ::testing::Test {
protected:
    RoutingTest() {
        main = host.add_window("main");
        main->position = {100, 100};
        a_md = dir.write("a.md", "# A\n");
        b_md = dir.write("b.md", "# B\n");
    }

    // The callback keeps the label of each window passed to it, in order, so a test can tell which
    // windows were reported and at what point.
    Routing routing_with_watcher() {
        return Routing(
            host, records, [this](host::WindowPtr w) { watched.push_back(w->label()); }, log);
    }

    std::optional<std::string> take(const std::string& label) { return records.pending.take(label); }

    test::TempDir dir;
    std::string a_md, b_md;
    FakeHost host;
    std::shared_ptr<test::FakeWindow> main;
    Records records;
    std::ostringstream log;
    std::vector<std::string> watched;
};

// With opened still false, the path must reach main in two ways: as an open-file event, and as a
// waiting path that take_open_path can answer with later.
TEST_F(RoutingTest, FirstDocumentGoesToMainWithEventAndWaitingPath) {
    Routing routing = routing_with_watcher();
    routing.hand_over({"tallowenmd", a_md}, "/elsewhere");

    EXPECT_TRUE(records.opened.load());
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].window, "main");
    EXPECT_EQ(host.events[0].event, "open-file");
    EXPECT_EQ(host.events[0].payload_json, "\"" + a_md + "\"");
    // The comparison is ordered, so the event must go out before the window is brought forward.
    EXPECT_EQ(main->calls, (std::vector<std::string>{"emit", "unminimize", "show", "set_focus"}));
    // Runs anything the hand-over posted; without this, a wrongly queued window creation would go
    // unnoticed by the next check.
    host.run_pending();
    EXPECT_TRUE(host.created.empty());
    EXPECT_EQ(take("main"), a_md);
}

TEST_F(RoutingTest, LaterDocumentGetsItsOwnWindowAndMainIsUntouched) {
    // Stands for a document already shown, which is what turns the next hand-over away from main.
    records.opened = true;
    Routing routing = routing_with_watcher();
    routing.hand_over({"tallowenmd", b_md}, "");
    // The window is made in a later turn of the loop, not inside the hand-over.
    EXPECT_TRUE(host.created.empty());
    host.run_pending();

    ASSERT_EQ(host.created.size(), 1u);
    EXPECT_EQ(host.created[0].label, "doc-1");
    EXPECT_EQ(take("doc-1"), b_md);
    EXPECT_FALSE(take("main"));
    EXPECT_TRUE(host.events.empty());
    EXPECT_TRUE(main->calls.empty());
    EXPECT_EQ(watched, std::vector<std::string>{"doc-1"});
}

TEST_F(RoutingTest, DocumentWindowConfiguration) {
    Routing routing = routing_with_watcher();
    // Called directly, this makes the window before it returns, whereas hand_over posts the work
    // and needs run_pending.
    routing.open_document_window(b_md);
    ASSERT_EQ(host.created.size(), 1u);
    const host::WindowConfig& c = host.created[0];
    EXPECT_EQ(c.title, "Tallowen.md");
    EXPECT_EQ(c.inner_logical, (host::Size{1100, 820}));
    EXPECT_EQ(c.min_inner_logical, (host::Size{640, 400}));
    EXPECT_FALSE(c.centered);
    // On screen at once in the theme's background, like the main window.
    EXPECT_TRUE(c.visible);
    EXPECT_TRUE(c.focus_on_show);
    EXPECT_EQ(c.background_rgba, kLightBackground);
    EXPECT_EQ(c.dark_background_rgba, kDarkBackground);
}

// The offset from main's corner is 26 times the window number modulo 5. With main at 100, doc-1
// gets 126 and doc-4 gets 204, doc-5 falls back to 100 and doc-6 starts again at 126.
TEST_F(RoutingTest, CascadeFromMainCornerRepeatsEveryFiveWindows) {
    Routing routing = routing_with_watcher();
    const std::int32_t expected[] = {126, 152, 178, 204, 100, 126};  // doc-1 .. doc-6
    // The virtual clock stands still here, so no window is made ahead of need and each call
    // creates its own.
    for (int i = 0; i < 6; ++i) routing.open_document_window(b_md);
    ASSERT_EQ(host.created.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(host.created[i].label);
        EXPECT_EQ(host.created[i].label, "doc-" + std::to_string(i + 1));
        ASSERT_TRUE(host.created[i].position.has_value());
        EXPECT_EQ(*host.created[i].position, (host::Point{expected[i], expected[i]}));
    }
}

TEST_F(RoutingTest, NoCascadeWithoutMainOrItsPosition) {
    Routing routing = routing_with_watcher();
    // The first case has a main window that cannot tell its position; after the close below, the
    // second has no main at all. Both windows must still be created, just without a position.
    main->failures["outer_position"] = "no position";
    routing.open_document_window(b_md);
    host.close("main");
    routing.open_document_window(b_md);
    ASSERT_EQ(host.created.size(), 2u);
    EXPECT_FALSE(host.created[0].position.has_value());
    EXPECT_FALSE(host.created[1].position.has_value());
}

// A label number is used up even when creation fails, so the third window is doc-3 rather than a
// reused doc-1.
TEST_F(RoutingTest, FailedCreationSpendsTheLabelAndLogsTwoLines) {
    Routing routing = routing_with_watcher();
    host.create_failure = "no display";
    routing.open_document_window(a_md);
    routing.open_document_window(b_md);
    host.create_failure.reset();
    routing.open_document_window(b_md);

    // Each failure writes two lines, one with the label and one without, and the order across both
    // failures is checked as well.
    EXPECT_EQ(log.str(),
              "[new_window] doc-1: no display\n"
              "[new_window] no display\n"
              "[new_window] doc-2: no display\n"
              "[new_window] no display\n");
    // The fake host records a request before it fails it, so the two failed windows count here and
    // the successful one is at index 2.
    ASSERT_EQ(host.created.size(), 3u);
    EXPECT_EQ(host.created[2].label, "doc-3");
    // Only a window that was really created is passed to the callback.
    EXPECT_EQ(watched, std::vector<std::string>{"doc-3"});
    // The waiting paths of the failed windows stay.
    EXPECT_EQ(take("doc-1"), a_md);
    EXPECT_EQ(take("doc-2"), b_md);
}

// The delay is 1500 ms. The fake window starts with visible false whatever its configuration says,
// so only a call to show() can make these checks pass.
TEST_F(RoutingTest, DocumentWindowIsShownWithoutFocusAfterDelay) {
    Routing routing = routing_with_watcher();
    routing.open_document_window(b_md);
    auto doc = host.fake("doc-1");
    ASSERT_TRUE(doc);
    // One millisecond short of the delay; a task due exactly at the end of an advance does run, so
    // the next single step is the edge.
    host.advance(1499);
    EXPECT_FALSE(doc->visible);
    host.advance(1);
    EXPECT_TRUE(doc->visible);
    EXPECT_FALSE(doc->focused);
}

// Its page showed it; the reader may have minimized it since.
TEST_F(RoutingTest, DelayedShowLeavesAWindowItsPageShowedAlone) {
    Routing routing = routing_with_watcher();
    routing.open_document_window(b_md);
    auto doc = host.fake("doc-1");
    ASSERT_TRUE(doc);
    (void)doc->show();
    // Goes past the 1500 ms delay, so the delayed task has had its turn.
    host.advance(2000);
    // Calls are listed even when they change nothing, so a second show would appear here. Asking
    // shown() leaves no entry.
    EXPECT_EQ(doc->calls, (std::vector<std::string>{"show"}));
}

// After a document window, the next one is made ahead of need, hidden and in
// standby, and the next later launch puts it to use instead of making one.
TEST_F(RoutingTest, TheWindowMadeAheadOfNeedTakesTheNextDocument) {
    Routing routing = routing_with_watcher();
    routing.open_document_window(a_md);
    host.advance(kSpareAfter.count() - 1);
    ASSERT_EQ(host.created.size(), 1u);
    host.advance(1);
    ASSERT_EQ(host.created.size(), 2u);
    // This reference points into host.created, which may reallocate when another window is
    // requested, so it must not be used after the clock brings on the third one.
    const host::WindowConfig& spare = host.created[1];
    EXPECT_EQ(spare.label, "doc-2");
    EXPECT_TRUE(spare.standby);
    EXPECT_EQ(spare.background_rgba, kLightBackground);
    // The window in standby is not reported to the callback yet; that happens when it takes a
    // document.
    EXPECT_EQ(watched, std::vector<std::string>{"doc-1"});
    host.advance(10000);  // one at a time
    EXPECT_EQ(host.created.size(), 2u);

    main->position = {300, 200};  // where main is when the document comes counts
    routing.open_document_window(b_md);
    auto doc2 = host.fake("doc-2");
    ASSERT_TRUE(doc2);
    EXPECT_EQ(host.created.size(), 2u);
    EXPECT_TRUE(doc2->in_use);
    // The cascade uses the window's own number and main's new corner: doc-2 is offset by 2 * 26 =
    // 52, giving (352, 252).
    EXPECT_EQ(doc2->position, (host::Point{352, 252}));
    EXPECT_EQ(take("doc-2"), b_md);
    EXPECT_EQ(watched, (std::vector<std::string>{"doc-1", "doc-2"}));

    // After a window kept ready is used, the next one is made sooner.
    host.advance(kSpareAfterUse.count() - 1);
    // Still two just before the shorter delay ends, which shows that the count starts when the
    // window is put to use.
    EXPECT_EQ(host.created.size(), 2u);
    host.advance(1);
    ASSERT_EQ(host.created.size(), 3u);
    EXPECT_EQ(host.created[2].label, "doc-3");
    EXPECT_TRUE(host.created[2].standby);
}

// A window in standby can be closed before any document comes. Routing must notice that and create
// a normal window, and the closed one's label stays spent.
TEST_F(RoutingTest, AWindowMadeAheadOfNeedAndClosedIsNotUsed) {
    Routing routing = routing_with_watcher();
    routing.open_document_window(a_md);
    host.advance(kSpareAfter.count());
    ASSERT_TRUE(host.fake("doc-2"));
    // Closing removes the window from the host's map, so looking up doc-2 finds nothing from here
    // on.
    host.close("doc-2");
    routing.open_document_window(b_md);
    ASSERT_EQ(host.created.size(), 3u);
    EXPECT_EQ(host.created[2].label, "doc-3");
    // Made for a document at hand, so it does not pass through standby.
    EXPECT_FALSE(host.created[2].standby);
    EXPECT_EQ(take("doc-3"), b_md);
}

TEST_F(RoutingTest, DelayedShowOfClosedWindowDoesNothing) {
    Routing routing = routing_with_watcher();
    routing.open_document_window(b_md);
    // Holding the pointer keeps the window object alive after the close, so its calls can still be
    // read.
    auto doc = host.fake("doc-1");
    host.close("doc-1");
    host.advance(2000);
    // A call on a closed window is recorded before it fails, so an empty list means that show was
    // not even tried.
    EXPECT_TRUE(doc->calls.empty());
}

TEST_F(RoutingTest, HandOverOfOnlyOptionsOnlyBringsMainForward) {
    Routing routing = routing_with_watcher();
    // The last argument holds the path of a real file, but its leading dash makes it an option, so
    // no document is named.
    routing.hand_over({"tallowenmd", "--flag", "-" + a_md}, "");
    host.run_pending();

    // No emit comes first here, as there is no path to tell the page about.
    EXPECT_EQ(main->calls, (std::vector<std::string>{"unminimize", "show", "set_focus"}));
    EXPECT_FALSE(records.opened.load());
    EXPECT_FALSE(take("main"));
    EXPECT_TRUE(host.events.empty());
    EXPECT_TRUE(host.created.empty());
    EXPECT_EQ(log.str(), "");
}

// A later launch whose document cannot be opened: the first name it gave goes
// to a window like any document, so that its page says why, and one line goes
// to the log; it does not count as a document shown.
TEST_F(RoutingTest, HandOverOfADocumentThatCannotBeOpenedStillReachesAWindow) {
    Routing routing = routing_with_watcher();
    const std::string folder = dir.path().string();
    // The option is skipped, missing.md does not exist and the folder is not a file, so nothing
    // can be opened and the first name, missing.md, is the one passed on.
    routing.hand_over({"tallowenmd", "-v", "missing.md", folder}, folder);
    const std::string missing = folder + "/missing.md";
    EXPECT_EQ(take("main"), missing);
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].payload_json, "\"" + missing + "\"");
    EXPECT_FALSE(records.opened.load());
    EXPECT_EQ(log.str(), "[open] " + missing + ": No such file or directory (os error 2)\n");

    log.str("");
    // Sets the flag by hand, since the failed hand-over left it false; the next one then goes to a
    // window of its own.
    records.opened = true;
    routing.hand_over({"tallowenmd", folder}, "");
    host.run_pending();
    EXPECT_EQ(take("doc-1"), folder);
    // The reason after the path says that it is not a file, and names the path again.
    EXPECT_EQ(log.str(), "[open] " + folder + ": 不是文件：" + folder + "\n");
}

TEST_F(RoutingTest, RelativeNameIsResolvedInTheLaterLaunchsFolder) {
    Routing routing = routing_with_watcher();
    const std::string folder = dir.path().string();
    // This process's own folder holds no a.md, so only the launch's folder
    // can make the name a file argument.
    ASSERT_FALSE(std::filesystem::exists("a.md"));
    routing.hand_over({"tallowenmd", "--flag", "a.md"}, folder);
    EXPECT_EQ(take("main"), folder + "/a.md");
    EXPECT_EQ(host.events.at(0).payload_json, "\"" + folder + "/a.md\"");

    // The folder now ends in a slash, and the joined path must not contain two. The first
    // hand-over set opened, so this document goes to doc-1 once the posted work runs.
    routing.hand_over({"tallowenmd", "b.md"}, folder + "/");
    host.run_pending();
    EXPECT_EQ(take("doc-1"), folder + "/b.md");
}

TEST_F(RoutingTest, PathThatIsNotUtf8ReachesThePageLosslessly) {
    Routing routing = routing_with_watcher();
    // The byte E9 alone is not valid UTF-8, though it is a legal byte in a file name on Linux.
    const std::string latin1 = dir.write("caf\xE9.md", "# Caf\xC3\xA9\n");
    routing.hand_over({"tallowenmd", latin1}, "");
    EXPECT_EQ(take("main"), latin1);
    ASSERT_EQ(host.events.size(), 1u);
    // JSON text cannot hold the stray byte, so it is written as the lone surrogate DC00 + E9 =
    // DCE9, while the waiting path above keeps the raw byte.
    EXPECT_EQ(host.events[0].payload_json, "\"" + dir.path().string() + "/caf\\udce9.md\"");
}

TEST_F(RoutingTest, FailuresOfMainAreIgnored) {
    Routing routing = routing_with_watcher();
    // Makes each call that a hand-over places on main fail; the path must still be stored and
    // opened still set.
    for (const char* op : {"emit", "unminimize", "show", "set_focus"}) main->failures[op] = "gone";
    routing.hand_over({"tallowenmd", a_md}, "");
    EXPECT_EQ(take("main"), a_md);
    EXPECT_TRUE(records.opened.load());
    // From here the lookup of main gives null, and the hand-over has to cope with that.
    host.close("main");
    routing.hand_over({"tallowenmd"}, "");  // nothing to bring forward
}

// Adds a command table to the routing fixture. Each test registers the commands itself, because
// the command line they answer from is fixed at registration.
class RoutingCommandsTest : public RoutingTest {
protected:
    // The label stands for the window whose page makes the call, which decides whose waiting path
    // take_open_path answers with.
    commands::Answer call(const std::string& name, const std::string& label = "main") {
        return table.dispatch(name, "", commands::CallContext{label});
    }
    commands::CommandTable table;
};

TEST_F(RoutingCommandsTest, TakeOpenPathAnswersOnceForTheCallingWindow) {
    register_routing_commands(table, records, {"tallowenmd"});
    records.pending.store("main", "x.md");
    records.pending.store("doc-1", "y.md");
    EXPECT_EQ(call("take_open_path", "doc-1").json, "\"y.md\"");
    // The first answer used up the path for doc-1, yet main's is still there: each label is
    // emptied separately.
    EXPECT_EQ(call("take_open_path", "doc-1").json, "null");
    EXPECT_EQ(call("take_open_path", "main").json, "\"x.md\"");
    EXPECT_EQ(call("take_open_path", "main").json, "null");
}

// The command and Routing share the same records, so a page reporting its document changes where
// the next hand-over goes.
TEST_F(RoutingCommandsTest, MarkOpenedSendsLaterDocumentsToTheirOwnWindow) {
    register_routing_commands(table, records, {"tallowenmd"});
    EXPECT_EQ(call("mark_opened").json, "null");
    EXPECT_TRUE(records.opened.load());
    Routing routing = routing_with_watcher();
    routing.hand_over({"tallowenmd", a_md}, "");
    host.run_pending();
    ASSERT_EQ(host.created.size(), 1u);
    EXPECT_TRUE(host.events.empty());
}

// From the first document opened on, a later launch's document needs a window
// of its own: one is made ready a little after that document opened, once,
// however often pages say they opened one, and the first later launch uses it.
TEST_F(RoutingCommandsTest, TheFirstDocumentOpenedHasTheNextWindowMadeReady) {
    Routing routing = routing_with_watcher();
    // The callback refers to the local routing, while the table lives on in the fixture, so
    // commands must not be dispatched after this test body ends.
    register_routing_commands(table, records, {"tallowenmd"}, [&routing] { routing.document_opened(); });
    host.advance(10000);
    EXPECT_TRUE(host.created.empty()) << "nothing opened, nothing kept ready";

    EXPECT_EQ(call("mark_opened").json, "null");
    host.advance(kSpareAfter.count() - 1);
    // This second report comes 1 ms before the window is due and must not restart the delay; the
    // window still appears on the next millisecond.
    EXPECT_EQ(call("mark_opened").json, "null");
    EXPECT_TRUE(host.created.empty());
    host.advance(1);
    ASSERT_EQ(host.created.size(), 1u);
    EXPECT_EQ(host.created[0].label, "doc-1");
    EXPECT_TRUE(host.created[0].standby);
    host.advance(10000);
    EXPECT_EQ(call("mark_opened", "doc-1").json, "null");
    host.advance(10000);
    EXPECT_EQ(host.created.size(), 1u) << "one at a time";

    // Uses the window in standby: no further creation is expected, and doc-1 is placed at 100 + 26
    // = 126.
    routing.hand_over({"tallowenmd", a_md}, "");
    host.run_pending();
    auto doc1 = host.fake("doc-1");
    ASSERT_TRUE(doc1);
    EXPECT_TRUE(doc1->in_use);
    EXPECT_EQ(doc1->position, (host::Point{126, 126}));
    EXPECT_EQ(take("doc-1"), a_md);
    // Its page saying it opened the document does not put the next one off.
    EXPECT_EQ(call("mark_opened", "doc-1").json, "null");
    host.advance(kSpareAfterUse.count());
    // The page's report just before did not replace the shorter delay after use with the longer
    // one.
    ASSERT_EQ(host.created.size(), 2u);
    EXPECT_EQ(host.created[1].label, "doc-2");
    host.advance(kSpareAfter.count());
    EXPECT_EQ(host.created.size(), 2u) << "one at a time";
}

// The arguments are fixed at registration, but the files are looked up again at each call, so the
// answer changes as files come and go.
TEST_F(RoutingCommandsTest, CliFileFollowsTheOwnCommandLineAtCallTime) {
    const std::string later = dir / "later.md";
    // The option, the folder and the still missing later.md are passed over, which leaves b.md as
    // the first argument that can be opened.
    register_routing_commands(table, records, {"tallowenmd", "-v", dir.path().string(), later, b_md});
    EXPECT_EQ(call("cli_file", "doc-7").json, "\"" + b_md + "\"");
    dir.write("later.md", "# later\n");
    // Once it exists, later.md wins because it stands before b.md on the command line.
    EXPECT_EQ(call("cli_file").json, "\"" + later + "\"");
    std::filesystem::remove(later);
    std::filesystem::remove(b_md);
    EXPECT_EQ(call("cli_file").json, "null");
}

TEST_F(RoutingCommandsTest, CliFileIgnoresHandedOverCommandLines) {
    register_routing_commands(table, records, {"tallowenmd"});
    Routing routing = routing_with_watcher();
    routing.hand_over({"tallowenmd", a_md}, "");
    // The document of a later launch must not leak into the answer, which comes from this
    // process's own arguments alone.
    EXPECT_EQ(call("cli_file").json, "null");
}

TEST_F(RoutingCommandsTest, CliRejectedNamesTheAskedForDocumentOnlyWhenNoneCanBeOpened) {
    const std::string missing = dir / "missing.md";
    register_routing_commands(table, records, {"tallowenmd", "--automation", missing, dir.path().string()});
    EXPECT_EQ(call("cli_file").json, "null");
    // Neither name can be opened, so the first one that is not an option is reported.
    EXPECT_EQ(call("cli_rejected").json, "\"" + missing + "\"");
    dir.write("missing.md", "# here now\n");
    // As soon as one named document can be opened, there is nothing to reject, even though the
    // folder is still on the line.
    EXPECT_EQ(call("cli_rejected").json, "null");

    // A separate table with a command line of options only: no document was asked for, so none is
    // named.
    commands::CommandTable bare;
    register_routing_commands(bare, records, {"tallowenmd", "--automation"});
    EXPECT_EQ(bare.dispatch("cli_rejected", "", commands::CallContext{"main"}).json, "null");
}

TEST(ReportUnopenable, SaysWhyInOneLineOrNothing) {
    test::TempDir dir;
    const std::string ok = dir.write("ok.md", "# ok\n");
    std::ostringstream log;
    EXPECT_FALSE(report_unopenable(log, ok));
    EXPECT_EQ(log.str(), "");
    const std::string big = dir.write("big.md", "");
    // Extends the empty file to one byte over the limit without writing its content, so the
    // refusal is tested right at the edge.
    std::filesystem::resize_file(big, files::kDocumentLimit + 1);
    EXPECT_TRUE(report_unopenable(log, big));
    EXPECT_EQ(log.str(), "[open] " + big + ": 文件超过 64MB，拒绝加载\n");
}

}  // namespace
}  // namespace tl::app
