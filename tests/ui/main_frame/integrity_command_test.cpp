/*
 * Runs the "Check lesson integrity" command on lessons built with known faults and checks what the
 * teacher hears and sees. A summary is spoken first; then a lesson without problems gets a message
 * box, and one with problems gets a dialog listing them line by line. The helpers make the faulty
 * components, put them into the frame as a one-board lesson and split the report into lines. The
 * report's text is taken inside the queued modal callback, while the dialog still exists.
 */
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/storage/integrity.h"
#include "support/frame_commands.h"
#include "support/main_frame_fixture.h"
#include "ui/dialogs/integrity_report_dialog.h"

namespace lumora::testing {
namespace {

using IntegrityCommandTest = MainFrameTest;

// A text reaching past the right edge: one warning each.
ComponentPtr outside_text() {
    // 0.9 plus 0.5 ends at 1.4, where the board ends at 1.0.
    return std::make_shared<TextComponent>(Fields{{"text", "Wide"}, {"x", 0.9}, {"width", 0.5}});
}

// A ragged table inside the board: one error each.
ComponentPtr ragged_table() {
    return std::make_shared<TableComponent>(TableRows{{"a", "b"}, {"c"}});
}

// Replaces the frame's lesson with one that has a single board. Its name, "Board 1", appears in
// the expected report lines, so changing it here breaks them.
void give_lesson(TestMainFrame& f, std::vector<ComponentPtr> components) {
    install(f, std::make_shared<Lesson>(
                   std::vector<BoardPtr>{std::make_shared<Board>(std::move(components), "Board 1")}));
}

// Splits at line breaks. std::getline gives no extra empty line for a break at the very end, so
// "a" with and without a final break both count as one line; a trailing break has to be checked
// separately.
std::vector<std::string> lines(const wxString& text) {
    std::vector<std::string> out;
    std::istringstream in(text.utf8_string());
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

TEST_F(IntegrityCommandTest, ASoundLessonIsSpokenThenConfirmedInABox) {
    auto& f = make_frame();
    prompter->answer_message(wxOK);
    run_command(f, "Check lesson integrity");
    // The counts go into a fixed sentence, which is why one board is spoken as "1 boards".
    const std::string summary = "Integrity check passed. 1 boards and 0 components checked.";
    EXPECT_EQ(spoken->back(), summary);
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].kind, "message");
    EXPECT_EQ(prompter->asked[0].text.utf8_string(), summary);
    EXPECT_EQ(prompter->asked[0].caption, "Lesson integrity");
    EXPECT_EQ(prompter->asked[0].style, wxOK | wxICON_INFORMATION);
}

TEST_F(IntegrityCommandTest, ProblemsAreSpokenThenReportedLineByLine) {
    auto& f = make_frame();
    give_lesson(f, {ragged_table(), ragged_table()});
    const std::string before = f.lesson->to_dict().dump();
    const std::string summary = "Integrity check found 2 errors and 0 warnings.";
    std::vector<std::string> report;
    // The report is copied out here and compared after the command, when the dialog may no longer
    // be used.
    prompter->answer_modal([&](wxDialog& d) {
        // Spoken before the dialog opens, and only the summary.
        EXPECT_EQ(spoken->back(), summary);
        auto& dialog = dynamic_cast<IntegrityReportDialog&>(d);
        report = lines(dialog.report->GetValue());
        return wxID_OK;
    });
    run_command(f, "Check lesson integrity");
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].text, "Lesson integrity issues");
    EXPECT_EQ(report, (std::vector<std::string>{
                          "error: board 1 (Board 1), component 1 (table): table rows have "
                          "inconsistent column counts",
                          "error: board 1 (Board 1), component 2 (table): table rows have "
                          "inconsistent column counts",
                      }));
    EXPECT_EQ(spoken->back(), summary);
    EXPECT_EQ(f.lesson->to_dict().dump(), before);
    EXPECT_FALSE(f.history->can_undo());
}

// One size of lesson: how many faulty components it has, how many lines the report must then show,
// and a piece of text its last line must contain.
struct ReportCase {
    int issues;
    std::size_t lines;
    std::string last;
};

TEST_F(IntegrityCommandTest, TheReportShowsFiftyIssuesThenCountsTheRest) {
    auto& f = make_frame();
    // The cases sit around the limit of fifty. 50 issues give 50 lines and no counting line; 51
    // give 50 lines plus "...and 1 more issues.", so 51 again; a single issue gives one line.
    for (const ReportCase& c : {ReportCase{50, 50, "component 50 (text)"},
                                ReportCase{51, 51, "...and 1 more issues."},
                                ReportCase{1, 1, "component 1 (text)"}}) {
        SCOPED_TRACE(c.issues);
        std::vector<ComponentPtr> components;
        for (int i = 0; i < c.issues; ++i) {
            components.push_back(outside_text());
        }
        give_lesson(f, components);
        std::vector<std::string> report;
        prompter->answer_modal([&](wxDialog& d) {
            report = lines(dynamic_cast<IntegrityReportDialog&>(d).report->GetValue());
            // lines() cannot see a final line break, so the raw text is checked for one here.
            EXPECT_FALSE(dynamic_cast<IntegrityReportDialog&>(d).report->GetValue().EndsWith("\n"));
            return wxID_OK;
        });
        run_command(f, "Check lesson integrity");
        // The summary counts all the issues, 51 in the second case, although the report lists no
        // more than fifty.
        EXPECT_EQ(spoken->back(), "Integrity check found 0 errors and " +
                                      std::to_string(c.issues) + " warnings.");
        ASSERT_EQ(report.size(), c.lines);
        EXPECT_NE(report.back().find(c.last), std::string::npos) << report.back();
        EXPECT_EQ(report.front(), "warning: board 1 (Board 1), component 1 (text): component "
                                  "extends outside the board");
    }
}

}  // namespace
}  // namespace lumora::testing
