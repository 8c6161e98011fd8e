#include <gtest/gtest.h>

#include "support/main_frame_fixture.h"

namespace lumora::testing {
namespace {

using StartupTest = MainFrameTest;

TEST_F(StartupTest, NewWindowIsReadyWithAnUntitledLesson) {
    auto& f = make_frame();
    EXPECT_EQ(f.GetTitle(), "Untitled lesson - Lumora");
    EXPECT_EQ(status_text(), "Lumora ready.");
    EXPECT_EQ(*spoken, (std::vector<std::string>{"Lumora ready."}));
    EXPECT_EQ(f.GetSize(), wxSize(1100, 720));
}

}  // namespace
}  // namespace lumora::testing
