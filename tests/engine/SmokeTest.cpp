/*
 * Pins the format table's row count, so an added or dropped row shows.
 */
#include "engine/formats/FileFormatList.h"

#include <gtest/gtest.h>

TEST(Smoke, TableHas39Rows) { EXPECT_EQ(licytex::FileFormatList().Rows().size(), 39u); }
