#pragma once

#include <fcntl.h>
#include <spawn.h>

#include <string>
#include <vector>

namespace mirelo::testing
{
/** Starts a program (a path, or a name looked up on PATH) with these arguments and environment,
    its standard output and error written to outputPath; the child's pid, or -1. */
inline pid_t spawnProcess (std::vector<std::string> arguments, std::vector<std::string> environment,
                           const std::string& outputPath)
{
    std::vector<char*> argv, envp;
    for (auto& a : arguments)
        argv.push_back (a.data());
    argv.push_back (nullptr);
    for (auto& e : environment)
        envp.push_back (e.data());
    envp.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy (&actions);
    return pid;
}
} // namespace mirelo::testing
