#include "engine/io/TemporaryFiles.h"
#include "engine/io/FileIO.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace licytex {
namespace {

// In a child process: a temporary file being written and a finished one, then the signal.
void WriteThenReceive(const test::TTempDir& folder, int signal)
{
    RemoveTemporaryFilesOnSignals();
    WriteFileReplacing(folder.File("finished.jpg"), TByteStream{1});
    {
        const TTemporaryFileName done(folder.File("done.tmp"));
        WriteFileReplacing(done.Path(), TByteStream{2});
    }
    const TTemporaryFileName writing(folder.File("writing.tmp"));
    WriteFileReplacing(writing.Path(), TByteStream{3});
    ::raise(signal);
    ::_exit(0);  // not reached: the signal ends the process
}

TEST(TemporaryFiles, ASignalRemovesTheFilesBeingWrittenAndEndsTheProcessByThatSignal)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        test::TTempDir folder;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            WriteThenReceive(folder, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << signal;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_FALSE(PathExists(folder.File("writing.tmp"))) << signal;
        // Files no longer being written are not the handler's.
        EXPECT_TRUE(PathExists(folder.File("done.tmp"))) << signal;
        EXPECT_TRUE(PathExists(folder.File("finished.jpg"))) << signal;
    }
}

}  // namespace
}  // namespace licytex
