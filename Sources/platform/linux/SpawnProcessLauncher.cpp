#include "platform/linux/SpawnProcessLauncher.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform::linux_ {

namespace {

using namespace std::chrono;

// How long a terminated child gets to go by itself before it is killed.
constexpr milliseconds terminateGrace{2000};
// Without a pidfd (old kernels) the wait looks at the child this often.
constexpr int reapPollMs = 10;

QString describe(int error) { return QString::fromStdString(std::generic_category().message(error)); }

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

class SpawnedProcess final : public Process {
public:
    SpawnedProcess(pid_t pid, int outputFd, int errorFd) : pid_(pid), pipes_{outputFd, errorFd}
    {
        pidfd_ = int(::syscall(SYS_pidfd_open, pid, 0));
    }

    ~SpawnedProcess() override
    {
        if (!ended_)
            terminate();
        closeFd(pipes_[0]);
        closeFd(pipes_[1]);
        closeFd(pidfd_);
    }

    bool waitForFinished(milliseconds timeout) override { return wait(timeout, true); }

    bool isRunning() override
    {
        if (!ended_)
            reap(WNOHANG);
        return !ended_;
    }

    void terminate() override
    {
        if (ended_)
            return;
        if (::kill(-pid_, SIGTERM) != 0)
            ::kill(pid_, SIGTERM);
        // Waits for the leader without collecting it: while it is not collected, the
        // group's id cannot have been reused, so what it started and left behind (a
        // grandchild that ignores SIGTERM) can still be killed through the group.
        wait(terminateGrace, false);
        if (::kill(-pid_, SIGKILL) != 0)
            ::kill(pid_, SIGKILL);
        reap(0);
    }

    int exitStatus() const override { return status_; }
    QByteArray standardOutput() const override { return data_[0]; }
    QByteArray standardError() const override { return data_[1]; }

private:
    // Waits until the child has ended or `timeout` has passed, draining the pipes
    // meanwhile. `collect` false leaves an ended child uncollected (see terminate()).
    bool wait(milliseconds timeout, bool collect)
    {
        const auto deadline = steady_clock::now() + timeout;
        while (!ended_) {
            pollfd fds[3];
            nfds_t count = 0;
            for (int fd : pipes_)
                if (fd >= 0)
                    fds[count++] = {fd, POLLIN, 0};
            if (pidfd_ >= 0)
                fds[count++] = {pidfd_, POLLIN, 0};

            const auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
            long long waitMs = std::max<long long>(0, left.count() + 1);
            if (pidfd_ < 0)
                waitMs = std::min<long long>(waitMs, reapPollMs);
            waitMs = std::min<long long>(waitMs, 60'000);
            if (::poll(fds, count, int(waitMs)) < 0 && errno != EINTR)
                ::usleep(reapPollMs * 1000); // never spin on an unexpected poll failure

            drainPipes();
            if (collect ? reap(WNOHANG) : hasExited())
                break;
            if (steady_clock::now() >= deadline)
                return false;
        }
        return true;
    }

    bool hasExited() const
    {
        siginfo_t info{};
        int r;
        do {
            r = ::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
        } while (r < 0 && errno == EINTR);
        return r < 0 || info.si_pid != 0;
    }

    // Collects the child when it has ended; the pipes are then read for what is
    // already in them, without waiting for an end of file that a grandchild may hold.
    bool reap(int options)
    {
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(pid_, &status, options);
        } while (r < 0 && errno == EINTR);
        if (r == 0)
            return false;
        ended_ = true;
        if (r < 0)
            status_ = -1; // collected by someone else: the status is lost
        else if (WIFEXITED(status))
            status_ = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            status_ = WTERMSIG(status);
        else
            status_ = -1;
        drainPipes();
        closeFd(pipes_[0]);
        closeFd(pipes_[1]);
        return true;
    }

    void drainPipes()
    {
        char buffer[65536];
        for (int i = 0; i < 2; ++i) {
            while (pipes_[i] >= 0) {
                const ssize_t n = ::read(pipes_[i], buffer, sizeof buffer);
                if (n > 0) {
                    data_[i].append(buffer, n);
                } else if (n < 0 && errno == EINTR) {
                    continue;
                } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                    break;
                } else {
                    closeFd(pipes_[i]);
                }
            }
        }
    }

    pid_t pid_;
    int pipes_[2];
    int pidfd_ = -1;
    QByteArray data_[2];
    bool ended_ = false;
    int status_ = -1;
};

// Owns what start() sets up until the child exists, whatever way start() leaves.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    int pipes[2][2] = {{-1, -1}, {-1, -1}};

    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        for (auto& p : pipes) {
            closeFd(p[0]);
            closeFd(p[1]);
        }
    }
};

} // namespace

std::unique_ptr<Process> SpawnProcessLauncher::start(const Launch& launch, QString& error)
{
    SpawnSetup setup;
    const ProcessLauncher::Output outputs[2] = {launch.standardOutput, launch.standardError};

    // Kept alive until the spawn: the file action holds on to the path's bytes.
    const QByteArray input =
        launch.standardInputPath.isEmpty() ? QByteArray("/dev/null") : QFile::encodeName(launch.standardInputPath);
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, input.constData(), O_RDONLY, 0);
    for (int i = 0; i < 2; ++i) {
        const int target = i == 0 ? STDOUT_FILENO : STDERR_FILENO;
        if (outputs[i] == ProcessLauncher::Output::pipe) {
            // Close-on-exec, so children started by other threads meanwhile do not inherit them.
            if (::pipe2(setup.pipes[i], O_CLOEXEC) != 0) {
                error = describe(errno);
                return nullptr;
            }
            posix_spawn_file_actions_adddup2(&setup.actions, setup.pipes[i][1], target);
        } else {
            posix_spawn_file_actions_addopen(&setup.actions, target, "/dev/null", O_WRONLY, 0);
        }
    }
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);

    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setsigmask(&setup.attributes, &noSignals);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);

    const QByteArray program = QFile::encodeName(launch.program);
    std::vector<QByteArray> args{program};
    for (const QString& a : launch.arguments)
        args.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.constData(), &setup.actions, &setup.attributes, argv.data(), environ);
    if (rc != 0) {
        error = describe(rc);
        return nullptr;
    }

    int readEnds[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
        closeFd(setup.pipes[i][1]);
        readEnds[i] = setup.pipes[i][0];
        setup.pipes[i][0] = -1;
        if (readEnds[i] >= 0)
            ::fcntl(readEnds[i], F_SETFL, ::fcntl(readEnds[i], F_GETFL) | O_NONBLOCK);
    }
    return std::make_unique<SpawnedProcess>(pid, readEnds[0], readEnds[1]);
}

} // namespace platform::linux_
