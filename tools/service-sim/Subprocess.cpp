/*
 * Launches helper programs through posix_spawn, with the caller's environment and the standard
 * streams on /dev/null, and follows each child by its process id. RunProgram is StartProgram plus
 * a blocking wait. A background caller keeps the id instead and passes it to IsProgramRunning and
 * StopProgram, since no list of children is kept here.
 */
#include "tools/service-sim/Subprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

extern char** environ;

namespace missivant::sim {

pid_t StartProgram(const std::vector<std::string>& argv) {
    if (argv.empty()) return -1;
    // The pointers borrow from argv, which outlives the spawn call; the closing null marks the end
    // of the vector.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so argv[0] must be a path such as FindProgram returns. It
    // reports failure by its return value.
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

bool RunProgram(const std::vector<std::string>& argv) {
    const pid_t pid = StartProgram(argv);
    if (pid < 0) return false;
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR waits again.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool IsProgramRunning(pid_t pid) {
    if (pid <= 0) return false;
    int status = 0;
    // Zero means the child has not exited yet. If it has, this same call reaps it.
    return waitpid(pid, &status, WNOHANG) == 0;
}

void StopProgram(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    // Up to 200 polls 10 ms apart give the program about two seconds to react to SIGTERM. ECHILD
    // means there is no such child left to wait for.
    for (int i = 0; i < 200; ++i) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

std::string FindProgram(const std::string& name) {
    std::string folders = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";
    // PATH comes first, so its match wins over the system folders.
    if (const char* path = std::getenv("PATH"); path && *path) folders = std::string(path) + ":" + folders;
    std::istringstream in(folders);
    std::string folder;
    while (std::getline(in, folder, ':')) {
        if (folder.empty()) continue;
        const std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace missivant::sim
