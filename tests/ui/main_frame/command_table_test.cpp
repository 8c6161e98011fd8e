// The menu bar, the accelerator table and the keyboard help are all built from the command
// table; here they are held against each other, so that no key is promised that does not work.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/menu.h>

#include "support/main_frame_fixture.h"
#include "ui/main_frame/classroom_kinds.h"
#include "ui/main_frame/command_table.h"

namespace lumora::testing {
namespace {

using CommandTableTest = MainFrameTest;

// Every command item of the menu bar with the key its label's accelerator text names.
struct LabelKey {
    std::string label;
    int id;
    std::unique_ptr<wxAcceleratorEntry> key;  // null: no accelerator text
};

// Walks a menu depth first and appends to out, so that several menus can gather in one list. A
// submenu's own item is not recorded, only what it holds, and separators are left out.
void label_keys(const wxMenu& menu, std::vector<LabelKey>& out) {
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSubMenu()) {
            label_keys(*item->GetSubMenu(), out);
        } else if (!item->IsSeparator()) {
            // Create reads the key from the text after the label's tab and gives null when there
            // is none. The caller owns the result, hence the unique_ptr.
            out.push_back({item->GetItemLabel().utf8_string(), item->GetId(),
                           std::unique_ptr<wxAcceleratorEntry>(wxAcceleratorEntry::Create(item->GetItemLabel()))});
        }
    }
}

// The order is that of the menu bar from left to right, on which the list of label-only keys below
// relies.
std::vector<LabelKey> bar_keys(MainFrame& f) {
    std::vector<LabelKey> out;
    for (size_t i = 0; i < f.GetMenuBar()->GetMenuCount(); ++i) {
        label_keys(*f.GetMenuBar()->GetMenu(i), out);
    }
    return out;
}

// Leaves the command id out, because an entry read from a label's text is compared for its key
// alone.
bool same_key(const wxAcceleratorEntry& a, int modifiers, int code) {
    return a.GetFlags() == modifiers && a.GetKeyCode() == code;
}

// Visits a row before the rows of its submenu; the recursion ends at rows whose submenu is empty.
void each_row(const std::vector<CommandRow>& rows, const std::function<void(const CommandRow&)>& visit) {
    for (const CommandRow& row : rows) {
        visit(row);
        each_row(row.submenu, visit);
    }
}

TEST_F(CommandTableTest, EveryAcceleratorIsAMenuItemWhoseLabelNamesItsKey) {
    auto& f = make_frame();
    const std::vector<wxAcceleratorEntry> entries = accelerator_entries(f);
    // The window's 22 keys, in the table's order.
    const struct {
        // Modifiers are compared exactly, so Ctrl+N, Ctrl+Shift+N and Ctrl+Alt+N are three
        // different keys with three different commands.
        int modifiers;
        int code;
        int id;
    } expected[] = {
        {wxACCEL_CTRL, 'N', wxID_NEW}, {wxACCEL_CTRL | wxACCEL_SHIFT, 'S', f.id_save_as},
        {wxACCEL_CTRL | wxACCEL_SHIFT, 'T', f.id_add_text}, {wxACCEL_CTRL | wxACCEL_SHIFT, 'B', f.id_add_table},
        {wxACCEL_CTRL | wxACCEL_SHIFT, 'M', f.id_add_timer}, {wxACCEL_CTRL | wxACCEL_SHIFT, 'I', f.id_add_image},
        {wxACCEL_CTRL | wxACCEL_SHIFT, 'V', f.id_visibility}, {wxACCEL_NORMAL, WXK_F8, f.id_describe},
        {wxACCEL_NORMAL, WXK_F7, f.id_teacher_summary}, {wxACCEL_CTRL | wxACCEL_SHIFT, 'F', f.id_auto_fit},
        {wxACCEL_CTRL | wxACCEL_ALT, 'N', f.id_teacher_notes}, {wxACCEL_NORMAL, WXK_F5, f.id_present},
        {wxACCEL_SHIFT, WXK_F5, f.id_hide_presentation}, {wxACCEL_NORMAL, WXK_F6, f.id_presenter_console},
        {wxACCEL_NORMAL, WXK_F1, f.id_keyboard_help}, {wxACCEL_NORMAL, WXK_PAGEUP, f.id_board_previous},
        {wxACCEL_NORMAL, WXK_PAGEDOWN, f.id_board_next}, {wxACCEL_CTRL | wxACCEL_SHIFT, 'N', f.id_board_new},
        {wxACCEL_NORMAL, WXK_F2, f.id_board_rename}, {wxACCEL_CTRL, 'C', wxID_COPY},
        {wxACCEL_CTRL, 'V', wxID_PASTE}, {wxACCEL_CTRL, 'D', f.id_board_duplicate},
    };
    // An ASSERT, because the loop runs over the entries and indexes the expected rows with the
    // same i.
    ASSERT_EQ(entries.size(), std::size(expected));
    const std::vector<LabelKey> labels = bar_keys(f);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const wxAcceleratorEntry& entry = entries[i];
        // Counts from 1, so that a failure names the row as one would count it in the list above.
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(same_key(entry, expected[i].modifiers, expected[i].code));
        EXPECT_EQ(entry.GetCommand(), expected[i].id);
        // Looked up by id and not by place, as the menu bar also holds items without an
        // accelerator.
        const auto item = std::find_if(labels.begin(), labels.end(),
                                       [&](const LabelKey& l) { return l.id == entry.GetCommand(); });
        ASSERT_NE(item, labels.end()) << "no menu item for the key";
        ASSERT_NE(item->key, nullptr) << item->label;
        // The label's text, read back, has to give the same key. For Save As that is Ctrl and
        // Shift with S; a label that said only Ctrl+S would fail here.
        EXPECT_TRUE(same_key(*item->key, entry.GetFlags(), entry.GetKeyCode())) << item->label;
    }
}

// Goes the other way from the test above: it starts at the labels and asks where each key is
// handled, so a key shown in a menu cannot be missing from the table unnoticed.
TEST_F(CommandTableTest, EveryKeyInALabelIsInTheAcceleratorTableOrMarkedLabelOnly) {
    auto& f = make_frame();
    const std::vector<wxAcceleratorEntry> entries = accelerator_entries(f);
    std::vector<std::string> label_only;
    for (const LabelKey& item : bar_keys(f)) {
        if (!item.key) {
            continue;
        }
        // An item that shows a key has to come from a row of the command table; the row is needed
        // for its reach below.
        const CommandRow* row = command_with_id(f, item.id);
        ASSERT_NE(row, nullptr) << item.label;
        const auto entry = std::find_if(entries.begin(), entries.end(),
                                        [&](const wxAcceleratorEntry& e) { return e.GetCommand() == item.id; });
        // No accelerator entry carries this id, so the row must say that its key is reached
        // through the label alone.
        if (entry == entries.end()) {
            EXPECT_EQ(row->key.reach, KeyReach::label) << item.label;
            label_only.push_back(item.label);
        } else {
            EXPECT_EQ(row->key.reach, KeyReach::accelerator) << item.label;
        }
        // Holds the label against the row as well, so that label, row and accelerator cannot drift
        // apart.
        EXPECT_TRUE(same_key(*item.key, row->key.modifiers, row->key.code)) << item.label;
    }
    // Spelled out, so that a row newly marked as label-only, perhaps by mistake, makes the test
    // fail until it is added here.
    EXPECT_EQ(label_only, (std::vector<std::string>{"&Open\tCtrl+O", "&Save\tCtrl+S", "&Undo\tCtrl+Z",
                                                    "&Redo\tCtrl+Y", "Find in lesson\tCtrl+F"}));
}

// A component of every kind the list's keys can act on.
std::vector<ComponentPtr> one_of_each_kind() {
    // These four are fixed; the classroom kinds come from their own table, so a kind added there
    // is covered without a change here.
    std::vector<ComponentPtr> out = {std::make_shared<TextComponent>(), std::make_shared<TimerComponent>(),
                                     std::make_shared<TableComponent>(), std::make_shared<ImageComponent>()};
    for (const ClassroomKindEntry& kind : classroom_kinds()) {
        out.push_back(kind.make());
    }
    return out;
}

TEST_F(CommandTableTest, EveryHelpRowNamesAKeyThatWorks) {
    auto& f = make_frame();
    const std::vector<wxAcceleratorEntry> entries = accelerator_entries(f);
    const std::vector<LabelKey> labels = bar_keys(f);
    const std::vector<ComponentPtr> kinds = one_of_each_kind();
    const std::string& help = keyboard_help_text();
    // Counted so that the loops cannot pass by visiting too few lines.
    int lines = 0;
    for (const CommandMenu& menu : command_table()) {
        each_row(menu.rows, [&](const CommandRow& row) {
            for (const HelpLine& line : row.help) {
                ++lines;
                // A line may bring its own key text; otherwise the text is made from the row's
                // key, so that the help follows the table.
                const std::string key = line.key ? line.key : key_text(row.key, true);
                SCOPED_TRACE(key + ": " + line.text);
                // The line breaks on both sides demand a whole line. Without the first, a search
                // for F5 could be met by the end of a Shift+F5 line.
                EXPECT_NE(help.find("\n" + key + ": " + line.text + "\n"), std::string::npos);
                if (line.key) {
                    // The board list's and the grid editor's own keys, and a menu: their own
                    // tests press them.
                    continue;
                }
                const int code = row.key.code;
                const int modifiers = row.key.modifiers;
                // What counts as working depends on where the key is handled: an accelerator
                // entry, a menu label, the component list or the system-wide hot key.
                switch (row.key.reach) {
                    case KeyReach::accelerator:
                        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const wxAcceleratorEntry& e) {
                            // The row also needs something to run, since an accelerator for a row
                            // without an action would do nothing.
                            return same_key(e, modifiers, code) && row.run;
                        }));
                        break;
                    case KeyReach::label:
                        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const LabelKey& l) {
                            return l.key && same_key(*l.key, modifiers, code);
                        }));
                        break;
                    case KeyReach::list:
                        // One kind that takes the key is enough, as some keys may act only on
                        // certain kinds of component.
                        EXPECT_TRUE(std::any_of(kinds.begin(), kinds.end(), [&](const ComponentPtr& c) {
                            // Each masked modifier is nonzero when the key asks for it and so
                            // converts to true.
                            return component_list_takes(code, modifiers & wxACCEL_CTRL, modifiers & wxACCEL_ALT,
                                                        modifiers & wxACCEL_SHIFT, *c);
                        }));
                        break;
                    case KeyReach::elsewhere:
                        // The system-wide hot key, registered on its own (timer_hotkey).
                        EXPECT_EQ(key, "Ctrl+Alt+T");
                        break;
                    case KeyReach::none: ADD_FAILURE() << "a help row without a key"; break;
                }
            }
        });
    }
    // The total over all menus and submenus. Adding or removing a help line in the command table
    // means changing this number.
    EXPECT_EQ(lines, 53);
}

// The context menus' shared entries run the very rows the menu bar runs.
TEST_F(CommandTableTest, ContextEntriesAreTheRowsOfTheirIds) {
    auto& f = make_frame();
    const CommandRow* copy = command_with_id(f, wxID_COPY);
    ASSERT_NE(copy, nullptr);
    // The plain wording, without the key text that the menu bar's label carries after it.
    EXPECT_EQ(context_entry(f, *copy).label, "Copy component");
    EXPECT_EQ(context_entry(f, *command_with_id(f, f.id_full_width)).label, "Full width");
    EXPECT_EQ(context_entry(f, *command_with_id(f, f.id_visibility)).label, "Check board visibility");
    // Found by key code and not by id. The ASSERT keeps the next line from dereferencing null.
    ASSERT_NE(list_command(WXK_RETURN), nullptr);
    EXPECT_EQ(context_entry(f, *list_command(WXK_RETURN)).label, "Edit");
    // The wildcard id must find nothing, not the first row that happens to have no id of its own.
    EXPECT_EQ(command_with_id(f, wxID_ANY), nullptr);
    // Drops the greeting, so that the whole list of sentences can be compared below.
    spoken->clear();
    // No component is selected, so the copy command answers with its refusal. That is enough to
    // show that the entry reaches the command.
    context_entry(f, *copy).action();
    EXPECT_EQ(*spoken, (std::vector<std::string>{"No component selected to copy."}));
}

}  // namespace
}  // namespace lumora::testing
