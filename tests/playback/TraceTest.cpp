/*
 * Builds a one-pattern MOD in memory, writes it to a temporary file and runs the trace tool on it.
 * The test checks the tool's tab-separated table, which has one line per tick and channel. It also
 * checks that an unreadable path returns 1, writes no table and names the path in the error text.
 */
#include "tests/support/ModuleBuilder.h"
#include "tools/mivoxm/Commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

TEST(TraceTool, OneLinePerTickAndChannel)
{
    testing_support::ModBuilder b;
    b.AddPattern();
    b.Samples.push_back({testing_support::Sine8(64, 16), 0, 48, 0, 1});
    // Channel 1 of row 0 plays period 428 with effect A and parameter 1, so its volume of 48 drops
    // by one from tick 1 to tick 2.
    b.Cell(0, 0, 1) = {428, 1, 0xA, 0x01};
    const std::string path = ::testing::TempDir() + "trace.mod";
    {
        const auto bytes = b.Build();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::ostringstream out, err;
    ASSERT_EQ(mivoxm::tool::Trace(path, {7, 0}, out, err), 0) << err.str();
    std::istringstream lines(out.str());
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "tick\torder\trow\tchannel\tnote\tinstrument\tvolume\tperiod\tperiod_delta\tfinal_volume\t"
                    "final_panning\tfrequency\tactive");
    std::vector<std::string> rows;
    while (std::getline(lines, line))
        rows.push_back(line);
    // Seven ticks of four channels each, so rows[25] is tick 7, channel 1, which is already on row
    // 1.
    ASSERT_EQ(rows.size(), 7u * 4u);
    EXPECT_EQ(rows[1], "1\t0\t0\t1\t49\t1\t48\t1712\t0\t1536\t255\t8287\t1");
    // final_volume is the volume times 32: 48 gives 1536 and 47 gives 1504.
    EXPECT_EQ(rows[5], "2\t0\t0\t1\t49\t1\t47\t1712\t0\t1504\t255\t8287\t1");
    EXPECT_EQ(rows[25].substr(0, 6), "7\t0\t1\t");
    std::remove(path.c_str());

    std::ostringstream none, message;
    EXPECT_EQ(mivoxm::tool::Trace("/nonexistent.xm", {}, none, message), 1);
    EXPECT_TRUE(none.str().empty());
    EXPECT_NE(message.str().find("/nonexistent.xm"), std::string::npos);
}
