// The editors as the first dialog of a fresh program process, framed by a window manager on a
// busy machine: each opens whole, at the same size in every start, over the main window.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

#include "components/components.h"
#include "platform/displays.h"
#include "services/access/announcer.h"
#include "support/fake_popup_menus.h"
#include "support/run_command.h"
#include "support/scripted_prompter.h"
#include "support/settle.h"
#include "support/test_env.h"
#include "ui/dialogs/classroom_component_dialog.h"
#include "ui/dialogs/teacher_notes_dialog.h"
#include "ui/table_grid/table_grid_dialog.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using testing::settle;
using testing::settled_when;

// What a child saw of its dialog once the window manager had framed it and the toolkit was idle.
struct Seen {
    wxRect dialog;       // the dialog's own window, without the frame
    wxRect parent;       // the main window's
    wxSize content;      // the grid's cell area or the notes' text area
    int rows_needed = 0; // the height the content needs to show what it must
    wxSize smallest;     // the content with the dialog at its smallest
};

std::string text_of(const Seen& s) {
    std::ostringstream out;
    out << s.dialog.x << ' ' << s.dialog.y << ' ' << s.dialog.width << ' ' << s.dialog.height
        << ' ' << s.parent.x << ' ' << s.parent.y << ' ' << s.parent.width << ' '
        << s.parent.height << ' ' << s.content.x << ' ' << s.content.y << ' ' << s.rows_needed << ' ' << s.smallest.x
        << ' ' << s.smallest.y;
    return out.str();
}

std::optional<Seen> seen_of(const std::string& text) {
    std::istringstream in(text);
    Seen s;
    if (in >> s.dialog.x >> s.dialog.y >> s.dialog.width >> s.dialog.height >> s.parent.x >>
        s.parent.y >> s.parent.width >> s.parent.height >> s.content.x >> s.content.y >>
        s.rows_needed >> s.smallest.x >> s.smallest.y) {
        return s;
    }
    return std::nullopt;
}

// Where the window really is on the screen: the toolkit's own idea of a top-level window's
// position can lag behind where the window manager put it.
wxPoint screen_origin(wxWindow& window) {
    GdkWindow* gdk = gtk_widget_get_window(static_cast<GtkWidget*>(window.GetHandle()));
    gint x = 0;
    gint y = 0;
    if (gdk) {
        gdk_window_get_origin(gdk, &x, &y);
    }
    return {x, y};
}

bool framed(wxWindow& window) {
    SystemDisplays displays;
    return window.IsShownOnScreen() && displays.decorations(&window).y > 0;
}

// The child's side: the main window, then the one dialog LUMORA_DIALOG names, as the first dialog
// of the process; one line "@@ " and what was seen.
int open_first_dialog() {
    const std::string which = std::getenv("LUMORA_DIALOG") ? std::getenv("LUMORA_DIALOG") : "";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Lumora", wxDefaultPosition, wxSize(1000, 700));
    frame->Centre();
    frame->Show();
    // The stand-in main window is put at its size once framed: on a busy machine the toolkit can
    // show a window at its smallest before the size it was given.
    const wxSize main_size = frame->GetClientSize();
    if (!settled_when([&] { return framed(*frame); })) {
        std::cout << "@@ main window never framed" << std::endl;
        return 1;
    }
    frame->SetClientSize(main_size);
    frame->Centre();
    if (!settled_when([&] { return frame->GetClientSize() == main_size; })) {
        std::cout << "@@ main window never at its size" << std::endl;
        return 1;
    }
    Announcer announcer(false, [](const std::string&) {},
                        []() -> std::unique_ptr<screen_reader::Output> {
                            throw screen_reader::ScreenReaderError("no speech in tests");
                        });
    testing::ScriptedPrompter prompter;
    testing::FakePopupMenus menus;
    TableComponent table(TableRows{{"Name", "Idea", "Example"},
                                   {"Ada", "Engines", "Notes"},
                                   {"Alan", "Machines", "Bombe"},
                                   {"Grace", "Compilers", "COBOL"}});
    ClockComponent clock;
    wxDialog* dialog = nullptr;
    TableGridDialog* grid = nullptr;
    TeacherNotesDialog* notes = nullptr;
    if (which == "grid") {
        dialog = grid = new TableGridDialog(frame, table, announcer, "allow", {}, {}, prompter,
                                            menus);
    } else if (which == "notes") {
        dialog = notes = new TeacherNotesDialog(frame, "Ask Ada about the engine.");
    } else {
        dialog = new ClassroomComponentDialog(frame, clock);
    }
    dialog->Show();
    if (!settled_when([&] { return framed(*dialog); })) {
        std::cout << "@@ dialog never framed" << std::endl;
        return 1;
    }
    // What follows the frame (the toolkit's answer to the frame's size) has been handled.
    settle(20);
    Seen seen;
    seen.dialog = wxRect(screen_origin(*dialog), dialog->GetClientSize());
    seen.parent = wxRect(screen_origin(*frame), frame->GetClientSize());
    const auto content = [&] {
        if (grid) {
            return grid->grid->GetGridWindow()->GetClientSize();
        }
        return notes ? notes->notes->GetClientSize() : wxSize();
    };
    seen.content = content();
    if (grid) {
        for (int row = 0; row < grid->grid->GetNumberRows(); ++row) {
            seen.rows_needed += grid->grid->GetRowSize(row);
        }
    } else if (notes) {
        seen.rows_needed = 5 * notes->notes->GetCharHeight();
    }
    // Where the toolkit can leave a window on a busy machine: at its smallest size.
    const wxSize least = dialog->GetMinClientSize();
    dialog->SetClientSize(least);
    settled_when([&] { return dialog->GetClientSize() == least; });
    settle(5);
    seen.smallest = content();
    std::cout << "@@ " << text_of(seen) << std::endl;
    dialog->Destroy();
    frame->Destroy();
    return 0;
}

const bool first_dialog_registered =
    testing::register_child_mode("open_first_dialog", open_first_dialog);

std::string seen_in_fresh_process(const std::string& which) {
    const std::string command = "env LUMORA_TEST_CHILD_MODE=open_first_dialog LUMORA_DIALOG=" +
                                which + " " +
                                testing::shell_quoted(fs::read_symlink("/proc/self/exe"));
    const testing::CommandResult result = testing::run_command(command);
    const std::size_t at = result.output.rfind("@@ ");
    EXPECT_EQ(result.exit_code, 0) << result.output;
    return at == std::string::npos ? result.output : result.output.substr(at + 3);
}

// Busy threads beside the dialogs, as a loaded machine is, for as long as it lives.
class CpuLoad {
public:
    explicit CpuLoad(unsigned threads) {
        for (unsigned i = 0; i < threads; ++i) {
            threads_.emplace_back([this] {
                volatile unsigned long spin = 0;
                while (!stop_.load(std::memory_order_relaxed)) {
                    spin = spin + 1;
                }
            });
        }
    }
    ~CpuLoad() {
        stop_ = true;
        for (std::thread& t : threads_) {
            t.join();
        }
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

TEST(DialogSizesUnderAWindowManager, EachEditorOpensWholeOverTheMainWindowInEveryStart) {
    const wxRect screen = wxDisplay(0u).GetClientArea();
    const CpuLoad load(3);
    for (const char* which : {"grid", "notes", "clock"}) {
        SCOPED_TRACE(which);
        std::optional<Seen> first;
        for (int start = 0; start < 4; ++start) {
            SCOPED_TRACE("start " + std::to_string(start + 1));
            const std::string text = seen_in_fresh_process(which);
            const std::optional<Seen> seen = seen_of(text);
            ASSERT_TRUE(seen) << text;
            // Its content shows whole: every row of the grid, several lines of the notes; also
            // with the dialog at its smallest.
            EXPECT_GE(seen->content.y, seen->rows_needed) << text;
            EXPECT_GE(seen->smallest.y, seen->rows_needed) << text;
            // On the screen, and over the main window: the centres lie close together.
            EXPECT_TRUE(screen.Contains(seen->dialog)) << text;
            const wxPoint centre = seen->dialog.GetPosition() + seen->dialog.GetSize() / 2;
            const wxPoint parent = seen->parent.GetPosition() + seen->parent.GetSize() / 2;
            EXPECT_LE(std::abs(centre.x - parent.x), 40) << text;
            EXPECT_LE(std::abs(centre.y - parent.y), 40) << text;
            if (!first) {
                first = seen;
            } else {
                EXPECT_EQ(seen->dialog.GetSize(), first->dialog.GetSize()) << text;
            }
        }
    }
}

}  // namespace
}  // namespace lumora
