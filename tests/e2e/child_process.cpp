/*
 * Runs a command as a child process, captures its output and reports how it ended. runChild makes
 * three pipes and forks; becomeChild prepares the child and calls exec, sending the error number
 * of a failed step through the third pipe. The parent reads that report first, then polls and
 * drains the output pipes until the child is reaped, killing it if its moment or the deadline
 * comes. The parent must close its own write ends before reading, or it would wait for an end of
 * file that cannot come.
 */
#include "child_process.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Both ends of a pipe, closed when it goes out of scope.
class Pipe {
  public:
    Pipe() {
        // O_CLOEXEC makes a successful exec close these descriptors, which ends the start report;
        // the copies dup2 makes lack the flag and stay open as the program's streams.
        if (::pipe2(ends_.data(), O_CLOEXEC) != 0) ends_ = {-1, -1};
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe() {
        closeReader();
        closeWriter();
    }
    // Looks at the read end alone, so it has to be asked before closeReader.
    bool valid() const { return ends_[0] >= 0; }
    int reader() const { return ends_[0]; }
    int writer() const { return ends_[1]; }
    void closeReader() { closeEnd(0); }
    void closeWriter() { closeEnd(1); }

  private:
    void closeEnd(int which) {
        if (ends_[which] >= 0) ::close(ends_[which]);
        // The -1 keeps the destructor from closing the same number again, which might by then
        // belong to another descriptor.
        ends_[which] = -1;
    }
    std::array<int, 2> ends_{};
};

// Only async-signal-safe calls from here on: the child of a fork.
[[noreturn]] void becomeChild(const ChildOptions& options, char* const* argv, const Pipe& out,
                              const Pipe& err, const Pipe& startReport) {
    const auto fail = [&](int error) {
        (void)!::write(startReport.writer(), &error, sizeof error);
        ::_exit(127);
    };
    // Its own process group, so a launcher and everything it starts can be
    // killed together.
    ::setpgid(0, 0);
    // A parent that ignores SIGPIPE would hand that on through exec and hide
    // how the program itself deals with a reader that has gone.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &standard, nullptr);
    // The signal mask also survives exec, so signals blocked in the parent are unblocked here.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    const int input = ::open("/dev/null", O_RDONLY);
    if (input < 0 || ::dup2(input, STDIN_FILENO) < 0) fail(errno);
    ::close(input);
    if (options.stdoutMode == StdoutMode::closed) {
        ::close(STDOUT_FILENO);
    } else if (::dup2(out.writer(), STDOUT_FILENO) < 0) {
        fail(errno);
    }
    if (::dup2(err.writer(), STDERR_FILENO) < 0) fail(errno);

    // Comes before the change of user, so the directory is entered with the parent's rights, and
    // before exec, so a relative program path starts from it.
    if (::chdir(options.workingDir.c_str()) != 0) fail(errno);
    if (options.runAs) {
        const uid_t id = *options.runAs;
        // The user id goes last: once root is given up, changing the groups would be refused.
        if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0) fail(errno);
    }
    if (options.dataLimit) {
        // Soft and hard limit are both set, so an unprivileged program cannot raise its own limit
        // again.
        const rlimit limit{*options.dataLimit, *options.dataLimit};
        if (::setrlimit(RLIMIT_DATA, &limit) != 0) fail(errno);
    }
    if (options.fileSizeLimit) {
        // An ignored signal stays ignored through exec.
        struct sigaction ignore {};
        // By default SIGXFSZ would kill the program at the limit; ignored, it lets the write fail
        // with EFBIG instead.
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, nullptr);
        const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) fail(errno);
    }
    ::execvp(argv[0], argv);
    // Reached only if exec failed, as a successful one does not return.
    fail(errno);
    ::_exit(127);
}

// Appends whatever can be read now; false once the writers are all gone.
bool drain(int fd, std::string& into) {
    std::array<char, 65536> chunk{};
    for (;;) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got > 0) {
            into.append(chunk.data(), static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        // EAGAIN means the pipe is empty but still has writers. This relies on a non-blocking
        // descriptor; otherwise the read would wait there.
        return got < 0 && errno == EAGAIN;
    }
}

} // namespace

ChildResult runChild(const ChildOptions& options) {
    ChildResult result;
    if (options.command.empty()) {
        result.startFailure = "no command";
        return result;
    }
    // execvp takes pointers to mutable characters, so argv points into this copy, which must stay
    // unchanged. Both are built before the fork because the child may not allocate.
    std::vector<std::string> words = options.command;
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    Pipe out;
    Pipe err;
    Pipe startReport;
    if (!out.valid() || !err.valid() || !startReport.valid()) {
        result.startFailure = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    // Closed before the fork, so that neither process holds a read end and the child's writes to
    // standard output find no reader.
    if (options.stdoutMode == StdoutMode::brokenPipe) out.closeReader();

    const pid_t child = ::fork();
    if (child < 0) {
        result.startFailure = std::string("fork: ") + std::strerror(errno);
        return result;
    }
    if (child == 0) becomeChild(options, argv.data(), out, err, startReport);

    out.closeWriter();
    err.closeWriter();
    startReport.closeWriter();
    int startError = 0;
    ssize_t got = 0;
    do {
        got = ::read(startReport.reader(), &startError, sizeof startError);
    } while (got < 0 && errno == EINTR);
    // A whole int is the error of a failed step; end of file with nothing read means exec
    // succeeded. The failed child is still reaped, so no zombie remains.
    if (got == static_cast<ssize_t>(sizeof startError)) {
        ::waitpid(child, nullptr, 0);
        result.startFailure =
            std::string("cannot start ") + argv[0] + ": " + std::strerror(startError);
        return result;
    }

    std::vector<pollfd> streams;
    std::vector<std::string*> targets;
    // A broken pipe has no read end to poll. streams and targets grow together, since the loops
    // below pair them by index.
    if (out.reader() >= 0) {
        streams.push_back({out.reader(), POLLIN, 0});
        targets.push_back(&result.out);
    }
    streams.push_back({err.reader(), POLLIN, 0});
    targets.push_back(&result.err);
    for (const pollfd& stream : streams)
        ::fcntl(stream.fd, F_SETFL, ::fcntl(stream.fd, F_GETFL) | O_NONBLOCK);

    // Waits for the child itself, not for the pipes to close: something it
    // started (a launcher's server) may hold them open much longer.
    const Clock::time_point started = Clock::now();
    const Clock::time_point deadline = started + options.timeout;
    std::optional<Clock::time_point> killMoment;
    // With no text to look for, the delay counts from the start; otherwise the moment stays unset
    // until the text shows up in the output.
    if (options.killAt && options.killAt->seen.empty())
        killMoment = started + options.killAt->after;
    const auto stop = [&](int& status) {
        ::kill(-child, SIGKILL);
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    };
    int status = 0;
    for (;;) {
        // WNOHANG returns 0 while the child runs, so the loop can go on emptying the pipes; a
        // child facing a full pipe would otherwise block.
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) break;
        const Clock::time_point now = Clock::now();
        if (killMoment && now >= *killMoment) {
            stop(status);
            result.killed = true;
            break;
        }
        if (now >= deadline) {
            stop(status);
            result.timedOut = true;
            break;
        }
        bool open = false;
        for (pollfd& stream : streams) {
            stream.revents = 0;
            open = open || stream.fd >= 0;
        }
        // Once the pipes have closed the child is about to be reaped; a
        // moment to kill it at is waited for to the microsecond.
        Clock::duration wait = open ? std::chrono::milliseconds(20) : std::chrono::milliseconds(1);
        // The difference is positive, because a moment already reached has left the loop above.
        if (killMoment) wait = std::min(wait, *killMoment - now);
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(wait).count();
        const timespec pause{static_cast<time_t>(micros / 1000000),
                             static_cast<long>(micros % 1000000) * 1000};
        ::ppoll(streams.data(), streams.size(), &pause, nullptr);
        for (std::size_t i = 0; i < streams.size(); ++i) {
            // ppoll skips negative descriptors, so a finished stream drops out while its slot
            // keeps the indexes paired.
            if (streams[i].fd >= 0 && !drain(streams[i].fd, *targets[i])) streams[i].fd = -1;
        }
        // The whole output is searched, not just the newest bytes, so a text split between two
        // reads is still found.
        if (options.killAt && !killMoment &&
            result.out.find(options.killAt->seen) != std::string::npos) {
            const Clock::time_point seen = Clock::now();
            result.seenAfter =
                std::chrono::duration_cast<std::chrono::microseconds>(seen - started);
            killMoment = seen + options.killAt->after;
        }
    }
    result.elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);
    for (std::size_t i = 0; i < streams.size(); ++i) {
        // Collects what the child wrote between the last drain and its end. The descriptors do not
        // block, so a surviving process that holds a pipe open causes no wait.
        if (streams[i].fd >= 0) drain(streams[i].fd, *targets[i]);
    }

    if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}
