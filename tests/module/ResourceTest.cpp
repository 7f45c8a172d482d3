#include "platform/resources/Resources.h"
#include "xm/module/MivoXMModule.h"

#include <gtest/gtest.h>

#include <memory>

const zorvik::TResourceTable& TestResources();

TEST(Resources, FoundByNameAndTypeInAnyCase)
{
    EXPECT_TRUE(TestResources().Find("tiny", "RCDATA"));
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
