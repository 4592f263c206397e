// Starting helper programs of the simulator and the tests (openssl, tinyproxy)
// with an argument vector, never through a shell.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace missivant::sim {

// Runs a program to its end with its output discarded; true when it exited with status 0.
bool RunProgram(const std::vector<std::string>& argv);

// Starts a program in the background with its output discarded; its process id, or -1.
pid_t StartProgram(const std::vector<std::string>& argv);

// Ends a program started by StartProgram (SIGTERM, then SIGKILL after a while) and reaps it.
void StopProgram(pid_t pid);

// True while a program started by StartProgram is still running.
bool IsProgramRunning(pid_t pid);

// The full path of a program found in PATH or in the usual system folders; empty when missing.
std::string FindProgram(const std::string& name);

}  // namespace missivant::sim
