#pragma once
// A grid editor under test: a real dialog, shown but not modal, with a recording announcer, a
// scripted prompter, the fake popup menus and a scripted fit checker.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "services/access/announcer.h"
#include "support/fake_popup_menus.h"
#include "support/scripted_prompter.h"
#include "ui/access/accessibility_helpers.h"
#include "ui/table_grid/table_grid_dialog.h"

namespace lumora::testing {

inline const std::string TOO_LARGE =
    "This change makes the table too large. Rows 1 through 3 fit; row 4 onward would leave the "
    "visible table area.";

// Fits while the table has at most max_rows rows, every cell at most max_cell bytes and the
// font at most max_font points; counts its calls. An overflow leaves visible_rows in view.
struct ScriptedTableChecker {
    std::int64_t max_rows = 1000;
    std::size_t max_cell = 1000;
    std::int64_t max_font = 1000;
    int visible_rows = 2;
    int calls = 0;

    OverflowResult operator()(const TableComponent& candidate) {
        ++calls;
        bool fits = candidate.row_count() <= max_rows && candidate.font_size <= max_font;
        for (const auto& row : candidate.rows) {
            for (const auto& cell : row) {
                fits = fits && cell.size() <= max_cell;
            }
        }
        return fits ? OverflowResult(true, "", 3) : OverflowResult(false, TOO_LARGE, visible_rows);
    }
};

struct GridDialogTest : ::testing::Test {
    wxFrame* parent = nullptr;
    std::vector<std::string> said;
    Announcer announcer{false, [this](const std::string& text) { said.push_back(text); },
                        []() -> std::unique_ptr<screen_reader::Output> {
                            throw screen_reader::ScreenReaderError("no speech in tests");
                        }};
    ScriptedPrompter prompter;
    FakePopupMenus menus;
    ScriptedTableChecker checker;
    std::vector<std::shared_ptr<TableComponent>> previews;
    std::shared_ptr<TableComponent> table;
    TableGridDialog* dialog = nullptr;

    void SetUp() override {
        install_help_provider();
        parent = new wxFrame(nullptr, wxID_ANY, "Lumora");
        parent->Show();
        table = std::make_shared<TableComponent>(
            TableRows{{"Name", "Idea", "Example"}, {"Ada", "", ""}, {"", "", ""}});
    }
    void TearDown() override {
        delete dialog;
        delete parent;
        EXPECT_EQ(prompter.pending(), 0u) << "unused prompter answers";
        EXPECT_EQ(menus.pending(), 0u) << "unused menu answers";
    }

    // Opens the editor on `table`; without a checker nothing is checked.
    TableGridDialog& open(const std::string& policy = "prevent", bool with_checker = true,
                          bool with_preview = true) {
        TableFitChecker check;
        if (with_checker) {
            check = [this](const TableComponent& c) { return checker(c); };
        }
        TablePreviewCallback preview;
        if (with_preview) {
            preview = [this](std::shared_ptr<TableComponent> c) { previews.push_back(std::move(c)); };
        }
        dialog = new TableGridDialog(parent, *table, announcer, policy, check, preview, prompter,
                                     menus);
        dialog->Show();
        dialog->initial_focus();
        // The first cell was spoken as the grid took the focus; tests hear what follows.
        said.clear();
        return *dialog;
    }

    // Moves the cursor as the arrow keys do; the cell the move speaks is not kept, so a test
    // hears what its command says.
    void move_to(int row, int col) {
        const std::size_t before = said.size();
        dialog->grid->SetGridCursor(row, col);
        said.resize(before);
    }

    // Opens the cell editor at the cell and types the text into it, as the teacher does.
    void type_in_cell(int row, int col, const std::string& text) {
        wxGrid& grid = *dialog->grid;
        move_to(row, col);
        const std::size_t before = said.size();
        grid.EnableCellEditControl(true);
        ASSERT_TRUE(grid.IsCellEditControlEnabled());
        ASSERT_EQ(said.size(), before + 1);  // "Editing cell.", tested on its own
        said.resize(before);
        wxGridCellEditor* editor = grid.GetCellEditor(row, col);
        auto* control = dynamic_cast<wxTextCtrl*>(editor->GetControl());
        editor->DecRef();
        ASSERT_NE(control, nullptr);
        control->SetValue(wxString::FromUTF8(text));
    }

    // A cell edit as the grid ends it (Enter, an arrow, a click elsewhere).
    void edit_cell(int row, int col, const std::string& text) {
        type_in_cell(row, col, text);
        dialog->grid->DisableCellEditControl();
    }

    // Sends a key to the dialog's key hook as if pressed in `target`; true when passed on.
    static bool press(wxWindow* target, int code, bool shift = false) {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = code;
        event.SetShiftDown(shift);
        event.SetEventObject(target);
        target->ProcessWindowEvent(event);
        return event.GetSkipped();
    }

    // Chooses one entry of the cell-actions menu opened at the cell.
    void menu_action(int row, int col, const std::string& label) {
        move_to(row, col);
        menus.choose({label});
        dialog->on_actions();
    }

    void spin_to(int size) {
        dialog->font_size->SetValue(size);
        wxSpinEvent event(wxEVT_SPINCTRL, dialog->font_size->GetId());
        event.SetEventObject(dialog->font_size);
        event.SetPosition(size);
        dialog->font_size->ProcessWindowEvent(event);
    }

    CellPosition grid_cursor() const {
        return {dialog->grid->GetGridCursorRow(), dialog->grid->GetGridCursorCol()};
    }

    // Runs the event loop for at least `ms` milliseconds, so timers can fire; the last turn comes
    // after the time is up, so a timer due by then has fired even if the test was held up.
    static void run_for(int ms) {
        const wxLongLong end = wxGetLocalTimeMillis() + ms;
        while (wxGetLocalTimeMillis() < end) {
            wxYield();
            wxMilliSleep(5);
        }
        wxYield();
    }
};

}  // namespace lumora::testing
