// Runs a piece of a test in a child process that must end within a time limit: for what may wait
// for ever (an open of a named pipe that waits for a writer). Header only.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// Runs body in a forked child, which exits with body's result; a child still running after
// seconds is killed. Success when it ended in time with 0.
inline ::testing::AssertionResult EndsInTime(const std::function<int()> &body, int seconds = 20) {
    const pid_t child = ::fork();
    if (child < 0)
        return ::testing::AssertionFailure() << "no child process";
    if (child == 0) {
        ::alarm(static_cast<unsigned>(seconds));
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        return ::testing::AssertionFailure() << "it did not end within " << seconds << " s (it hung)";
    if (!WIFEXITED(status))
        return ::testing::AssertionFailure() << "the child died by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) != 0)
        return ::testing::AssertionFailure() << "the child's check " << WEXITSTATUS(status) << " failed";
    return ::testing::AssertionSuccess();
}

}  // namespace testsupport
