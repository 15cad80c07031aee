/*
 * Starts a program with its own HOME, signal setup and captured output, and lets a test signal it,
 * wait for it and collect its result. Standard error goes to a temporary file, standard output to
 * another or to a pipe that readLine reads. ended, endsWithin and wait share m_reaped and
 * m_status: a process can be reaped only once, so whichever sees the end first keeps the status
 * for the others.
 */
#include "support/StartedProcess.h"

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

extern char** environ;

namespace dmtest {

namespace {

std::vector<std::string> environmentWithHome(const std::string& home) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        // Drops the inherited entry, so that the one added below is the only HOME.
        if (std::string(*e).rfind("HOME=", 0) != 0) {
            env.emplace_back(*e);
        }
    }
    env.push_back("HOME=" + home);
    return env;
}

// The pointers lead into texts, which must stay alive and unchanged until the spawn; the closing
// null marks the end of the list.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& t : texts) {
        result.push_back(t.data());
    }
    result.push_back(nullptr);
    return result;
}

// A capture file, opened for the program's output.
int captureFile(std::string& path, const char* pattern) {
    path = pattern;
    // mkstemp writes the chosen name over the X's in path, which is how the caller learns it.
    const int fd = mkstemp(path.data());
    if (fd < 0)
        throw std::runtime_error("cannot create capture files");
    return fd;
}

// A test started in the background of a shell ignores SIGINT, and a test runner may ignore SIGPIPE; the
// program under test must not inherit either.
void defaultSignals(posix_spawnattr_t& attributes) {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
        sigaddset(&signals, number);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    // The emptied set now serves as the signal mask: the program starts with no signal blocked.
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

// The program's end of a pipe whose other end, kept by the test, is closed in the programs it starts.
int outputPipe(int& testEnd) {
    int ends[2];
    // The close-on-exec flag does not carry over to the copy that adddup2 makes as descriptor 1,
    // so the program still has its output.
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot create a pipe");
    testEnd = ends[0];
    return ends[1];
}

} // namespace

StartedProcess::StartedProcess(const std::string& program, const std::vector<std::string>& args,
                               const std::string& home, const std::string& folder, Output output) {
    const int outFd =
        output == Output::Pipe ? outputPipe(m_outPipe) : captureFile(m_outPath, "/tmp/dmtest-out-XXXXXX");
    const int errFd = captureFile(m_errPath, "/tmp/dmtest-err-XXXXXX");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    defaultSignals(attributes);

    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = environmentWithHome(home);
    std::vector<char*> argvPtrs = pointers(argv);
    std::vector<char*> envPtrs = pointers(env);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, &attributes, argvPtrs.data(), envPtrs.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The test must give up its copy of the write end, or readLine would never see the end of the
    // pipe.
    close(outFd);
    close(errFd);
    // A constructor that throws gets no destructor call, so the pipe and the files are cleaned up
    // here.
    if (spawned != 0) {
        closeOutput();
        unlink(m_outPath.c_str());
        unlink(m_errPath.c_str());
        throw std::runtime_error("cannot start " + program);
    }
    m_pid = pid;
}

StartedProcess::~StartedProcess() {
    // Kills a program that still runs and reaps it, so that neither a process nor a zombie
    // outlives the object.
    if (!ended()) {
        signal(SIGKILL);
        wait();
    }
    closeOutput();
    unlink(m_outPath.c_str());
    unlink(m_errPath.c_str());
}

void StartedProcess::signal(int number) const {
    kill(m_pid, number);
}

// Asks without blocking; once the process is reaped, waitpid is not called again.
bool StartedProcess::ended() {
    if (!m_reaped && waitpid(m_pid, &m_status, WNOHANG) == m_pid)
        m_reaped = true;
    return m_reaped;
}

bool StartedProcess::endsWithin(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ended() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Asks once more after the deadline, so an end during the last sleep still counts, and a limit
    // of zero makes a plain check.
    return ended();
}

ProcessOutput StartedProcess::wait() {
    while (!m_reaped) {
        const pid_t done = waitpid(m_pid, &m_status, 0);
        // An interrupted call is repeated; any other error ends the loop, since waiting again
        // would not help.
        m_reaped = done == m_pid || (done < 0 && errno != EINTR);
    }
    ProcessOutput result;
    // An exit with status 3 gives exitCode 3 and signal 0; a death by SIGKILL gives -1 and 9.
    result.exitCode = WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
    result.signal = WIFSIGNALED(m_status) ? WTERMSIG(m_status) : 0;
    // With a pipe, the output is what readLine has gathered so far.
    result.out = m_outPath.empty() ? m_read : readFile(m_outPath);
    result.err = readFile(m_errPath);
    return result;
}

// Reads byte by byte, so nothing after the newline is taken from the pipe. The newline is kept; at
// the end of the output the result is an unfinished line or empty.
std::string StartedProcess::readLine() {
    std::string line;
    char byte = 0;
    while (m_outPipe >= 0 && (line.empty() || line.back() != '\n')) {
        const ssize_t n = read(m_outPipe, &byte, 1);
        if (n == 1)
            line += byte;
        else if (n == 0 || errno != EINTR)
            break;
    }
    m_read += line;
    return line;
}

void StartedProcess::closeOutput() {
    if (m_outPipe >= 0)
        close(m_outPipe);
    // The -1 makes a second call harmless and stops readLine from reading.
    m_outPipe = -1;
}

} // namespace dmtest
