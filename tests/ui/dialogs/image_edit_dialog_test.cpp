// The image editor: its rows, the fit choice, and what `apply` stores.
#include "ui/dialogs/image_edit_dialog.h"

#include <string>
#include <vector>

#include "dialog_support.h"

namespace lumora::testing {
namespace {

using ImageEditTest = DialogTest;

// The stored description ends in a line break and is shown with it; trimming belongs to apply, not
// to opening.
TEST_F(ImageEditTest, RowsNamesAndTheSourceShownAsItIs) {
    ImageComponent image("", "A map\n", {{"source_name", "maps & plans.png"}});
    ImageEditDialog d(host, image);
    EXPECT_EQ(d.GetTitle(), "Edit image");
    EXPECT_EQ(d.GetSize(), wxSize(620, 340));
    // static_labels reads GetLabelText, which strips mnemonic markers. The ampersand in the file
    // name comes back only if the dialog escaped it when it set the label.
    EXPECT_EQ(static_labels(d),
              (std::vector<std::string>{
                  "Private image description used by What are they seeing? and search",
                  "Fit inside box", "Embedded source: maps & plans.png"}));
    EXPECT_EQ(d.alt_text->GetValue(), "A map\n");
    EXPECT_TRUE(d.alt_text->IsMultiLine());
    EXPECT_EQ(d.alt_text->GetName(), "Image description");
    EXPECT_EQ(d.alt_text->GetHelpText(),
              "Private description used by search and pupil-view descriptions.");
    EXPECT_EQ(d.alt_text->GetToolTipText(),
              "Private description used by search and pupil-view descriptions.");
    EXPECT_EQ(d.fit_mode->GetName(), "Image fit mode");
    EXPECT_TRUE(d.fit_mode->GetHelpText().empty());
    // An assertion that stops the test, because the strings below are read by index.
    ASSERT_EQ(d.fit_mode->GetCount(), 3u);
    EXPECT_EQ(d.fit_mode->GetString(0), "Contain - show whole image");
    EXPECT_EQ(d.fit_mode->GetString(1), "Cover - fill box and crop edges");
    EXPECT_EQ(d.fit_mode->GetString(2), "Stretch - fill box exactly");
    EXPECT_EQ(d.GetDefaultItem(), d.FindWindow(wxID_OK));
    ASSERT_NE(d.FindWindow(wxID_CANCEL), nullptr);
    // Comes last because it shows the dialog, then waits for the focus to arrive.
    EXPECT_TRUE(shown_with_focus_on(d, d.alt_text));
}

// The indices follow the order of the choice's strings: contain 0, cover 1, stretch 2.
TEST_F(ImageEditTest, OpensOnTheStoredFitMode) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"contain", 0}, {"cover", 1}, {"stretch", 2}};
    for (const auto& [mode, index] : cases) {
        SCOPED_TRACE(mode);
        ImageComponent image("", "x", {{"fit_mode", mode}});
        ImageEditDialog d(host, image);
        EXPECT_EQ(d.fit_mode->GetSelection(), index);
    }
}

// Blanks and breaks are trimmed at both ends only, so the break between "A map." and "With
// rivers." stays. A description with nothing left after trimming is replaced by the source name,
// here "map.png".
TEST_F(ImageEditTest, ApplyTrimsTheDescriptionAndStoresTheFitMode) {
    struct Case {
        const char* what;
        const char* typed;
        int fit;
        const char* want_alt;
        const char* want_fit;
    };
    const Case cases[] = {
        {"outer blanks and breaks go", " \n A map.\nWith rivers. \n\t", 0, "A map.\nWith rivers.",
         "contain"},
        {"blank stores the source name", " \n\t ", 1, "map.png", "cover"},
        {"empty stores the source name", "", 2, "map.png", "stretch"},
        {"no selection counts as contain", "Map", -1, "Map", "contain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from "Old" and "cover" shows that the last case does not fall back on the
        // stored mode: with no selection, cover becomes contain.
        ImageComponent image("", "Old", {{"source_name", "map.png"}, {"fit_mode", "cover"}});
        ImageEditDialog d(host, image);
        // ChangeValue sets the text without sending a text event, so apply has to read the control
        // itself.
        d.alt_text->ChangeValue(wxString::FromUTF8(c.typed));
        // An index of -1 is wxNOT_FOUND and clears the selection.
        d.fit_mode->SetSelection(c.fit);
        d.apply();
        EXPECT_EQ(image.alt_text, c.want_alt);
        EXPECT_EQ(image.fit_mode_text(), c.want_fit);
        EXPECT_EQ(image.source_name, "map.png");
    }
}

// The dialog is destroyed with edited controls and no call to apply. Comparing the whole
// dictionary would also catch a change to a field that has no control here.
TEST_F(ImageEditTest, NothingChangesBeforeApply) {
    ImageComponent image("", "Old", {{"fit_mode", "cover"}});
    const Fields before = image.to_dict();
    {
        ImageEditDialog d(host, image);
        d.alt_text->ChangeValue("New");
        d.fit_mode->SetSelection(2);
    }
    EXPECT_EQ(image.to_dict(), before);
}

}  // namespace
}  // namespace lumora::testing
