/*
 * Checks the menu bar of the main frame as built by the fixture: its layout, its ids, its help
 * texts and its marks. Each test makes its own frame through make_frame and reads the real
 * wxMenuBar, mostly through small helpers that recurse into submenus. Labels tie the checks
 * together, sometimes raw with mnemonic and accelerator, sometimes stripped to plain text. A
 * change to a menu therefore usually means changing the expected lines, the counts and the label
 * tables together. The last tests go past structure: they build a frame on stored settings and
 * send it the Exit command.
 */
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/menu.h>

#include "support/main_frame_fixture.h"

namespace lumora::testing {
namespace {

using MenuBarTest = MainFrameTest;

// Gives the word that starts an entry's line in EXPECTED_BAR, so a word changed here must change
// there too. The first matching test wins, and an item that is none of the four special kinds
// counts as a command.
std::string kind_of(const wxMenuItem& item) {
    if (item.IsSeparator()) return "separator";
    if (item.IsSubMenu()) return "submenu";
    if (item.IsCheck()) return "check";
    if (item.IsRadio()) return "radio";
    return "command";
}

// One line per entry: its depth in blanks, its kind and its whole label.
void walk(const wxMenu& menu, const std::string& indent, std::vector<std::string>& out) {
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        const std::string kind = kind_of(*item);
        // A separator has no label worth comparing, so its line is the indent and the kind alone,
        // without a trailing blank. Other entries keep the raw label: Open under File becomes "
        // command &Open\tCtrl+O", which lets a changed mnemonic or key fail the comparison as well
        // as a changed word.
        out.push_back(indent + kind + (kind == "separator" ? "" : " " + item->GetItemLabel().utf8_string()));
        if (item->IsSubMenu()) {
            // The entry for the submenu is already in the list, so its children follow it
            // directly, two blanks deeper. "PNG image" lies one submenu down and so starts with
            // four blanks.
            walk(*item->GetSubMenu(), indent + "  ", out);
        }
    }
}

// Flattens the whole bar into one list: a menu's title without indent, then its entries from walk
// starting at two blanks. The indent is what tells a title from an entry, and a submenu's last
// child from the next entry of its parent.
std::vector<std::string> bar_lines(wxMenuBar& bar) {
    std::vector<std::string> out;
    for (size_t i = 0; i < bar.GetMenuCount(); ++i) {
        out.push_back(bar.GetMenuLabel(i).utf8_string());
        walk(*bar.GetMenu(i), "  ", out);
    }
    return out;
}

// The whole bar in display order, compared line by line, so moving an entry is as much a failure
// as renaming it. It holds 89 entries that are neither separators nor submenus, the number the id
// test below expects; adding or removing one means changing both.
const std::vector<std::string> EXPECTED_BAR = {
    "&File",
    "  command &New lesson\tCtrl+N",
    "  command &Open\tCtrl+O",
    "  command &Save\tCtrl+S",
    "  command Save &As\tCtrl+Shift+S",
    "  command Export lesson outline as text",
    "  submenu Export current board as",
    "    command PNG image",
    "    command JPEG image",
    "    command PDF",
    "  separator",
    "  command E&xit",
    "&Edit",
    "  command &Undo\tCtrl+Z",
    "  command &Redo\tCtrl+Y",
    "  separator",
    "  command Copy selected component\tCtrl+C",
    "  command Paste component\tCtrl+V",
    "  command Save selected component as reusable preset",
    "  command Insert reusable component preset",
    "  separator",
    "  command Find in lesson\tCtrl+F",
    "&Add",
    "  command Add &text\tCtrl+Shift+T",
    "  command Add ta&ble\tCtrl+Shift+B",
    "  command Add ti&mer\tCtrl+Shift+M",
    "  command Add &image\tCtrl+Shift+I",
    "  separator",
    "  command Add Question",
    "  command Add Bullet/list block",
    "  command Add Clock",
    "  command Add Date",
    "  command Add Traffic light",
    "  command Add Progress bar",
    "  command Add Reveal/hide card",
    "  command Add Scoreboard",
    "  command Add Random pupil picker",
    "&Board",
    "  command New blank board\tCtrl+Shift+N",
    "  command Duplicate board\tCtrl+D",
    "  command Delete board",
    "  command Rename board\tF2",
    "  separator",
    "  command Move board earlier",
    "  command Move board later",
    "  separator",
    "  command Previous board\tPageUp",
    "  command Next board\tPageDown",
    "  separator",
    "  command Private teacher notes\tCtrl+Alt+N",
    "  submenu Add from template",
    "    command Starter",
    "    command Independent work",
    "    command Discussion",
    "    command Plenary",
    "&Layout",
    "  command Top left",
    "  command Top centre",
    "  command Top right",
    "  command Middle left",
    "  command Centre",
    "  command Middle right",
    "  command Bottom left",
    "  command Bottom centre",
    "  command Bottom right",
    "  separator",
    "  command Full width",
    "  submenu Nudge step",
    "    radio Fine - half percent",
    "    radio Normal - one percent",
    "    radio Medium - two and a half percent",
    "    radio Large - five percent",
    "  separator",
    "  submenu Multiple selected components",
    "    command Align left",
    "    command Align horizontal centres",
    "    command Align right",
    "    command Align top",
    "    command Align vertical centres",
    "    command Align bottom",
    "    separator",
    "    command Make same width as first selected",
    "    command Make same height as first selected",
    "    command Make same size as first selected",
    "    separator",
    "    command Distribute horizontally",
    "    command Distribute vertically",
    "  separator",
    "  command Maximum text size that fits\tCtrl+Shift+F",
    "  command Toggle text wrapping",
    "  separator",
    "  submenu Layer order",
    "    command Bring forward",
    "    command Send backward",
    "    command Bring to front",
    "    command Send to back",
    "&Accessibility",
    "  check Screen reader mode",
    "  command Check board &visibility\tCtrl+Shift+V",
    "  command What are they seeing?\tF8",
    "  command Teacher-only board summary\tF7",
    "  separator",
    "  submenu Editing overflow policy",
    "    radio Prevent overflow",
    "    radio Warn but allow overflow",
    "    radio Allow overflow silently",
    "&Presentation",
    "  command Show / bring forward pupil view\tF5",
    "  command Hide pupil view\tShift+F5",
    "  command Window pupil view",
    "  command Maximise pupil view",
    "  separator",
    "  command Private presenter console\tF6",
    "  command Choose pupil display...",
    "  check Adapt board to display instead of preserving 16:9",
    "&Help",
    "  command Keyboard commands\tF1",
    "  command Check lesson integrity",
};

TEST_F(MenuBarTest, EveryMenuItemKindAndLabelInOrder) {
    auto& f = make_frame();
    EXPECT_EQ(bar_lines(*f.GetMenuBar()), EXPECTED_BAR);
}

// Every command item's id, by its label without mnemonic and accelerator.
void collect_ids(const wxMenu& menu, std::vector<std::pair<std::string, int>>& out) {
    // A submenu's own entry is passed over and its children are collected in its place, while
    // separators are dropped. What remains are the commands, checks and radios, so the ids of
    // submenu entries are not examined by the caller.
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSubMenu()) {
            collect_ids(*item->GetSubMenu(), out);
        } else if (!item->IsSeparator()) {
            out.emplace_back(item->GetItemLabelText().utf8_string(), item->GetId());
        }
    }
}

// Splits the items by label into the nine with a fixed wxWidgets id and the other 80, whose ids
// must come from the range wxWidgets hands out automatically. Uniqueness is then checked over both
// groups at once.
TEST_F(MenuBarTest, NineItemsUseStockIdsAndEveryOtherIdIsFreshAndDistinct) {
    auto& f = make_frame();
    std::vector<std::pair<std::string, int>> items;
    for (size_t i = 0; i < f.GetMenuBar()->GetMenuCount(); ++i) {
        collect_ids(*f.GetMenuBar()->GetMenu(i), items);
    }
    // Fixes the number before the loop, because the size of the set at the end proves distinct ids
    // only against a known total.
    ASSERT_EQ(items.size(), 89u);
    // Keys are plain labels, as collect_ids stores them: "E&xit" in the bar is "Exit" here. The
    // match is on the full text, so "Save" does not catch "Save As".
    const std::map<std::string, int> stock = {
        {"New lesson", wxID_NEW},  {"Open", wxID_OPEN},   {"Save", wxID_SAVE},
        {"Exit", wxID_EXIT},       {"Undo", wxID_UNDO},   {"Redo", wxID_REDO},
        {"Copy selected component", wxID_COPY}, {"Paste component", wxID_PASTE},
        {"Find in lesson", wxID_FIND},
    };
    std::set<int> ids;
    for (const auto& [label, id] : items) {
        ids.insert(id);
        if (auto it = stock.find(label); it != stock.end()) {
            EXPECT_EQ(id, it->second) << label;
        } else {
            // A stock item whose label has changed also ends up here and fails, since its stock id
            // lies outside the automatic range. The map needs no separate check that all nine
            // labels were found.
            EXPECT_TRUE(id >= wxID_AUTO_LOWEST && id <= wxID_AUTO_HIGHEST) << label << " " << id;
        }
    }
    // The set drops repeats, so two items sharing an id would leave 88 or fewer.
    EXPECT_EQ(ids.size(), 89u);
}

// Unlike collect_ids, this keeps separators and the submenu entries themselves, so the help check
// covers whatever can sit in a menu. The pointers belong to the menus and are valid only while the
// frame's bar keeps those items.
void collect_items(const wxMenu& menu, std::vector<const wxMenuItem*>& out) {
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        out.push_back(item);
        if (item->IsSubMenu()) {
            collect_items(*item->GetSubMenu(), out);
        }
    }
}

// No item has a help string, the stock ones included, so a highlighted item puts nothing of its
// own on the status bar: the last sentence stays there for the screen reader's status-bar key,
// also one said while the menu was open, and after the menu closes.
TEST_F(MenuBarTest, NoItemHasHelpAndTheStatusBarKeepsTheLastSentence) {
    auto& f = make_frame();
    wxMenuBar& bar = *f.GetMenuBar();
    std::vector<const wxMenuItem*> items;
    for (size_t i = 0; i < bar.GetMenuCount(); ++i) {
        collect_items(*bar.GetMenu(i), items);
    }
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(items.empty());
    for (const wxMenuItem* item : items) {
        // Stock ids matter here because wxWidgets can supply a help text of its own for them when
        // none is given.
        EXPECT_EQ(item->GetHelp(), "") << item->GetItemLabel();
    }
    // Three stock ids and one automatic id, each paired with the menu that holds it: position 0 is
    // File and position 1 is Edit. Reordering those menus would make the pairs wrong.
    const std::vector<std::pair<int, wxMenu*>> highlighted = {
        {wxID_EXIT, bar.GetMenu(0)}, {wxID_UNDO, bar.GetMenu(1)}, {wxID_FIND, bar.GetMenu(1)},
        {f.id_save_as, bar.GetMenu(0)}};
    // The rounds share one frame, and each begins with a fresh sentence that replaces the "One
    // minute left." of the round before. The events go in the order of real use: open, highlight,
    // highlight again, close.
    for (const auto& [id, menu] : highlighted) {
        SCOPED_TRACE(id);
        f.announce("Saved lesson.");
        wxMenuEvent opened(wxEVT_MENU_OPEN, 0, menu);
        f.ProcessWindowEvent(opened);
        wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, id, menu);
        f.ProcessWindowEvent(highlight);
        EXPECT_EQ(status_text(), "Saved lesson.");
        // A sentence said while the menu is open, as a timer's checkpoint is.
        f.announce("One minute left.");
        // Highlighting again after the new sentence shows that moving through the menu neither
        // clears it nor brings back the earlier one.
        f.ProcessWindowEvent(highlight);
        EXPECT_EQ(status_text(), "One minute left.");
        wxMenuEvent closed(wxEVT_MENU_CLOSE, 0, menu);
        f.ProcessWindowEvent(closed);
        // Closing is the step where a frame may restore the text it saved when the menu opened.
        // That would show "Saved lesson." here instead of the newer sentence.
        EXPECT_EQ(status_text(), "One minute left.");
    }
}

// Guards against two id fields being swapped, which the checks on range and uniqueness cannot
// notice. Each field is read through a member pointer, its item is looked up by that id, and the
// item's plain label must be the one listed beside the field.
TEST_F(MenuBarTest, EachIdFieldHoldsTheIdOfItsOwnItem) {
    auto& f = make_frame();
    using F = MainFrame;
    const std::vector<std::pair<const char*, wxWindowIDRef F::*>> fields = {
        {"Save As", &F::id_save_as}, {"Export lesson outline as text", &F::id_export_outline},
        {"PNG image", &F::id_export_board_png}, {"JPEG image", &F::id_export_board_jpeg},
        {"PDF", &F::id_export_board_pdf},
        {"Save selected component as reusable preset", &F::id_save_preset},
        {"Insert reusable component preset", &F::id_insert_preset},
        {"Add text", &F::id_add_text}, {"Add table", &F::id_add_table},
        {"Add timer", &F::id_add_timer}, {"Add image", &F::id_add_image},
        {"New blank board", &F::id_board_new}, {"Duplicate board", &F::id_board_duplicate},
        {"Delete board", &F::id_board_delete}, {"Move board earlier", &F::id_board_up},
        {"Move board later", &F::id_board_down}, {"Previous board", &F::id_board_previous},
        {"Next board", &F::id_board_next}, {"Private teacher notes", &F::id_teacher_notes},
        {"Rename board", &F::id_board_rename},
        {"Top left", &F::id_place_top_left}, {"Top centre", &F::id_place_top},
        {"Top right", &F::id_place_top_right}, {"Middle left", &F::id_place_left},
        {"Centre", &F::id_place_centre}, {"Middle right", &F::id_place_right},
        {"Bottom left", &F::id_place_bottom_left}, {"Bottom centre", &F::id_place_bottom},
        {"Bottom right", &F::id_place_bottom_right}, {"Full width", &F::id_full_width},
        {"Maximum text size that fits", &F::id_auto_fit},
        {"Toggle text wrapping", &F::id_toggle_wrap},
        {"Align left", &F::id_align_left}, {"Align horizontal centres", &F::id_align_centre},
        {"Align right", &F::id_align_right}, {"Align top", &F::id_align_top},
        {"Align vertical centres", &F::id_align_middle}, {"Align bottom", &F::id_align_bottom},
        {"Make same width as first selected", &F::id_same_width},
        {"Make same height as first selected", &F::id_same_height},
        {"Make same size as first selected", &F::id_same_size},
        {"Distribute horizontally", &F::id_distribute_h},
        {"Distribute vertically", &F::id_distribute_v},
        {"Bring forward", &F::id_bring_forward}, {"Send backward", &F::id_send_backward},
        {"Bring to front", &F::id_bring_front}, {"Send to back", &F::id_send_back},
        {"Screen reader mode", &F::id_sr_mode}, {"Check board visibility", &F::id_visibility},
        {"What are they seeing?", &F::id_describe},
        {"Teacher-only board summary", &F::id_teacher_summary},
        {"Prevent overflow", &F::id_overflow_prevent},
        {"Warn but allow overflow", &F::id_overflow_warn},
        {"Allow overflow silently", &F::id_overflow_allow},
        {"Show / bring forward pupil view", &F::id_present},
        {"Hide pupil view", &F::id_hide_presentation},
        {"Window pupil view", &F::id_window_presentation},
        {"Maximise pupil view", &F::id_maximize_presentation},
        {"Private presenter console", &F::id_presenter_console},
        {"Choose pupil display...", &F::id_presentation_display},
        {"Adapt board to display instead of preserving 16:9", &F::id_adapt_display},
        {"Keyboard commands", &F::id_keyboard_help},
        {"Check lesson integrity", &F::id_integrity_check},
    };
    // Of the 80 items with automatic ids, 63 are listed here. The other 17 are the nine Add
    // entries from Question to Random pupil picker, the four templates and the four nudge steps.
    ASSERT_EQ(fields.size(), 63u);
    for (const auto& [label, field] : fields) {
        // The lookup on the bar searches submenus too, so "PNG image" is found although it lies
        // inside an entry of File.
        const wxMenuItem* item = f.GetMenuBar()->FindItem(f.*field);
        // Stops the test on a missing item, as the next line would dereference a null pointer.
        ASSERT_NE(item, nullptr) << label;
        EXPECT_EQ(item->GetItemLabelText().utf8_string(), label);
    }
}

// Tells whether the item with this plain label is marked, searching the menus from left to right
// and taking the first match. The menu's own lookup ignores mnemonics and goes into submenus, so
// the radio items can be asked for by their text alone.
bool checked(MainFrame& f, const char* label) {
    for (size_t i = 0; i < f.GetMenuBar()->GetMenuCount(); ++i) {
        const int id = f.GetMenuBar()->GetMenu(i)->FindItem(label);
        if (id != wxNOT_FOUND) {
            return f.GetMenuBar()->IsChecked(id);
        }
    }
    // Without this failure, a mistyped or renamed label would return false and quietly satisfy an
    // EXPECT_FALSE.
    ADD_FAILURE() << "no item " << label;
    return false;
}

// Names all members of both radio groups, so a second marked item or a group with none marked
// would fail, not just a wrong default.
TEST_F(MenuBarTest, DefaultSettingsMarkTheirItems) {
    auto& f = make_frame();
    EXPECT_TRUE(checked(f, "Screen reader mode"));
    EXPECT_FALSE(checked(f, "Adapt board to display instead of preserving 16:9"));
    EXPECT_TRUE(checked(f, "Prevent overflow"));
    EXPECT_FALSE(checked(f, "Warn but allow overflow"));
    EXPECT_FALSE(checked(f, "Allow overflow silently"));
    EXPECT_FALSE(checked(f, "Fine - half percent"));
    EXPECT_TRUE(checked(f, "Normal - one percent"));
    EXPECT_FALSE(checked(f, "Medium - two and a half percent"));
    EXPECT_FALSE(checked(f, "Large - five percent"));
}

TEST_F(MenuBarTest, StoredSettingsMarkTheirItems) {
    {
        // Written before the frame exists and gone before it is built. Nothing passes this object
        // to make_frame, so the marks below can come only from what was stored. Both values differ
        // from the defaults checked in the previous test.
        Settings stored;
        stored.set_overflow_policy("warn");
        stored.set_adapt_board_to_display(true);
    }
    auto& f = make_frame();
    EXPECT_FALSE(checked(f, "Prevent overflow"));
    EXPECT_TRUE(checked(f, "Warn but allow overflow"));
    EXPECT_FALSE(checked(f, "Allow overflow silently"));
    EXPECT_TRUE(checked(f, "Adapt board to display instead of preserving 16:9"));
}

TEST_F(MenuBarTest, ExitWithUnsavedChangesAsksTheCloseQuestion) {
    auto& f = make_frame();
    // Changes the lesson directly, without a command, so that it has unsaved work when Exit
    // arrives.
    f.lesson->add_board();
    // The answer must be queued first, because ProcessWindowEvent runs the handler, question
    // included, before it returns.
    prompter->answer_message(wxCANCEL);
    wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
    f.ProcessWindowEvent(exit);
    // Exactly one question, and an assertion that stops the test, since the next line reads the
    // first element.
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].caption, "Unsaved lesson");
    // Cancel has to leave the window as it was: still visible, and not already on its way to being
    // destroyed.
    EXPECT_TRUE(f.IsShown());
    EXPECT_FALSE(f.IsBeingDeleted());
}

}  // namespace
}  // namespace lumora::testing
