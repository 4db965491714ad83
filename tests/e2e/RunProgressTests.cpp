// The progress ./run shows for its long steps (scripts/progress.sh), driven
// with made-up step output: one line rewritten in place on a terminal,
// a few plain lines otherwise, and silence when there is nothing to do.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ChildProcess.h"

namespace {

using TestSupport::ChildProcess;

// The status stays -1 when the script did not start or gave no exit code, so a test that also
// accepts empty output still fails on a run that never happened.
struct StepOutput {
    std::vector<std::string> lines;
    int status = -1;
};

// Runs `scripts/progress.sh args...` with `mode` as ZOREL_PROGRESS, feeding
// `input` on stdin; stderr is read with stdout.
StepOutput Progress(const std::string& mode, const std::vector<std::string>& args,
                    const std::vector<std::string>& input)
{
    std::vector<std::string> argv{"/bin/bash", std::string(ZOREL_SOURCE_DIR) + "/scripts/progress.sh"};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess child(argv, {"ZOREL_PROGRESS=" + mode}, true);
    StepOutput run;
    if (!child.Started())
        return run;
    for (const auto& line : input)
        child.WriteLine(line);
    // A script that reads its steps until end of input can only finish once stdin is closed, so
    // this has to come before the reading loop.
    child.CloseInput();
    while (auto line = child.ReadLine(20))
        run.lines.push_back(*line);
    // Asked for only after the output has been read, so no line is lost to an early wait.
    run.status = child.Wait(20).value_or(-1);
    return run;
}

// Gives total + 1 lines: "[1/3] Building CXX object f1.o" up to "[3/3] ..." for a total of 3, then
// a warning without a counter, which must not change the step count.
std::vector<std::string> NinjaSteps(int total)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= total; ++i)
        lines.push_back("[" + std::to_string(i) + "/" + std::to_string(total) + "] Building CXX object f" +
                        std::to_string(i) + ".o");
    lines.push_back("ninja: warning: not a step");
    return lines;
}

TEST(RunProgress, ABuildInALogIsAFewPlainLinesWithItsStepCount)
{
    const StepOutput run = Progress("plain", {"ninja", "building (default)"}, NinjaSteps(300));
    EXPECT_EQ(run.status, 0);
    // Two lines at least, so that the front and back checked below are different lines. For 300
    // steps a tenth is 30, and the limit of 12 leaves room for step 1, ten tenths and the closing
    // line.
    ASSERT_GE(run.lines.size(), 2u);
    // One line per tenth of the way, not one per step.
    EXPECT_LE(run.lines.size(), 12u);
    // A match of rfind at position 0 means "starts with"; what follows the prefix varies from run
    // to run and is not compared.
    EXPECT_EQ(run.lines.front().rfind("[run] building (default): 1/300 steps, ", 0), 0u) << run.lines.front();
    EXPECT_EQ(run.lines.back().rfind("[run] building (default): 300/300 steps in ", 0), 0u) << run.lines.back();
    for (const auto& line : run.lines)
        EXPECT_EQ(line.find('\r'), std::string::npos) << line;
}

TEST(RunProgress, ABuildOnATerminalIsOneLineRewrittenInPlace)
{
    const StepOutput run = Progress("tty", {"ninja", "building (default)"}, NinjaSteps(40));
    EXPECT_EQ(run.status, 0);
    // Every update rewrites the same line; only the closing one ends it.
    ASSERT_EQ(run.lines.size(), 1u);
    const std::string& line = run.lines[0];
    // 40 steps and the closing rewrite make 41 carriage returns; the warning at the end of the
    // input adds none.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\r'), 41);
    // The return goes to the start of the line and the escape sequence erases it, so a shorter
    // text leaves no remains of a longer one. Step 17 is no tenth of 40: a terminal gets every
    // step.
    EXPECT_NE(line.find("\r\033[K[run] building (default): 17/40 steps, "), std::string::npos);
    EXPECT_NE(line.find("\r\033[K[run] building (default): 40/40 steps in "), std::string::npos);
}

TEST(RunProgress, NothingToBuildSaysNothing)
{
    for (const char* mode : {"plain", "tty"}) {
        const StepOutput run = Progress(mode, {"ninja", "building (default)"}, {"ninja: no work to do."});
        EXPECT_EQ(run.status, 0) << mode;
        // On a terminal a lone erase is accepted too, since it leaves nothing to see.
        EXPECT_TRUE(run.lines.empty() || run.lines == std::vector<std::string>{"\r\033[K"}) << mode;
    }
}

TEST(RunProgress, APackageInstallShowsItsPhaseAndPercentage)
{
    const StepOutput run = Progress("plain", {"apt", "installing packages"},
                                    {"dlstatus:1:0.0:Retrieving file 1 of 2", "dlstatus:2:55.5:Retrieving file 2 of 2",
                                     "Selecting previously unselected package libx.",
                                     "pmstatus:libx:12.5:Unpacking libx", "pmstatus:libx:100:Installed libx"});
    EXPECT_EQ(run.status, 0);
    // The four status records give one line each and the closing line is the fifth; the
    // "Selecting" line is no status record and gives none.
    ASSERT_EQ(run.lines.size(), 5u);
    // The fraction is cut, not rounded: 55.5 shows as 55%, and 12.5 below as 12%.
    EXPECT_EQ(run.lines[1].rfind("[run] installing packages: downloading 55%, ", 0), 0u) << run.lines[1];
    EXPECT_EQ(run.lines[2].rfind("[run] installing packages: installing 12%, ", 0), 0u) << run.lines[2];
    EXPECT_EQ(run.lines[4].rfind("[run] installing packages: done in ", 0), 0u) << run.lines[4];
}

TEST(RunProgress, AStepSaysWhatItDoesAndShowsItsOutputOnlyWhenItFails)
{
    const StepOutput good = Progress("plain", {"run", "npm install peers", "--", "sh", "-c", "echo chatter"}, {});
    EXPECT_EQ(good.status, 0);
    // Just the announcement and the closing line: "chatter" would be a third if the output of a
    // successful step leaked through.
    ASSERT_EQ(good.lines.size(), 2u);
    EXPECT_EQ(good.lines[0], "[run] npm install peers");
    EXPECT_EQ(good.lines[1].rfind("[run] npm install peers: done in ", 0), 0u);

    const StepOutput bad =
        Progress("plain", {"run", "npm install peers", "--", "sh", "-c", "echo why it failed; exit 3"}, {});
    // The step's own exit code must come through, so that a caller of the script can tell that the
    // step failed.
    EXPECT_EQ(bad.status, 3);
    // Compared as a whole line: the step's output is shown as it was written, without the "[run]"
    // prefix.
    EXPECT_NE(std::find(bad.lines.begin(), bad.lines.end(), "why it failed"), bad.lines.end());
    ASSERT_FALSE(bad.lines.empty());
    EXPECT_EQ(bad.lines.back().rfind("[run] npm install peers: failed after ", 0), 0u) << bad.lines.back();
}

} // namespace
