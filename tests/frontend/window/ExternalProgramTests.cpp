/*
 * Runs real command-line tools through ExternalProgram and checks their output, exit status and
 * lifetime. The first two tests poll a started program to its end before they read its results;
 * the last drops the object while its program still runs.
 */
#include "frontend/window/ExternalProgram.h"

#include <chrono>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>

using Frontend::ExternalProgram;

namespace {

// Polls until the program ended, for at most five seconds.
bool WaitEnded(ExternalProgram& program)
{
    // A steady clock keeps the limit at five seconds even if the system time is changed meanwhile.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!program.Poll()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace

TEST(ExternalProgram, PassesArgumentsVerbatimWithoutAShell)
{
    // A shell would act on the substitutions, the semicolon and the pipe. printf gets the string
    // as one argument, so equal output shows that nothing expanded it.
    const std::string hostile = "$(touch /tmp/zorel-should-not-exist); echo `id` | cat";
    auto program = ExternalProgram::Start({"printf", "%s", hostile}, ExternalProgram::Output::Capture,
                                          ExternalProgram::OnClose::Kill);
    ASSERT_TRUE(program);
    ASSERT_TRUE(WaitEnded(*program));
    EXPECT_EQ(program->output(), hostile);
    EXPECT_EQ(program->ExitStatus(), 0);
}

TEST(ExternalProgram, ReportsExitStatusAndMissingPrograms)
{
    auto failing = ExternalProgram::Start({"false"}, ExternalProgram::Output::Discard, ExternalProgram::OnClose::Kill);
    ASSERT_TRUE(failing);
    ASSERT_TRUE(WaitEnded(*failing));
    EXPECT_EQ(failing->ExitStatus(), 1);

    std::string error;
    EXPECT_FALSE(ExternalProgram::Start({"zorel-no-such-program"}, ExternalProgram::Output::Discard,
                                        ExternalProgram::OnClose::Kill, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ExternalProgram::Start({}, ExternalProgram::Output::Discard, ExternalProgram::OnClose::Kill));
    EXPECT_TRUE(ExternalProgram::IsInstalled("printf"));
    EXPECT_FALSE(ExternalProgram::IsInstalled("zorel-no-such-program"));
    // Joined to a directory such as /usr/bin this would reach the real printf, yet a name with a
    // path in it must not count as installed.
    EXPECT_FALSE(ExternalProgram::IsInstalled("../bin/printf"));
}

TEST(ExternalProgram, ADialogStillOpenIsEndedWithItsObject)
{
    pid_t pid = -1;
    {
        auto waiting =
            ExternalProgram::Start({"sleep", "30"}, ExternalProgram::Output::Capture, ExternalProgram::OnClose::Kill);
        ASSERT_TRUE(waiting);
        EXPECT_FALSE(waiting->Poll());
        // Copied out because the object is gone after this scope, long before the 30 seconds of
        // sleep are over.
        pid = waiting->pid();
    }
    // Reaped: the process id names no child of ours any more.
    EXPECT_NE(kill(pid, 0), 0);
}
