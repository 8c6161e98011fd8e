/*
 * Checks that `name_control` puts a name and a help text on a control in the places where they can
 * be read: the wx name, the help text, the tooltip and, under GTK, the ATK name and description of
 * the native widgets. The fixture installs the help provider first and then makes a frame, and the
 * controls that the tests create are children of that frame and go away with it. An empty help
 * text leaves earlier help alone, while a new one replaces it. The call hands back the control it
 * was given, so it can wrap a `new` expression.
 */
#include "ui/accessibility_helpers.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/cshelp.h>
#include <wx/frame.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace lumora {
namespace {

struct NameControlTest : ::testing::Test {
    wxFrame* frame = nullptr;

    void SetUp() override {
        // wx keeps help texts in the help provider and not in the window, so without one
        // `GetHelpText` would come back empty.
        install_help_provider();
        frame = new wxFrame(nullptr, wxID_ANY, "naming");
    }
    void TearDown() override { delete frame; }

    // Gives an empty string both for no tooltip and for an empty one. A test that must tell them
    // apart looks at `GetToolTip` itself.
    static std::string tooltip(wxWindow* w) {
        return w->GetToolTip() ? w->GetToolTip()->GetTip().utf8_string() : std::string();
    }
};

#ifdef __WXGTK__
std::string atk_name(GtkWidget* widget) {
    // ATK may return null for a name that was not set, and a `std::string` must not be built from
    // null.
    const char* name = atk_object_get_name(gtk_widget_get_accessible(widget));
    return name ? name : "";
}
std::string atk_description(GtkWidget* widget) {
    const char* text = atk_object_get_description(gtk_widget_get_accessible(widget));
    return text ? text : "";
}
#endif

TEST_F(NameControlTest, EveryKindOfControlGetsNameHelpTooltipAndNativeName) {
    const std::function<wxWindow*(wxWindow*)> makers[] = {
        [](wxWindow* p) { return new wxButton(p, wxID_ANY, "Continue on next board"); },
        [](wxWindow* p) { return new wxTextCtrl(p, wxID_ANY, "x"); },
        [](wxWindow* p) { return new wxTextCtrl(p, wxID_ANY, "x", wxDefaultPosition,
                                                wxDefaultSize, wxTE_MULTILINE); },
        [](wxWindow* p) { return new wxSpinCtrl(p, wxID_ANY); },
        [](wxWindow* p) { return new wxCheckBox(p, wxID_ANY, "Bold"); },
        [](wxWindow* p) {
            const wxString choices[] = {"wrap", "clip"};
            return new wxChoice(p, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, choices);
        },
        [](wxWindow* p) { return new wxSlider(p, wxID_ANY, 5, 0, 10); },
    };
    for (const auto& make : makers) {
        wxWindow* control = make(frame);
        SCOPED_TRACE(control->GetClassInfo()->GetClassName());
        EXPECT_EQ(name_control(control, "Font size", "Points, from 8 to 200."), control);
        EXPECT_EQ(control->GetName(), "Font size");
        EXPECT_EQ(control->GetHelpText(), "Points, from 8 to 200.");
        EXPECT_EQ(tooltip(control), "Points, from 8 to 200.");
#ifdef __WXGTK__
        // The two can be different widgets: a multi-line text control is a scrolled window around
        // the text view that takes the focus. Both need the name, as a screen reader may meet
        // either.
        for (GtkWidget* widget : {control->GetHandle(), control->GetConnectWidget()}) {
            EXPECT_EQ(atk_name(widget), "Font size");
            EXPECT_EQ(atk_description(widget), "Points, from 8 to 200.");
        }
#endif
    }
}

TEST_F(NameControlTest, EmptyHelpTextSetsOnlyTheName) {
    auto* button = new wxButton(frame, wxID_ANY, "OK");
    name_control(button, "First", "Earlier help.");
    // The help argument is left out here, which counts as empty: the name changes and the earlier
    // help and tooltip stay.
    wxButton* same = name_control(button, "Second");
    EXPECT_EQ(same, button);
    EXPECT_EQ(button->GetName(), "Second");
    EXPECT_EQ(button->GetHelpText(), "Earlier help.");
    EXPECT_EQ(tooltip(button), "Earlier help.");
#ifdef __WXGTK__
    EXPECT_EQ(atk_name(button->GetHandle()), "Second");
    EXPECT_EQ(atk_description(button->GetHandle()), "Earlier help.");
#endif

    auto* fresh = new wxCheckBox(frame, wxID_ANY, "Underline");
    name_control(fresh, "");
    EXPECT_EQ(fresh->GetName(), "");  // not validated
    EXPECT_EQ(fresh->GetHelpText(), "");
    // The pointer is checked, not the text, to show that no empty tooltip was attached.
    EXPECT_EQ(fresh->GetToolTip(), nullptr);
    EXPECT_EQ(fresh->GetLabel(), "Underline");  // the visible label stays
}

TEST_F(NameControlTest, SecondNamingReplacesNameHelpAndTooltip) {
    auto* field = new wxTextCtrl(frame, wxID_ANY);
    name_control(field, "Board name", "The name in the board list.");
    name_control(field, "Lesson name", "The name in the window title.");
    EXPECT_EQ(field->GetName(), "Lesson name");
    EXPECT_EQ(field->GetHelpText(), "The name in the window title.");
    EXPECT_EQ(tooltip(field), "The name in the window title.");
#ifdef __WXGTK__
    EXPECT_EQ(atk_name(field->GetHandle()), "Lesson name");
    EXPECT_EQ(atk_description(field->GetHandle()), "The name in the window title.");
#endif
}

TEST_F(NameControlTest, NamingCanWrapTheCreatingExpression) {
    // The result has the type of the argument, so it fits a `wxButton*` without a cast.
    wxButton* button = name_control(new wxButton(frame, wxID_ANY, "Split onto next board"),
                                    "Split onto next board");
    EXPECT_EQ(button->GetParent(), frame);
    EXPECT_EQ(button->GetName(), "Split onto next board");
    // The cast gives the null a window type for the call to work with. A null control is answered
    // with an exception.
    EXPECT_THROW(name_control(static_cast<wxWindow*>(nullptr), "x"), std::exception);
}

}  // namespace
}  // namespace lumora
