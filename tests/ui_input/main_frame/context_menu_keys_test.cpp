// The context menus reached with real input: a real popup answered with real keys, and the
// keys and clicks that open the menus from the component list. They share the display with
// every other test process, so they run alone.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/listbox.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "support/main_frame_fixture.h"
#include "support/settle.h"

namespace lumora::testing {
namespace {

struct ContextMenuKeysTest : MainFrameTest {
    wxUIActionSimulator input;

    TestMainFrame& focused_frame() {
        auto& f = make_frame();
        f.Raise();
        f.component_list->SetFocus();
        EXPECT_TRUE(focus_reached(f.component_list));
        return f;
    }
    void press(int key, int modifiers = wxMOD_NONE) {
        ASSERT_TRUE(key_handled(input, key, modifiers)) << key;
    }
};

// The open popup's innermost menu, which has the grab, and the entry it has selected; none
// while no popup is open.
struct OpenPopup {
    GtkWidget* menu = nullptr;
    GtkWidget* selected = nullptr;
    bool operator==(const OpenPopup&) const = default;
};

OpenPopup open_popup() {
    GtkWidget* grab = gtk_grab_get_current();
    if (!grab || !GTK_IS_MENU(grab) || !gtk_widget_get_mapped(grab)) {
        return {};
    }
    return {grab, gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(grab))};
}

// The label of the entry the open popup has selected; empty while none is, or no popup is open.
std::string selected_in_open_popup() {
    GtkWidget* item = open_popup().selected;
    const char* label = item && GTK_IS_MENU_ITEM(item) ? gtk_menu_item_get_label(GTK_MENU_ITEM(item))
                                                       : nullptr;
    return label ? label : "";
}

// Keys typed into the popup while it runs its own loop, from a timer that looks at the popup:
// each key once the popup is open and the key before has moved it; a later timer presses
// Escape until every popup is gone, so that a wrong path cannot leave the test hanging.
TEST_F(ContextMenuKeysTest, ARealPopupRunsTheCheckedStyleAgain) {
    real_popup_menus = true;
    auto& f = focused_frame();
    const auto timer = std::make_shared<TimerComponent>();
    f.board->add(timer);
    f.refresh_components();
    f.history->reset(*f.lesson);
    spoken->clear();
    // Up from no highlight is the last entry, "Timer actions"; Right opens it at its first
    // entry; Up wraps to "Visual style"; Right opens it at "Sand".
    const std::vector<int> typed = {WXK_UP, WXK_RIGHT, WXK_UP, WXK_RIGHT, WXK_RETURN};
    std::size_t sent = 0;
    OpenPopup before_last;
    wxTimer keys;
    keys.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const OpenPopup now = open_popup();
        if (sent == typed.size() || !now.menu || (sent > 0 && now == before_last)) {
            return;
        }
        before_last = now;
        input.Char(typed[sent++]);
    });
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        for (int i = 0; i < 4; ++i) {
            input.Char(WXK_ESCAPE);
        }
    });
    keys.Start(20);
    guard.StartOnce(30000);
    f.show_component_context_menu(timer);
    keys.Stop();
    guard.Stop();
    EXPECT_EQ(sent, typed.size());
    EXPECT_EQ(*spoken, std::vector<std::string>{"Timer style sand."});
    EXPECT_FALSE(f.history->can_undo());
}

// Opened from the keyboard the menu starts on its first entry, which the screen reader reads.
TEST_F(ContextMenuKeysTest, TheKeyboardOpensARealPopupOnItsFirstEntry) {
    real_popup_menus = true;
    auto& f = focused_frame();
    f.board->add(std::make_shared<TimerComponent>());
    f.refresh_components();
    f.component_list->SetFocus();
    ASSERT_TRUE(focus_reached(f.component_list));
    std::string selected;
    // Looks every 20 ms while the popup runs its loop, until an entry is selected; the guard
    // ends a popup that never selects one.
    wxTimer look;
    look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        selected = selected_in_open_popup();
        if (!selected.empty()) {
            look.Stop();
            input.Char(WXK_ESCAPE);
        }
    });
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        for (int i = 0; i < 4; ++i) {
            input.Char(WXK_ESCAPE);
        }
    });
    look.Start(20);
    guard.StartOnce(30000);
    press(WXK_F10, wxMOD_SHIFT);
    look.Stop();
    guard.Stop();
    EXPECT_EQ(selected, "Edit");
}

TEST_F(ContextMenuKeysTest, MenuKeyShiftF10AndARightClickOpenTheMenuOfTheSelection) {
    auto& f = focused_frame();
    const struct {
        const char* what;
        std::function<void()> act;
    } openers[] = {
        {"Menu key", [this] { press(WXK_MENU); }},
        {"Shift+F10", [this] { press(WXK_F10, wxMOD_SHIFT); }},
        {"right click", [this, &f] {
             ASSERT_TRUE(pointer_moved(
                 input, f.component_list->GetScreenRect().GetBottomRight() - wxPoint(20, 20)));
             EventsSeen released(wxEVT_RIGHT_UP);
             input.MouseClick(wxMOUSE_BTN_RIGHT);
             ASSERT_TRUE(settled_when([&] { return released.count >= 1; }));
             settle();
         }},
    };
    for (bool selected : {false, true}) {
        f.board->components.clear();
        if (selected) {
            f.board->add(std::make_shared<TimerComponent>());
        }
        f.refresh_components();
        f.component_list->SetFocus();
        ASSERT_TRUE(focus_reached(f.component_list));
        for (const auto& opener : openers) {
            SCOPED_TRACE(std::string(opener.what) + (selected ? " with a selection" : " with none"));
            const std::size_t shown = menus->shown.size();
            opener.act();
            ASSERT_EQ(menus->shown.size(), shown + 1);
            EXPECT_EQ(menus->shown.back().labels().front(), selected ? "Edit" : "Add component");
            EXPECT_EQ(f.selected_components().size(), selected ? 1u : 0u);
        }
    }
    // Plain F10 opens nothing here; dismissed menus said nothing.
    const std::size_t shown = menus->shown.size();
    press(WXK_F10);
    press(WXK_ESCAPE);
    EXPECT_EQ(menus->shown.size(), shown);
    EXPECT_EQ(*spoken, std::vector<std::string>{"Lumora ready."});
    EXPECT_FALSE(f.history->can_undo());
}

}  // namespace
}  // namespace lumora::testing
