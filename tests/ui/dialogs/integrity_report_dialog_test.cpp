/*
 * Checks the dialog that shows an integrity summary, a read-only report and a Close button. The
 * fixture gives each test a shown parent frame, and the tests build the dialog on the stack from
 * the same two strings. Layout is read without showing the dialog, the focus after Show, and
 * closing through a real modal loop, into which the act must be queued before ShowModal blocks.
 */
#include "ui/dialogs/integrity_report_dialog.h"

#include <chrono>
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "support/settle.h"
#include "ui/access/accessibility_helpers.h"

#ifdef __WXGTK__
#include "support/atk_names.h"
#endif

namespace lumora::testing {
namespace {

const std::string SUMMARY = "Integrity check found 2 errors and 0 warnings.";
const std::string DETAILS = "error: lesson: one\nerror: lesson: two";

// Only builds the event; the caller has to deliver it. The char hook is the event a dialog sees
// before ordinary key handling.
wxKeyEvent escape_key(wxWindow* target) {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(target);
    return key;
}

class IntegrityReportDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        install_help_provider();
        parent = new wxFrame(nullptr, wxID_ANY, "parent");
        parent->Show();
    }
    void TearDown() override {
        parent->Destroy();
        // Destroy on a top-level window defers the deletion to the event loop, so the loop is
        // turned here to keep the old frame out of the next test.
        settle();
    }
    wxFrame* parent = nullptr;
};

TEST_F(IntegrityReportDialogTest, ShowsTheSummaryAboveTheReadOnlyReportAndANamedClose) {
    IntegrityReportDialog d(parent, SUMMARY, DETAILS);
    EXPECT_EQ(d.GetTitle(), "Lesson integrity issues");
    EXPECT_EQ(d.GetSize(), wxSize(760, 520));

    // The dialog's first child is the panel, and that panel's sizer holds the three rows in order
    // from top to bottom.
    wxSizer* sizer = d.GetChildren().front()->GetSizer();
    ASSERT_NE(sizer, nullptr);
    ASSERT_EQ(sizer->GetItemCount(), 3u);
    const auto* label = dynamic_cast<wxStaticText*>(sizer->GetItem(size_t{0})->GetWindow());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetLabel().utf8_string(), SUMMARY);
    EXPECT_EQ(sizer->GetItem(size_t{1})->GetWindow(), d.report);
    // Proportion 1 lets the report take up the spare height when the dialog grows.
    EXPECT_EQ(sizer->GetItem(size_t{1})->GetProportion(), 1);
    EXPECT_EQ(sizer->GetItem(size_t{2})->GetWindow(), d.close_btn);
    EXPECT_TRUE(sizer->GetItem(size_t{2})->GetFlag() & wxALIGN_RIGHT);

    EXPECT_EQ(d.report->GetValue().utf8_string(), DETAILS);
    EXPECT_TRUE(d.report->IsMultiLine());
    EXPECT_FALSE(d.report->IsEditable());
    EXPECT_EQ(d.report->GetName(), "Lesson integrity report");
    EXPECT_EQ(d.close_btn->GetLabel(), "Close");
    EXPECT_EQ(d.close_btn->GetId(), wxID_OK);
    EXPECT_EQ(d.close_btn->GetName(), "Close integrity report");
#ifdef __WXGTK__
    // The accessible name is read from ATK as well, since that is what a screen reader gets on GTK
    // and it is separate from the wxWindow name.
    EXPECT_EQ(atk_name(d.report), "Lesson integrity report");
    EXPECT_EQ(atk_name(d.close_btn), "Close integrity report");
#endif
}

TEST_F(IntegrityReportDialogTest, TheReportHasTheFocusWhenTheDialogOpens) {
    IntegrityReportDialog d(parent, SUMMARY, DETAILS);
    d.Show();
    // Bounded by time, not turns: a loaded machine can take long to place the focus.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (wxWindow::FindFocus() != d.report && std::chrono::steady_clock::now() < give_up) {
        settle(1);
        wxMilliSleep(10);
    }
    EXPECT_EQ(wxWindow::FindFocus(), d.report);
}

// Both ways out end a real modal loop; a safety timer ends a loop that would otherwise hang.
TEST_F(IntegrityReportDialogTest, CloseAndEscapeEndTheModalDialog) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Close");
        IntegrityReportDialog d(parent, SUMMARY, DETAILS);
        wxTimer safety;
        // Ends with wxID_CANCEL, which differs from the expected wxID_OK, so a timeout fails the
        // test.
        safety.Bind(wxEVT_TIMER, [&d](wxTimerEvent&) { d.EndModal(wxID_CANCEL); });
        safety.StartOnce(30000);
        d.CallAfter([&d, escape] {
            if (escape) {
                // The key is sent to the report, where the focus would be; char hook events
                // propagate upwards, which brings it to the dialog.
                wxKeyEvent key = escape_key(d.report);
                d.report->GetEventHandler()->ProcessEvent(key);
            } else {
                wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
                click.SetEventObject(d.close_btn);
                d.close_btn->GetEventHandler()->ProcessEvent(click);
            }
        });
        EXPECT_EQ(d.ShowModal(), wxID_OK);
        // The timer's handler refers to the dialog, so it is stopped once the loop has ended.
        safety.Stop();
    }
}

}  // namespace
}  // namespace lumora::testing
