// One-line fields under the teacher's large-text setting: a program process started with
// GDK_DPI_SCALE gives each field at least the height the toolkit draws its text in.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include "components/components.h"
#include "support/run_command.h"
#include "support/settle.h"
#include "support/test_env.h"
#include "ui/dialogs/classroom_component_dialog.h"
#include "ui/dialogs/lesson_search_dialog.h"
#include "ui/prompts/prompter.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

// Walks the window tree depth first and appends to the caller's vector, so nested fields come out
// in creation order. Multi-line text controls are left out, but their children are still searched.
void one_line_fields(wxWindow& window, std::vector<wxTextCtrl*>& out) {
    for (wxWindow* child : window.GetChildren()) {
        if (auto* field = dynamic_cast<wxTextCtrl*>(child); field && field->IsSingleLine()) {
            out.push_back(field);
        }
        one_line_fields(*child, out);
    }
}

// "name given needed" for every one-line field of the shown dialog.
std::string heights_of(const std::string& name, wxWindow& dialog) {
    // A window that has just been shown gets its final sizes through the event loop, so the
    // heights are read only after it has turned.
    testing::settle(10);
    std::vector<wxTextCtrl*> fields;
    one_line_fields(dialog, fields);
    std::string out;
    for (wxTextCtrl* field : fields) {
        gint minimum = 0;
        gint natural = 0;
        gtk_widget_get_preferred_height(static_cast<GtkWidget*>(field->GetHandle()), &minimum,
                                        &natural);
        // The minimum is what the parent process compares with; the natural height is not
        // reported. The parent splits the line at blanks, so the name must be a single word:
        // "search 34 30" reads as given 34, needed 30.
        out += name + ' ' + std::to_string(field->GetSize().y) + ' ' + std::to_string(minimum) +
               '\n';
    }
    return out;
}

// The child's side: the scoreboard, progress and date editors, the lesson search and the text
// question (Rename board) asked through the program's prompter.
int report_field_heights() {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Lumora");
    frame->Show();
    std::string report;
    std::vector<ComponentPtr> kinds = {std::make_shared<ScoreboardComponent>(),
                                       std::make_shared<ProgressComponent>(),
                                       std::make_shared<DateComponent>()};
    // The component's own kind string names its lines, and the parent expects exactly scoreboard,
    // progress and date from this loop.
    for (const ComponentPtr& kind : kinds) {
        ClassroomComponentDialog dialog(frame, *kind);
        dialog.Show();
        report += heights_of(kind->kind, dialog);
        dialog.Hide();
    }
    {
        LessonSearchDialog search(frame, std::make_shared<Lesson>());
        search.Show();
        report += heights_of("search", search);
        search.Hide();
    }
    DialogPrompter prompter;
    // Queued before text_entry because that call blocks until its dialog ends. The lambda then
    // runs inside the modal loop, finds the dialog among the top-level windows, measures it and
    // cancels it, which lets text_entry return.
    frame->CallAfter([&] {
        for (wxWindow* window : wxTopLevelWindows) {
            if (auto* asked = dynamic_cast<wxTextEntryDialog*>(window)) {
                report += heights_of("rename", *asked);
                asked->EndModal(wxID_CANCEL);
            }
        }
    });
    prompter.text_entry(frame, "New board name", "Rename board", "Fractions");
    // The marker goes out last, so output without it means that the child stopped before it had
    // measured everything.
    std::cout << report << "@@ end" << std::endl;
    frame->Destroy();
    return 0;
}

// Initialised at namespace scope to register the mode under the same string that the test puts in
// LUMORA_TEST_CHILD_MODE.
const bool field_heights_registered =
    testing::register_child_mode("report_field_heights", report_field_heights);

// Each scale needs a fresh process, since GTK takes GDK_DPI_SCALE from the environment when it
// starts. The test therefore runs its own binary again, found through /proc/self/exe.
TEST(FieldHeights, EveryOneLineFieldIsAsHighAsItsTextAtEveryTextScale) {
    for (const char* scale : {"1", "1.5", "2"}) {
        SCOPED_TRACE(scale);
        const testing::CommandResult result = testing::run_command(
            "env LUMORA_TEST_CHILD_MODE=report_field_heights GDK_DPI_SCALE=" +
            std::string(scale) + " " + testing::shell_quoted(fs::read_symlink("/proc/self/exe")));
        ASSERT_EQ(result.exit_code, 0) << result.output;
        ASSERT_NE(result.output.find("@@ end"), std::string::npos) << result.output;
        std::istringstream lines(result.output);
        std::set<std::string> seen;
        for (std::string line; std::getline(lines, line) && line != "@@ end";) {
            std::istringstream words(line);
            std::string name;
            int given = 0;
            int needed = 0;
            // Other output may be mixed in with the report; a line that is not a word and two
            // integers is passed over.
            if (!(words >> name >> given >> needed)) {
                continue;
            }
            seen.insert(name);
            EXPECT_GE(given, needed) << line;
        }
        // Without this check a child that found no fields would pass, as the loop would have
        // nothing to compare.
        EXPECT_EQ(seen, (std::set<std::string>{"scoreboard", "progress", "date", "search",
                                               "rename"}));
    }
}

}  // namespace
}  // namespace lumora
