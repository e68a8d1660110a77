// A stop that is due while the main thread is held still ends the run: a script that never returns or a
// query that never ends is cut short and the stop is the usual one; a native call that never returns ends
// the process with one line and status 1. And frames count while the director is paused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "XorData.h"
#include "ZelvoProcess.h"

using e2e::ZelvoRun;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

const char kEndlessQuery[] =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT count(*) FROM c";

// The bytes of a core.zelvo that runs `script`: scrambled, with the spare byte that becomes its end.
std::string coreScript(const std::string& script) {
    std::string bytes = script + "#";
    xorData(&bytes[0], "QW_84kPa", static_cast<int>(bytes.size()), 8);
    return bytes;
}

// The settings of a run in `folder` of the demo's bundle without a version to check, with `script` as its
// `file` (main.js unless named), then `more`.
std::vector<std::string> settings(const e2e::TempFolder& folder, const std::string& script,
                                  const std::vector<std::string>& more, const char* file = "main.js") {
    const std::string bundle = e2e::copyDemoBundle(folder.path(), {"version.zelvo"});
    std::ofstream(bundle + "/" + file, std::ios::binary | std::ios::trunc) << script;
    std::vector<std::string> all = {"--bundle", bundle, "--documents", folder.path() + "/docs"};
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

// The run as it ended by itself, or killed once the harness stopped waiting for it.
ZelvoRun ended(e2e::ZelvoProcess& process) {
    process.waitUntil([] { return false; });
    process.kill(SIGKILL);
    return process.finish();
}

TEST(HeldStopTest, AScriptOrQueryHoldingTheMainThreadEndsAtExitAfterAsAnyRunDoes) {
    const std::string loop = "cc.log('held');\nfor (;;) {}\n";
    // Without a query that ends, nothing after it is logged: the stop cuts the script short, past its catch.
    const struct {
        const char* file;
        std::string script;
    } cases[] = {
        {"main.js", loop},
        {"main.js", std::string("cc.log('held');\ntry { sqlite.query(3, '") + kEndlessQuery +
                        "'); } catch (e) { cc.log('caught ' + e); }\ncc.log('after');\n"},
        // Evaluated from a text rather than run from a file.
        {"core.zelvo", coreScript(loop)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + (": " + c.script));
        e2e::TempFolder folder;
        e2e::ZelvoProcess process(settings(folder, c.script, {"--exit-after", "2"}, c.file), {});
        const ZelvoRun run = ended(process);

        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_THAT(run.lines("zelvo: stopping"), ElementsAre("zelvo: stopping (--exit-after)"));
        EXPECT_THAT(run.lines("js"), ElementsAre("js: held")) << run.err;
        EXPECT_THAT(run.err, Not(HasSubstr("JS_FALSE"))) << run.err;
    }
}

// At a terminal a quit line and the end of input are handed over at once, also while a script loops.
TEST(HeldStopTest, AQuitLineOrTheEndOfInputAtATerminalEndsALoopingScript) {
    for (const e2e::TerminalEnd& c : e2e::kTerminalEnds) {
        SCOPED_TRACE(c.typed);
        e2e::TempFolder folder;
        const ZelvoRun run = e2e::runZelvoAtTerminal(settings(folder, "cc.log('held');\nfor (;;) {}\n", {}),
                                                     {{"js: held", c.typed}});

        EXPECT_EQ(run.status, 0) << run.out;
        if (c.said != nullptr) {
            EXPECT_THAT(run.out, HasSubstr(c.said));
        }
        EXPECT_THAT(run.out, Not(HasSubstr("zelvo: stopping"))) << run.out;
    }
}

TEST(HeldStopTest, ANativeCallThatNeverReturnsEndsTheProcessWithOneLineAndStatus1) {
    e2e::TempFolder folder;
    e2e::ProcessLimits limits;
    limits.fault = "statement-held";
    e2e::ZelvoProcess process(
        settings(folder, "cc.log('held');\nsqlite.query(3, \"SELECT 'held'\");\n", {"--exit-after", "1"}), {},
        limits);
    const ZelvoRun run = ended(process);

    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_THAT(run.lines("zelvo: stopping"), ElementsAre("zelvo: stopping (the main thread is held)"));
    EXPECT_THAT(run.lines("js"), ElementsAre("js: held"));
}

TEST(HeldStopTest, FramesCountWhileTheDirectorIsPaused) {
    e2e::TempFolder folder;
    const ZelvoRun run = e2e::runZelvo(
        settings(folder, "cc.Director.getInstance().pause();\n", {"--exit-after-frames", "30"}), {});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.lines("zelvo: stopping"), ElementsAre("zelvo: stopping (--exit-after-frames)"));
}

}  // namespace
