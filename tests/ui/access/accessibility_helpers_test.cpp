/*
 * Checks that naming a control gives the same name and help through wx and, under GTK, through
 * ATK, the interface screen readers use. The fixture supplies a frame that parents the wx
 * controls, and the tests then read back what name_control left on them. The GTK part goes on to
 * windows as they are shown: install_dialog_accessibility is called first, the window is mapped,
 * and only then are role, name and label relations read. Some of those windows are built with GTK
 * alone, so no wx object takes part.
 */
#include "ui/access/accessibility_helpers.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/choice.h>
#include <wx/cshelp.h>
#include <wx/frame.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#ifdef __WXGTK__
#include "support/atk_names.h"
#endif

namespace lumora {
namespace {

// The frame is the parent of the controls the tests create. Deleting it in TearDown deletes them
// too, so a test never deletes a control itself.
struct NameControlTest : ::testing::Test {
    wxFrame* frame = nullptr;

    void SetUp() override {
        // wx keeps help texts in its global help provider and answers GetHelpText with an empty
        // string when there is none, so this comes before any control is named.
        install_help_provider();
        frame = new wxFrame(nullptr, wxID_ANY, "naming");
    }
    void TearDown() override { delete frame; }

    // A control without a tooltip reads as an empty string here. A test that must tell a missing
    // tooltip from an empty one asks GetToolTip itself.
    static std::string tooltip(wxWindow* w) {
        return w->GetToolTip() ? w->GetToolTip()->GetTip().utf8_string() : std::string();
    }
};

#ifdef __WXGTK__
using testing::atk_description;
using testing::atk_name;
#endif

TEST_F(NameControlTest, EveryKindOfControlGetsNameHelpTooltipAndNativeName) {
    // Factories rather than finished controls, because the parent frame exists only once SetUp has
    // run. Text controls appear twice since a multi-line one is a different GTK widget, a text
    // view inside a scrolled window.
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
        // Names the control class in a failure, as the checks below are the same lines for all
        // kinds.
        SCOPED_TRACE(control->GetClassInfo()->GetClassName());
        EXPECT_EQ(name_control(control, "Font size", "Points, from 8 to 200."), control);
        EXPECT_EQ(control->GetName(), "Font size");
        EXPECT_EQ(control->GetHelpText(), "Points, from 8 to 200.");
        EXPECT_EQ(tooltip(control), "Points, from 8 to 200.");
#ifdef __WXGTK__
        // The handle is the outer widget and the connect widget the one that receives the input
        // events. They differ for a multi-line text control, where the focus lands on the inner
        // one, so a name on the outer widget alone would not be enough. Where both are the same
        // widget it is simply checked twice.
        for (GtkWidget* widget : {control->GetHandle(), control->GetConnectWidget()}) {
            EXPECT_EQ(atk_name(widget), "Font size");
            EXPECT_EQ(atk_description(widget), "Points, from 8 to 200.");
        }
#endif
    }
}

// Leaving the help out means "keep what is there", not "clear it": after the second call the name
// is "Second" while help text, tooltip and ATK description still say "Earlier help."
TEST_F(NameControlTest, EmptyHelpTextSetsOnlyTheName) {
    auto* button = new wxButton(frame, wxID_ANY, "OK");
    name_control(button, "First", "Earlier help.");
    wxButton* same = name_control(button, "Second");
    EXPECT_EQ(same, button);
    EXPECT_EQ(button->GetName(), "Second");
    EXPECT_EQ(button->GetHelpText(), "Earlier help.");
    EXPECT_EQ(tooltip(button), "Earlier help.");
#ifdef __WXGTK__
    EXPECT_EQ(atk_name(button->GetHandle()), "Second");
    EXPECT_EQ(atk_description(button->GetHandle()), "Earlier help.");
#endif

    // With no earlier help to keep, the same call must not create a tooltip, hence the check for a
    // null pointer rather than for empty text.
    auto* fresh = new wxCheckBox(frame, wxID_ANY, "Underline");
    name_control(fresh, "");
    EXPECT_EQ(fresh->GetName(), "");  // not validated
    EXPECT_EQ(fresh->GetHelpText(), "");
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
    // Compiles only because name_control returns the pointer type it was given. A plain wxWindow
    // pointer would not convert to wxButton.
    wxButton* button = name_control(new wxButton(frame, wxID_ANY, "Split onto next board"),
                                    "Split onto next board");
    EXPECT_EQ(button->GetParent(), frame);
    EXPECT_EQ(button->GetName(), "Split onto next board");
    // The cast gives the null pointer a window type. A null control is refused with an exception
    // instead of being handed back.
    EXPECT_THROW(name_control(static_cast<wxWindow*>(nullptr), "x"), std::exception);
}

#ifdef __WXGTK__
// The accessible object belongs to the widget, so it is not released here.
AtkRole atk_role(GtkWidget* widget) { return atk_object_get_role(gtk_widget_get_accessible(widget)); }

// A window shown and mapped, as the screen reader meets it.
void map_now(GtkWidget* window) {
    gtk_widget_show_all(window);
    // An iteration blocks until there is an event to handle, so the loop waits for the mapping
    // without spinning.
    while (!gtk_widget_get_mapped(window)) {
        gtk_main_iteration();
    }
}

// Compares three windows after mapping: a dialog nobody described has the dialog role, one
// described as an alert has the alert role with its explanation as description, and the frame
// keeps its own role although the hook is installed.
TEST_F(NameControlTest, DialogsAreDialogsAndQuestionsAlertsWithTheirExplanation) {
    install_dialog_accessibility();
    // A dialog the program builds but never describes, as the toolkit's text entry box.
    auto* plain = new wxDialog(frame, wxID_ANY, "Rename board");
    map_now(plain->GetHandle());
    EXPECT_EQ(atk_role(plain->GetHandle()), ATK_ROLE_DIALOG);
    auto* question = new wxDialog(frame, wxID_ANY, "Text is about to overflow");
    EXPECT_EQ(describe_dialog(question, "About 2 of 233 lines fit.", DialogRole::alert), question);
    map_now(question->GetHandle());
    EXPECT_EQ(atk_role(question->GetHandle()), ATK_ROLE_ALERT);
    EXPECT_EQ(atk_description(question->GetHandle()), "About 2 of 233 lines fit.");
    // The main window stays a frame.
    map_now(frame->GetHandle());
    EXPECT_EQ(atk_role(frame->GetHandle()), ATK_ROLE_FRAME);
    plain->Destroy();
    question->Destroy();
}

TEST_F(NameControlTest, AMessageBoxIsNamedByItsCaptionNotItsKind) {
    install_dialog_accessibility();
    // Made by GTK directly, so neither name_control nor describe_dialog touches it. Only what
    // install_dialog_accessibility set up can change its name.
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING,
                                            GTK_BUTTONS_YES_NO, "Save the changes?");
    gtk_window_set_title(GTK_WINDOW(box), "Unsaved lesson");
    // The title is already set at this point and the name still comes from the message type. That
    // shows the later change of name comes with showing the box, not with setting its title.
    EXPECT_EQ(atk_name(box), "Warning");  // what the toolkit names it
    map_now(box);
    EXPECT_EQ(atk_name(box), "Unsaved lesson");
    EXPECT_EQ(atk_role(box), ATK_ROLE_ALERT);
    gtk_widget_destroy(box);
}

// Searches depth first and returns the first toggle button, the widget itself included, or null
// when there is none.
GtkWidget* inner_button(GtkWidget* widget) {
    if (GTK_IS_TOGGLE_BUTTON(widget)) {
        return widget;
    }
    GtkWidget* found = nullptr;
    if (GTK_IS_CONTAINER(widget)) {
        // The forall variant also visits internal children, which a combo box's button is;
        // gtk_container_foreach would pass over them. The callback is a C function pointer and
        // cannot capture, so the result travels through the data pointer. The walk cannot be
        // stopped early, so once something is found the remaining children are visited but not
        // searched.
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer result) {
                auto** so_far = static_cast<GtkWidget**>(result);
                *so_far = *so_far ? *so_far : inner_button(child);
            },
            &found);
    }
    return found;
}

TEST_F(NameControlTest, AChoiceTakesTheFocusOnAButtonNamedAsTheChoice) {
    const wxString styles[] = {"Sand / hourglass", "Progress bar"};
    auto* choice = new wxChoice(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, styles);
    name_control(choice, "Timer visual style", "How pupils see the time left.");
    GtkWidget* button = inner_button(choice->GetHandle());
    ASSERT_NE(button, nullptr);
    // The button must be a different widget from the choice's handle, otherwise the checks below
    // would only repeat what naming the handle already gives.
    ASSERT_NE(button, choice->GetHandle());
    EXPECT_EQ(atk_name(button), "Timer visual style");
    EXPECT_EQ(atk_description(button), "How pupils see the time left.");
}

// Looks in one direction only, from the first widget to the second. A tie between label and
// control is two relations, one on either side, so a caller has to ask for both.
bool relation_between(GtkWidget* from, AtkRelationType type, GtkWidget* to) {
    // This call hands over a reference, released at the end. The relation and its target array are
    // borrowed from the set and must not be used after that.
    AtkRelationSet* set = atk_object_ref_relation_set(gtk_widget_get_accessible(from));
    AtkRelation* relation = atk_relation_set_get_relation_by_type(set, type);
    bool found = false;
    if (relation) {
        GPtrArray* targets = atk_relation_get_target(relation);
        for (guint i = 0; i < targets->len; ++i) {
            // Targets are accessible objects, not widgets, so the comparison goes through the
            // accessible of the second widget.
            found = found || targets->pdata[i] == gtk_widget_get_accessible(to);
        }
    }
    g_object_unref(set);
    return found;
}

TEST_F(NameControlTest, AnUntiedLabelLeavesNoRelationThatReadsTheControlByIt) {
    install_dialog_accessibility();
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    GtkWidget* label = gtk_label_new("Visual style");
    GtkWidget* choice = gtk_combo_box_text_new();
    gtk_container_add(GTK_CONTAINER(window), row);
    gtk_box_pack_start(GTK_BOX(row), label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), choice, FALSE, FALSE, 0);
    // Tied before the window is shown, and the tie read as a relation by then: the accessible
    // keeps the relation it was once asked for.
    gtk_label_set_mnemonic_widget(GTK_LABEL(label), choice);
    // An assertion that stops the test: if the relation had never existed, its absence further
    // down would prove nothing.
    ASSERT_TRUE(relation_between(choice, ATK_RELATION_LABELLED_BY, label));
    map_now(window);
    EXPECT_EQ(gtk_label_get_mnemonic_widget(GTK_LABEL(label)), nullptr);
    EXPECT_FALSE(relation_between(choice, ATK_RELATION_LABELLED_BY, label));
    EXPECT_FALSE(relation_between(label, ATK_RELATION_LABEL_FOR, choice));
    // Tied again once shown: untied at once.
    gtk_label_set_mnemonic_widget(GTK_LABEL(label), choice);
    // No event is run between tying and this check, so the label has to be untied within the call
    // that tied it.
    EXPECT_EQ(gtk_label_get_mnemonic_widget(GTK_LABEL(label)), nullptr);
    EXPECT_FALSE(relation_between(choice, ATK_RELATION_LABELLED_BY, label));
    // Destroying the window takes the row, label and choice with it.
    gtk_widget_destroy(window);
}
#endif

}  // namespace
}  // namespace lumora
