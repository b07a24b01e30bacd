// A real write fault for tests: while it lives, no file of this process can grow beyond the
// limit (RLIMIT_FSIZE), so writes past it fail with EFBIG as on a full disk; the signal the
// system sends for it is ignored meanwhile. It works for every user, root included.
#pragma once

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// Runs the body in a child process whose files may not grow beyond bytes: a write past it kills the
// child (SIGXFSZ), as a program ends at any moment. Returns the child's wait status.
inline int InChildThatDiesOnWrite(rlim_t bytes, const std::function<void()> &body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        rlimit fsize{};
        ::getrlimit(RLIMIT_FSIZE, &fsize);
        fsize.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &fsize);
        std::signal(SIGXFSZ, SIG_DFL);
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

}  // namespace testsupport
