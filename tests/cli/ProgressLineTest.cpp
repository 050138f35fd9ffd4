#include "cli/ProgressLine.h"

#include <gtest/gtest.h>

#include <sstream>

namespace licytex {
namespace {

TEST(ProgressLine, RewritesOneLineCutToTheTerminalWidth)
{
    std::ostringstream terminal;
    TProgressLine progress(terminal, 12);
    progress.Clear();
    EXPECT_EQ(terminal.str(), "");  // nothing shown, nothing to erase

    progress.Show("[1/3] a.jpg");
    progress.Show("[2/3] żółw-źrebię.jpg");  // cut after 11 characters, not 11 bytes
    progress.Clear();
    progress.Clear();
    EXPECT_EQ(terminal.str(), "\r\33[K[1/3] a.jpg\r\33[K[2/3] żółw-\r\33[K");
}

}  // namespace
}  // namespace licytex
