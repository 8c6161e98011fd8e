#include "support/fake_popup_menus.h"

#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <wx/frame.h>

namespace lumora::testing {
namespace {

// A frame whose menu handler records the id of every wxEVT_MENU it receives, and for check
// and radio items the state the event carries.
struct MenuOwner : ::testing::Test {
    wxFrame* owner = nullptr;
    std::vector<int> received;
    std::vector<bool> states;
    wxMenu menu;
    // AppendSubMenu hands this menu to the parent, which deletes it, so the fixture must not.
    wxMenu* sub = new wxMenu;
    int plain = wxWindow::NewControlId();
    int check = wxWindow::NewControlId();
    int radio_a = wxWindow::NewControlId();
    int radio_b = wxWindow::NewControlId();
    int inner = wxWindow::NewControlId();
    int disabled = wxWindow::NewControlId();

    void SetUp() override {
        owner = new wxFrame(nullptr, wxID_ANY, "owner");
        owner->Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
            received.push_back(e.GetId());
            // Plain items leave no state behind, so this list is shorter than the list of ids.
            if (e.GetId() == check || e.GetId() == radio_b) {
                states.push_back(e.IsChecked());
            }
        });
        menu.Append(plain, "&Describe cell\tF9");
        menu.AppendSeparator();
        menu.AppendCheckItem(check, "Highlight cell")->Check(true);
        // Radio items appended next to each other form one group, so choosing Digital later
        // unchecks Sand.
        menu.AppendRadioItem(radio_a, "Sand")->Check(true);
        menu.AppendRadioItem(radio_b, "Digital");
        sub->Append(inner, "Left");
        menu.AppendSubMenu(sub, "Position");
        menu.Append(disabled, "Later")->Enable(false);
    }
    // A plain delete destroys the frame at once, and its handler with it, while the fixture
    // members the handler writes to still exist.
    void TearDown() override { delete owner; }
};

TEST_F(MenuOwner, SnapshotHoldsTheTree) {
    FakePopupMenus menus;
    menus.show(*owner, menu);
    ASSERT_EQ(menus.shown.size(), 1u);
    const ShownMenu& shown = menus.shown[0];
    EXPECT_EQ(shown.owner, owner);
    // Labels come without the mnemonic mark and the accelerator, a separator reads as a dash, and
    // Left is absent because it belongs to the submenu.
    EXPECT_EQ(shown.labels(), (std::vector<std::string>{"Describe cell", "-", "Highlight cell",
                                                         "Sand", "Digital", "Position", "Later"}));
    EXPECT_EQ(shown.entries[0].text, "&Describe cell\tF9");
    EXPECT_EQ(shown.entries[0].kind, "normal");
    EXPECT_EQ(shown.entries[0].id, plain);
    EXPECT_EQ(shown.entries[2].kind, "check");
    EXPECT_TRUE(shown.entries[2].checked);
    EXPECT_EQ(shown.entries[3].kind, "radio");
    EXPECT_TRUE(shown.entries[3].checked);
    EXPECT_FALSE(shown.entries[4].checked);
    ASSERT_NE(shown.find({"Position", "Left"}), nullptr);
    EXPECT_EQ(shown.find({"Position"})->kind, "submenu");
    EXPECT_EQ(shown.find({"Position", "Left"})->id, inner);
    EXPECT_FALSE(shown.find({"Later"})->enabled);
    EXPECT_EQ(shown.find({"Nothing"}), nullptr);
    EXPECT_TRUE(received.empty());  // an empty script dismisses
}

TEST_F(MenuOwner, ChoosingSendsTheEventToTheOwnerAsARealPopupDoes) {
    FakePopupMenus menus;
    menus.choose({"Describe cell"})
        .choose({"Highlight cell"})
        .choose({"Position", "Left"})
        .choose({"Digital"})
        .choose({"Digital"})  // already checked: no event
        .dismiss();
    // Six shows use up the six steps. The repeated Digital and the dismissal send nothing, which
    // leaves four ids.
    for (int i = 0; i < 6; ++i) {
        menus.show(*owner, menu);
    }
    EXPECT_EQ(received, (std::vector<int>{plain, check, inner, radio_b}));
    // The check item began checked, so choosing it reports false; the radio item reports true.
    EXPECT_EQ(states, (std::vector<bool>{false, true}));
    EXPECT_FALSE(menu.FindItem(check)->IsChecked());
    EXPECT_EQ(menus.pending(), 0u);
    EXPECT_EQ(menu.GetInvokingWindow(), nullptr);
}

TEST_F(MenuOwner, AMissingOrDisabledEntryFailsAndSendsNothing) {
    FakePopupMenus menus;
    // Position is in the snapshot but only opens a submenu, so choosing it fails like a name that
    // does not exist.
    menus.choose({"Nothing"}).choose({"Later"}).choose({"Position"});
    EXPECT_NONFATAL_FAILURE(menus.show(*owner, menu), "no menu entry");
    EXPECT_NONFATAL_FAILURE(menus.show(*owner, menu), "disabled");
    EXPECT_NONFATAL_FAILURE(menus.show(*owner, menu), "no menu entry");
    EXPECT_TRUE(received.empty());
}

}  // namespace
}  // namespace lumora::testing
