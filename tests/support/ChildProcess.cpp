/*
 * Runs a function in a forked child and reads its result back. The child ignores SIGXFSZ, sets the
 * file-size soft limit, runs body and writes the text it returns into a pipe, then ends with
 * _exit. The parent reads until end of file and then waits for the child. A failed pipe, fork or
 * write, a throw, or an abnormal exit gives "<child failed>". liftFileSizeLimit raises the soft
 * limit back to the hard limit.
 */
#include "ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

std::string runInChild(const std::function<std::string()>& body, rlim_t fileSizeLimit) {
    int fds[2];
    if (pipe(fds) != 0) {
        return "<child failed>";
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // Writes past the limit would otherwise raise SIGXFSZ and kill the child. Ignored, they
        // fail with EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = fileSizeLimit;
        int status = setrlimit(RLIMIT_FSIZE, &limit);
        std::string text;
        try {
            text = body();
        } catch (...) {
            status = 1;
        }
        // Loops over partial writes. A failed write sets status so that the child exits with 1.
        for (size_t done = 0; status == 0 && done < text.size();) {
            const ssize_t n = write(fds[1], text.data() + done, text.size() - done);
            status = n > 0 ? 0 : 1;
            done += n > 0 ? static_cast<size_t>(n) : 0;
        }
        // _exit skips destructors and atexit handlers, so open databases are left as they are.
        _exit(status);
    }
    close(fds[1]);
    std::string text;
    char buffer[4096];
    // Reads until the child's end of the pipe closes at its exit. When fork failed, there is
    // nothing to read.
    for (ssize_t n; pid > 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "<child failed>";
    }
    return text;
}

void liftFileSizeLimit() {
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
}
