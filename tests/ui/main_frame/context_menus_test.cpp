// The component and board context menus as the teacher meets them: what each kind's menu holds,
// what its entries act on, how the popup's bindings live and die, and the three ways it opens.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/listbox.h>

#include "services/layout/layout.h"
#include "services/layout/measure.h"
#include "support/main_frame_fixture.h"
#include "ui/presentation/board_canvas.h"

namespace lumora::testing {
namespace {

using Labels = std::vector<std::string>;

// Flattens one level only; submenus are checked through their own children. Separators become "-",
// so their places are part of the comparison.
std::vector<std::string> labels_of(const std::vector<MenuEntry>& entries) {
    std::vector<std::string> out;
    for (const MenuEntry& entry : entries) {
        out.push_back(entry.kind == "separator" ? "-" : entry.label);
    }
    return out;
}

// Every entry of the tree, depth first.
void each_entry(const std::vector<MenuEntry>& entries, const std::function<void(const MenuEntry&)>& f) {
    for (const MenuEntry& entry : entries) {
        f(entry);
        each_entry(entry.children, f);
    }
}

// The fifteen entries that begin each component menu. What a kind adds comes after them, so its
// section starts at index 15.
const Labels COMMON = {"Edit", "Properties...", "Describe this component (X)", "Position", "Nudge",
                       "Size", "-", "Copy component", "Duplicate component", "Delete component", "-",
                       "Bring forward", "Send backward", "Bring to front", "Send to back"};
const Labels SIZE = {"Wider", "Narrower", "Taller", "Shorter", "-", "Full width"};
// Starts with a separator because it is appended to SIZE for the kinds that have text.
const Labels TEXT_SIZE = {"-", "Increase text size", "Decrease text size"};
// The highlight entries name the remembered cell counting from one, so "1, 1" stands for row 0,
// column 0.
const Labels TABLE_SECTION = {
    "-", "Edit table", "Legacy table editor", "-", "Toggle highlight cell 1, 1",
    "Toggle highlight row 1", "Toggle highlight column 1", "-", "Add row after", "Delete row",
    "Add column after", "Delete column", "-", "Split overflowing rows to next board", "-",
    "Import table from CSV or Excel", "Export table to CSV or Excel"};

// Takes head by value, so the shared constants are not changed by the insert.
Labels joined(Labels head, const Labels& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Opens menus in three ways: by calling the frame, by a right press on the preview and by the
// list's context menu event. The menus are recorded rather than left open, so a test queues a
// choice first and reads the record afterwards.
struct ContextMenusTest : MainFrameTest {
    // The frame with the component as the one selected row.
    template <class T>
    std::shared_ptr<T> put(TestMainFrame& f, std::shared_ptr<T> component) {
        f.board->add(component);
        // Refreshing with select_last picks the last row, which is the component just added.
        f.refresh_components(true);
        return component;
    }
    // Needs at least one recorded menu, since back() on an empty list is undefined.
    const ShownMenu& last_menu() const { return menus->shown.back(); }
    // The position is in the preview's client pixels. The handlers run before this returns, so the
    // menu has been shown and closed by then.
    void right_press(const wxPoint& at) {
        wxMouseEvent press(wxEVT_RIGHT_DOWN);
        press.SetPosition(at);
        press.SetEventObject(frame->preview);
        frame->preview->ProcessWindowEvent(press);
    }
    void list_context_event() {
        wxContextMenuEvent event(wxEVT_CONTEXT_MENU, frame->component_list->GetId());
        event.SetEventObject(frame->component_list);
        frame->component_list->ProcessWindowEvent(event);
    }
    std::vector<int> selected_rows() const {
        wxArrayInt rows;
        frame->component_list->GetSelections(rows);
        return {rows.begin(), rows.end()};
    }
};

// Compares the complete list of labels for each kind, so an entry that is missing, extra or out of
// order fails.
TEST_F(ContextMenusTest, EachKindGetsTheCommonPartAndItsOwnSection) {
    const struct {
        const char* kind;
        Fields named;
        Labels section;   // after "Send to back"
        bool text_size;   // the text-size entries end "Size"
    } cases[] = {
        {"text", Fields::object(), {"-", "Maximum text size that fits", "Turn text wrapping off"}, true},
        {"text", Fields{{"wrap_mode", "clip"}}, {"-", "Maximum text size that fits", "Turn text wrapping on"}, true},
        {"table", Fields::object(), TABLE_SECTION, true},
        {"image", Fields::object(), {"Image fit"}, false},
        {"timer", Fields::object(), {"Timer actions"}, false},
        {"question", Fields::object(), {}, true},
        {"list", Fields::object(), {}, true},
        {"date", Fields::object(), {}, true},
        {"clock", Fields::object(), {}, false},
        {"scoreboard", Fields::object(), {}, false},
        {"traffic_light", Fields::object(), {"Traffic light state"}, false},
        {"progress", Fields::object(), {"Set progress"}, false},
        {"reveal", Fields::object(), {"Reveal answer"}, true},
        {"reveal", Fields{{"revealed", true}}, {"Hide answer"}, true},
        {"random_picker", Fields::object(), {"Choose a pupil now"}, false},
    };
    // One frame serves all the cases, so the components pile up on its board. put() selects the
    // newest each time.
    auto& f = make_frame();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.named.dump());
        const ComponentPtr component = put(f, make_component(c.kind, c.named));
        f.show_component_context_menu(component);
        const ShownMenu& shown = last_menu();
        EXPECT_EQ(shown.owner, &f);
        EXPECT_EQ(shown.labels(), joined(COMMON, c.section));
        EXPECT_EQ(labels_of(shown.find({"Size"})->children), c.text_size ? joined(SIZE, TEXT_SIZE) : SIZE);
        each_entry(shown.entries, [](const MenuEntry& entry) {
            EXPECT_TRUE(entry.enabled) << entry.label;
            // In wxWidgets menu text, "&" marks a mnemonic and a tab starts an accelerator. Text
            // equal to the label therefore contains neither.
            EXPECT_EQ(entry.text, entry.label) << "no mnemonic, no accelerator";
        });
    }
    // Position and Nudge belong to the common part, so it is enough to look at them in the last
    // menu shown.
    EXPECT_EQ(labels_of(last_menu().find({"Position"})->children),
              (Labels{"Top left", "Top centre", "Top right", "Middle left", "Centre", "Middle right",
                      "Bottom left", "Bottom centre", "Bottom right"}));
    EXPECT_EQ(labels_of(last_menu().find({"Nudge"})->children), (Labels{"Left", "Right", "Up", "Down"}));
    // That sentence comes from starting the frame; an exact match shows that none of these popups
    // added another.
    EXPECT_EQ(*spoken, Labels{"Lumora ready."});  // building and dismissing says nothing
}

// A group of choices ticks the current value and no other. Progress is different: its entries are
// plain, with nothing ticked.
TEST_F(ContextMenusTest, ChoiceGroupsCheckExactlyTheCurrentValue) {
    auto& f = make_frame();
    const auto timer = put(f, std::make_shared<TimerComponent>(Fields{{"visual_style", "circle"}}));
    f.show_component_context_menu(timer);
    const MenuEntry* actions = last_menu().find({"Timer actions"});
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(labels_of(actions->children),
              (Labels{"Start / pause", "Reset", "Add one minute", "Remove one minute", "Visual style"}));
    const struct {
        ComponentPtr component;
        Labels path;
        Labels labels;
        std::string checked;
    } groups[] = {
        {timer, {"Timer actions", "Visual style"}, {"Sand", "Bar", "Circle", "Digital"}, "Circle"},
        {std::make_shared<ImageComponent>(Fields{{"fit_mode", "cover"}}), {"Image fit"},
         {"Contain", "Cover", "Stretch"}, "Cover"},
        {std::make_shared<TrafficLightComponent>(Fields{{"state", "amber"}}), {"Traffic light state"},
         {"Red", "Amber", "Green"}, "Amber"},
    };
    for (const auto& g : groups) {
        // The timer is on the board already, and putting it there again would add it twice.
        if (g.component != timer) {
            put(f, g.component);
        }
        f.show_component_context_menu(g.component);
        const MenuEntry* group = last_menu().find(g.path);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(labels_of(group->children), g.labels);
        for (const MenuEntry& entry : group->children) {
            EXPECT_EQ(entry.kind, "check") << entry.label;
            // Checked for every entry, so a second tick or a missing one fails as well as a wrong
            // one.
            EXPECT_EQ(entry.checked, entry.label == g.checked) << entry.label;
        }
    }
    put(f, std::make_shared<ProgressComponent>());
    f.show_component_context_menu(f.selected_component());
    for (const MenuEntry& entry : last_menu().find({"Set progress"})->children) {
        EXPECT_EQ(entry.kind, "normal");
    }
    EXPECT_EQ(labels_of(last_menu().find({"Set progress"})->children),
              (Labels{"0%", "25%", "50%", "75%", "100%"}));
}

TEST_F(ContextMenusTest, StepsAreTheNudgeStepWhenTheMenuWasBuilt) {
    auto& f = make_frame();
    const auto card = put(f, std::make_shared<QuestionComponent>(
                                 Fields{{"x", 0.5}, {"y", 0.5}, {"width", 0.2}, {"height", 0.2}}));
    f.nudge_step = 0.025;
    // Runs while a popup is open and changes the step after the entries were built. The chosen
    // entry must still use the 0.025 it was built with, so x goes from 0.5 to 0.475.
    menus->while_shown = [&f] { f.nudge_step = 0.05; };
    menus->choose({"Nudge", "Left"});
    f.show_component_context_menu(card);
    EXPECT_DOUBLE_EQ(card->x, 0.5 - 0.025);
    // The hook left the step at 0.05, so it is put back before the next menu is built. The hook
    // then changes it again while that popup is open.
    f.nudge_step = 0.025;
    menus->choose({"Size", "Taller"});
    f.show_component_context_menu(card);
    EXPECT_DOUBLE_EQ(card->height, 0.2 + 0.025);
    EXPECT_DOUBLE_EQ(card->width, 0.2);
    // The next popup sees the changed step.
    menus->choose({"Nudge", "Down"});
    f.show_component_context_menu(card);
    // The step was not put back this time, so this menu was built with 0.05 and y goes from 0.5 to
    // 0.55.
    EXPECT_DOUBLE_EQ(card->y, 0.5 + 0.05);
}

TEST_F(ContextMenusTest, AClosedPopupsEntriesCannotRunAndItsBindingsAreGone) {
    auto& f = make_frame();
    const auto card = put(f, std::make_shared<QuestionComponent>(Fields{{"x", 0.3}, {"width", 0.2}}));
    // The baseline, taken before any popup. Each popup binds handlers for its entries and must
    // remove them all when it closes.
    const std::size_t bound = f.bound_handler_count();
    f.show_component_context_menu(card);
    // The id of an entry whose popup has already closed, used to send its command too late.
    const int right = last_menu().find({"Nudge", "Right"})->id;
    EXPECT_EQ(f.bound_handler_count(), bound);
    wxCommandEvent stale(wxEVT_MENU, right);
    f.ProcessWindowEvent(stale);
    // The late command finds no handler, so the card has not moved.
    EXPECT_DOUBLE_EQ(card->x, 0.3);
    EXPECT_EQ(*spoken, Labels{"Lumora ready."});
    // Repeated so that even one binding left behind by either menu would show in the count.
    for (int i = 0; i < 1000; ++i) {
        f.show_component_context_menu(card);
        f.show_board_context_menu();
    }
    EXPECT_EQ(f.bound_handler_count(), bound);
    menus->choose({"Nudge", "Right"});
    f.show_component_context_menu(card);
    // After all those popups a new entry must still work: one default step of 0.01 takes x from
    // 0.3 to 0.31.
    EXPECT_DOUBLE_EQ(card->x, 0.31);
}

TEST_F(ContextMenusTest, TheBoardMenuHoldsTheAddsAndTheTwoChecks) {
    auto& f = make_frame();
    f.show_board_context_menu();
    EXPECT_EQ(last_menu().labels(),
              (Labels{"Add component", "-", "Check board visibility", "Describe what pupils see"}));
    EXPECT_EQ(labels_of(last_menu().find({"Add component"})->children),
              (Labels{"Text", "Table", "Timer", "Image", "Question", "List", "Clock", "Date",
                      "Traffic light", "Progress bar", "Reveal card", "Scoreboard",
                      "Random pupil picker"}));
    each_entry(last_menu().entries, [](const MenuEntry& entry) {
        EXPECT_EQ(entry.text, entry.label);
        EXPECT_TRUE(entry.enabled);
    });
}

// Each add entry of the board menu adds what the Add menu's item adds, and says the same.
TEST_F(ContextMenusTest, TheBoardMenusAddsAreTheAddMenus) {
    auto& f = make_frame();
    // Pairs a board menu label with the label in the menu bar's Add menu, as the two are worded
    // differently. Image is the one add entry not paired here.
    const std::pair<const char*, const char*> entries[] = {
        {"Text", "Add text"},           {"Table", "Add table"},
        {"Timer", "Add timer"},         {"Question", "Add Question"},
        {"List", "Add Bullet/list block"}, {"Clock", "Add Clock"},
        {"Date", "Add Date"},           {"Traffic light", "Add Traffic light"},
        {"Progress bar", "Add Progress bar"}, {"Reveal card", "Add Reveal/hide card"},
        {"Scoreboard", "Add Scoreboard"}, {"Random pupil picker", "Add Random pupil picker"},
    };
    // The two components are added separately and so have different ids; all their other fields
    // must match.
    auto without_id = [](const ComponentPtr& c) {
        Fields form = c->to_dict();
        form.erase("id");
        return form;
    };
    for (const auto& [entry, item] : entries) {
        SCOPED_TRACE(entry);
        spoken->clear();
        menus->choose({"Add component", entry});
        f.show_board_context_menu();
        ASSERT_FALSE(spoken->empty());
        // Copied because the spoken list is cleared before the second command runs.
        const std::string said = spoken->front();
        const Fields added = without_id(f.board->components.back());
        const int id = f.GetMenuBar()->FindMenuItem("Add", item);
        // Without this check a changed label would send a command with the id wxNOT_FOUND, and the
        // failure would be harder to trace.
        ASSERT_NE(id, wxNOT_FOUND);
        // Cleared so that front() below is the sentence of the Add menu's command, not the one
        // from the context menu.
        spoken->clear();
        wxCommandEvent command(wxEVT_MENU, id);
        f.ProcessWindowEvent(command);
        ASSERT_FALSE(spoken->empty());
        EXPECT_EQ(spoken->front(), said);
        EXPECT_EQ(without_id(f.board->components.back()), added);
    }
}

// Each editing entry opens its dialog (answered with Cancel here).
TEST_F(ContextMenusTest, TheEditingEntriesOpenTheirDialogs) {
    auto& f = make_frame();
    const auto table = put(f, std::make_shared<TableComponent>(Fields{{"font_size", 12}}));
    const struct {
        Labels path;
        const char* title;
    } cases[] = {
        {{"Edit"}, "Edit table"},
        {{"Properties..."}, "Table properties"},
        {{"Edit table"}, "Edit table"},
        {{"Legacy table editor"}, "Edit table"},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so the size check means that this entry opened exactly one
        // dialog.
        prompter->asked.clear();
        prompter->answer_modal([](wxDialog&) { return wxID_CANCEL; });
        // Both the dialog's answer and the menu choice must be queued before the popup, because
        // all of it runs inside the next call.
        menus->choose(c.path);
        f.show_component_context_menu(table);
        ASSERT_EQ(prompter->asked.size(), 1u) << c.path.back();
        EXPECT_EQ(prompter->asked[0].kind, "modal");
        // Three of the entries give the same title, so the path is printed to tell which one
        // failed.
        EXPECT_EQ(prompter->asked[0].text.utf8_string(), c.title) << c.path.back();
    }
    EXPECT_EQ(*spoken, Labels{"Lumora ready."});
    EXPECT_FALSE(f.history->can_undo());
}

TEST_F(ContextMenusTest, TheTableMenusSplitEntryRunsTheSplit) {
    auto& f = make_frame();
    const auto table = put(f, std::make_shared<TableComponent>(Fields{{"font_size", 12}}));
    menus->choose({"Split overflowing rows to next board"});
    f.show_component_context_menu(table);
    // At 12 point the default table fits, so there is nothing to split. The sentence still proves
    // that the entry reached the split command.
    EXPECT_EQ(spoken->back(), "This table already fits on the current board; there are no "
                              "overflowing rows to split.");
}

TEST_F(ContextMenusTest, TheListsContextMenuEventOpensTheSelectedComponentsMenuOrTheBoards) {
    auto& f = make_frame();
    // The board is empty, so there is no selected component and the event opens the board's menu.
    list_context_event();
    EXPECT_EQ(last_menu().labels().front(), "Add component");
    // Each menu is named by whose actions it holds.
    EXPECT_EQ(last_menu().accessible_name, "Actions for board Board 1");
    put(f, std::make_shared<QuestionComponent>());
    const auto timer = put(f, std::make_shared<TimerComponent>());
    f.component_list->SetSelection(1);
    f.component_list->SetSelection(0);  // two rows: the first is the menu's component
    f.component_list->SetFocus();
    // Lets waiting events, such as those of the focus change, run before the state is noted for
    // comparison.
    pump();
    const std::string title = f.GetTitle().utf8_string();
    list_context_event();
    ASSERT_EQ(menus->shown.size(), 2u);
    // A question adds no section of its own, so its menu ends with the common part; the timer's
    // would end with "Timer actions".
    EXPECT_EQ(last_menu().labels().back(), "Send to back");  // the question's menu
    EXPECT_EQ(last_menu().accessible_name,
              "Actions for " + f.board->components[0]->label());
    // Dismissed: nothing changed, nothing said, the focus where it was.
    EXPECT_EQ(*spoken, Labels{"Lumora ready."});
    EXPECT_FALSE(f.history->can_undo());
    EXPECT_EQ(f.GetTitle().utf8_string(), title);
    EXPECT_EQ(wxWindow::FindFocus(), f.component_list);
    // Opening the menu for the first component must not reduce the selection to that one row.
    EXPECT_EQ(selected_rows().size(), 2u);
}

// The pixel rectangle of one cell of the table as the preview lays it out.
wxRect cell_rect(MainFrame& f, const TableComponent& table, int row, int column) {
    wxClientDC dc(f.preview);
    DcMeasurer measurer(dc);
    const wxSize size = f.preview->GetClientSize();
    // Uses the preview's own client size and a measurer on its device context, so the rectangles
    // match what is on the screen and a press on them hits the intended cell.
    const TableLayout layout = layout_table(measurer, table, component_rect(table, size.x, size.y));
    for (const TableCellLayout& cell : layout.cells) {
        if (cell.row == row && cell.column == column) {
            return cell.rect;
        }
    }
    // ADD_FAILURE() marks the test as failed without ending it, so a value must still be returned.
    ADD_FAILURE() << "no cell " << row << ", " << column;
    return {};
}

wxPoint centre_of(const wxRect& rect) { return {rect.x + rect.width / 2, rect.y + rect.height / 2}; }

TEST_F(ContextMenusTest, ARightPressOnATableRemembersTheCellUnderThePointer) {
    auto& f = make_frame();
    const auto table = put(f, std::make_shared<TableComponent>(Fields{
        {"rows", Fields::array({Fields::array({"A", "B"}), Fields::array({"1", "2"}), Fields::array({"3", "4"})})}, {"x", 0.1}, {"y", 0.1}, {"width", 0.6},
        {"height", 0.8}, {"font_size", 12}}));
    // Row 2 and column 1 count from zero; the menu labels count from one and read "3, 2".
    right_press(centre_of(cell_rect(f, *table, 2, 1)));
    EXPECT_EQ(f.context_table_cell, (std::pair<std::int64_t, std::int64_t>{2, 1}));
    const Labels labels = last_menu().labels();
    // The fifteen common entries are followed by a separator, two editor entries and another
    // separator, so the three highlight entries are at 19 to 21.
    EXPECT_EQ(Labels(labels.begin() + 19, labels.begin() + 22),
              (Labels{"Toggle highlight cell 3, 2", "Toggle highlight row 3", "Toggle highlight column 2"}));
    // Inside the box below the last row, no cell: the cell stays, the menu still opens.
    const wxRect last = cell_rect(f, *table, 2, 0);
    const wxRect box = component_rect(*table, f.preview->GetClientSize().x, f.preview->GetClientSize().y);
    // Makes sure that there is free space under the last row. Without it the next press would hit
    // a cell and prove nothing.
    ASSERT_LT(last.GetBottom() + 5, box.GetBottom());
    right_press({last.x + 3, box.GetBottom() - 2});
    EXPECT_EQ(f.context_table_cell, (std::pair<std::int64_t, std::int64_t>{2, 1}));
    EXPECT_EQ(menus->shown.size(), 2u);
    EXPECT_EQ(last_menu().labels()[19], "Toggle highlight cell 3, 2");
    // A press on a text keeps the table's cell for the next table menu.
    const auto text = put(f, std::make_shared<TextComponent>(Fields{{"x", 0.75}, {"width", 0.2}}));
    const wxRect text_box = component_rect(*text, f.preview->GetClientSize().x, f.preview->GetClientSize().y);
    right_press(centre_of(text_box));
    EXPECT_EQ(last_menu().labels().back(), "Turn text wrapping off");
    // Opened without a pointer position, so the cell in the labels can only be the remembered one.
    f.show_component_context_menu(table);
    EXPECT_EQ(last_menu().labels()[19], "Toggle highlight cell 3, 2");
}

TEST_F(ContextMenusTest, ARightPressActsOnTheTopmostComponentAndLeavesTheHighlight) {
    auto& f = make_frame();
    const auto below = put(f, std::make_shared<QuestionComponent>(
                                  Fields{{"x", 0.1}, {"y", 0.1}, {"width", 0.4}, {"height", 0.4}}));
    const auto above = put(f, std::make_shared<TimerComponent>(
                                  Fields{{"x", 0.2}, {"y", 0.2}, {"width", 0.4}, {"height", 0.4}}));
    const auto aside = put(f, std::make_shared<ClockComponent>(
                                  Fields{{"x", 0.7}, {"y", 0.7}, {"width", 0.2}, {"height", 0.2}}));
    const wxSize size = f.preview->GetClientSize();
    EXPECT_EQ(f.preview->selected_id(), aside->id);
    // The lower box runs from 0.1 to 0.5, so its centre is at 0.3. The upper box starts at 0.2 and
    // covers that point, and being later in board order it is on top.
    right_press(centre_of(component_rect(*below, size.x, size.y)));  // inside both boxes
    EXPECT_EQ(selected_rows(), std::vector<int>{1});
    EXPECT_EQ(last_menu().labels().back(), "Timer actions");
    // The press moves the list's selection to the timer, but the highlight stays on the clock
    // until a command refreshes it.
    EXPECT_EQ(f.preview->selected_id(), aside->id);
    // A command chosen there acts on the pressed component; its refresh moves the highlight.
    menus->choose({"Bring forward"});
    right_press(centre_of(component_rect(*above, size.x, size.y)));
    // The order was below, above, aside. One step forward swaps the last two, so the timer is now
    // last and in row 2.
    EXPECT_EQ(f.board->components.back(), above);
    EXPECT_EQ(f.preview->selected_id(), above->id);
    // An empty part: the board menu; the selection and the cell stay.
    f.context_table_cell = {4, 3};
    // Two pixels in from the top right corner, which none of the three boxes reaches.
    right_press({size.x - 2, 2});
    EXPECT_EQ(last_menu().labels().front(), "Add component");
    EXPECT_EQ(selected_rows(), std::vector<int>{2});
    EXPECT_EQ(f.context_table_cell, (std::pair<std::int64_t, std::int64_t>{4, 3}));
}

}  // namespace
}  // namespace lumora::testing
