/*
 * Checks loading modules from a resource table. Lookups match name and type in any case. A missing
 * name returns false and leaves the module already loaded untouched. The table can be any type
 * with a matching Find, and the module picks the reader from the resource's bytes, so S3M and IT
 * data both load.
 */
#include "platform/resources/Resources.h"
#include "tests/support/TrackerBuilders.h"
#include "xm/module/MivoXMModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

const zorvik::TResourceTable& TestResources();

TEST(Resources, FoundByNameAndTypeInAnyCase)
{
    EXPECT_TRUE(TestResources().Find("tiny", "RCDATA"));
    // Name and type are matched regardless of case.
    EXPECT_TRUE(TestResources().Find("TINY", "rcdata"));
    EXPECT_FALSE(TestResources().Find("tiny", "BITMAP"));
    EXPECT_EQ(TestResources().Find("tiny", "RCDATA")->size(), 2116u);
}

TEST(Resources, LoadFromResource)
{
    auto m = std::make_unique<mivoxm::TMivoXMModule>(nullptr);
    m->Clear();
    ASSERT_TRUE(m->LoadFromResource(TestResources(), "tiny", zorvik::RT_RCDATA));
    EXPECT_EQ(m->FName, "tiny resource");
    // A name that does not exist answers false and leaves the loaded module alone.
    EXPECT_FALSE(m->LoadFromResource(TestResources(), "missing", zorvik::RT_RCDATA));
    EXPECT_TRUE(m->FLoaded);
    EXPECT_EQ(m->FName, "tiny resource");
}

// The show's loader picks the reader by the bytes, whatever the resource holds.
TEST(Resources, LoadFromResourceReadsEveryFormat)
{
    // A minimal table: Find ignores the type, returns the S3M bytes for "song.s3m" and the IT
    // bytes for any other name, and never reports a miss.
    struct TTable {
        std::vector<std::uint8_t> S3m = testing_support::RichS3m(false), It = testing_support::RichIt(true);
        std::optional<std::span<const std::uint8_t>> Find(std::string_view Name, std::string_view) const
        {
            return std::span<const std::uint8_t>(Name == "song.s3m" ? S3m : It);
        }
    } table;
    auto m = std::make_unique<mivoxm::TMivoXMModule>(nullptr);
    m->Clear();
    // The type is given here as a plain string, where the earlier test used RT_RCDATA.
    ASSERT_TRUE(m->LoadFromResource(table, "song.s3m", "RCDATA"));
    EXPECT_EQ(m->FFormat, mivoxm::TMivoXMFormat::S3m);
    ASSERT_TRUE(m->LoadFromResource(table, "song.it", "RCDATA"));
    EXPECT_EQ(m->FFormat, mivoxm::TMivoXMFormat::It);
}
