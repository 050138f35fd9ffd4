#pragma once

#include "engine/io/FileIO.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace licytex::test {

// What a command wrote to its standard output, and how it ended.
struct TToolRun {
    int ExitStatus = -1;
    TByteStream Output;
};

inline std::string ShellQuoted(const std::string& text) { return "'" + text + "'"; }

inline TToolRun RunTool(const std::string& command)
{
    TToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::uint8_t buffer[4096];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.Output.insert(run.Output.end(), buffer, buffer + count);
    const int status = pclose(pipe);
    run.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The reference tools are part of the test setup; say which package brings a missing one.
inline ::testing::AssertionResult ToolInstalled(const std::string& path, const std::string& package)
{
    if (std::filesystem::exists(path))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << path << " is missing: install the Debian package " << package;
}

}  // namespace licytex::test
