/*
 * Builds a small form for one classroom component and writes the form back into it. The
 * constructor has build_block choose the controls by the component's kind, and the add_ methods
 * create each one and record it in `controls` under a field name. apply goes through the same
 * kinds and fetches the values by those names, so the two must agree on each name and on the type
 * of control behind it. Number boxes go through whole_number_or, which falls back to the
 * component's current value when the typed text is no number.
 */
#include "ui/dialogs/classroom_component_dialog.h"

#include <limits>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "components/font_size_field.h"
#include "components/visit.h"
#include "core/pymath.h"
#include "core/pytext.h"
#include "ui/access/accessibility_helpers.h"
#include "ui/dialogs/dialog_rows.h"

namespace lumora {
namespace {

// In the same order as DATE_STYLES: the index chosen here is looked up there.
const std::vector<std::string> DATE_ENTRIES = {"Numeric: 22/08/2026", "Long: 22 August 2026",
                                               "Weekday: Saturday 22 August 2026"};
// Entry index to stored value.
const DateFormatStyle DATE_STYLES[] = {DateFormatStyle::Numeric, DateFormatStyle::Long,
                                       DateFormatStyle::Weekday};
// These words are both shown and stored: build_block finds the current state among them by its
// text, and apply turns the chosen word back into a state. Rewording one breaks both ways.
const std::vector<std::string> LIGHT_ENTRIES = {"green", "amber", "red"};

// The lines of a text box's value, split at a line feed, a carriage return and line feed, or a
// carriage return.
std::vector<std::string> box_lines(const std::string& value) {
    // The last line is added even when empty, so "a\r\nb" gives two lines, "a\n" gives "a" and an
    // empty one, and an empty box gives one empty line. The callers drop the blank ones.
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\n' || c == '\r') {
            lines.push_back(line);
            line.clear();
            // Takes the line feed together with its carriage return, or the pair would count as
            // two line ends.
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') {
                ++i;
            }
        } else {
            line += c;
        }
    }
    lines.push_back(line);
    return lines;
}

// A style that is not in the table selects the first entry.
int date_entry(DateFormatStyle style) {
    for (int i = 0; i < 3; ++i) {
        if (DATE_STYLES[i] == style) {
            return i;
        }
    }
    return 0;
}

std::string joined_lines(const std::vector<std::string>& items) { return text::join(items, "\n"); }

// A value that is not among the entries selects the first one.
int index_of(const std::vector<std::string>& entries, std::string_view value) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] == value) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

}  // namespace

// Strips the blanks, notes the sign, then accumulates digits with an overflow check before each
// step. " +7 " gives 7, while "12a", "1.5" and an empty box give the fallback. The fallback is
// held to the bounds as well: an empty box with fallback 5 and minimum 10 gives 10.
std::int64_t whole_number_or(const std::string& typed, std::int64_t fallback,
                             std::optional<std::int64_t> minimum,
                             std::optional<std::int64_t> maximum) {
    const std::string s = text::strip(typed);
    std::size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        i = 1;
    }
    std::int64_t value = fallback;
    // A sign on its own leaves no digits after it and so keeps the fallback.
    if (i < s.size() && s.find_first_not_of("0123456789", i) == std::string::npos) {
        // Accumulated toward the sign, so the most negative number still fits.
        std::int64_t n = 0;
        bool overflow = false;
        for (; i < s.size() && !overflow; ++i) {
            const int digit = s[i] - '0';
            if (negative) {
                // Tested before multiplying, since signed overflow is undefined. The smallest
                // value ends in 8: with n at -922337203685477580 a digit 8 still fits exactly,
                // while for 9 the limit becomes -922337203685477579 and n is below it.
                overflow = n < (std::numeric_limits<std::int64_t>::min() + digit) / 10;
                n = overflow ? n : n * 10 - digit;
            } else {
                // The mirror case: the largest value ends in 7, so after 922337203685477580 a
                // digit 7 fits and an 8 overflows.
                overflow = n > (std::numeric_limits<std::int64_t>::max() - digit) / 10;
                n = overflow ? n : n * 10 + digit;
            }
        }
        // On overflow without a bound on that side, value is still the fallback set above.
        if (!overflow) {
            value = n;
        } else if (negative && minimum) {
            value = *minimum;
        } else if (!negative && maximum) {
            value = *maximum;
        }
    }
    if (minimum) {
        value = std::max(*minimum, value);
    }
    if (maximum) {
        value = std::min(*maximum, value);
    }
    return value;
}

// The panel and the sizer must exist before build_block, which adds to both. The fields are made
// before the buttons, so the Tab key, which follows the order of creation, reaches them first.
ClassroomComponentDialog::ClassroomComponentDialog(wxWindow* parent, BoardComponent& component_)
    : wxDialog(parent, wxID_ANY,
               wxString::FromUTF8("Edit " + text::replace_all(component_.kind, "_", " ")),
               wxDefaultPosition, wxSize(620, 520)),
      component(component_) {
    panel_ = new wxPanel(this);
    root_ = new wxBoxSizer(wxVERTICAL);
    build_block();

    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = name_control(new wxButton(panel_, wxID_OK, "OK"), "Save component changes");
    buttons->AddButton(ok);
    buttons->AddButton(
        name_control(new wxButton(panel_, wxID_CANCEL, "Cancel"), "Cancel component changes"));
    // Arranges the buttons in the platform's usual order, and so comes after they have all been
    // added.
    buttons->Realize();
    root_->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
    panel_->SetSizer(root_);
    fit_to_rows(*this, *panel_);

    (controls.empty() ? static_cast<wxWindow*>(ok) : controls.front().second)->SetFocus();
}

// A field added here needs its counterpart in apply under the same key, or what is typed in it is
// lost. A key that apply reads and this method never made would give it a null control.
void ClassroomComponentDialog::build_block() {
    // Also used for the percentage and the scores, not only for font sizes.
    const auto size = [](std::int64_t points) { return std::to_string(points); };
    visit(component, overloaded{
        [&](QuestionComponent& c) {
            add_text("text", "Question text", c.text, true);
            add_text("font_size", "Font size", size(c.font_size));
        },
        [&](ListComponent& c) {
            add_text("items", "One item per line", joined_lines(c.items), true);
            add_text("font_size", "Font size", size(c.font_size));
            add_check("ordered", "Numbered list instead of bullets", c.ordered);
        },
        [&](ClockComponent& c) {
            add_check("show_seconds", "Show seconds", c.show_seconds);
            add_check("use_24_hour", "Use 24-hour time", c.use_24_hour);
        },
        [&](DateComponent& c) {
            add_choice("format_style", "Date format", "Date format", DATE_ENTRIES,
                       date_entry(c.format_style));
            add_text("font_size", "Font size", size(c.font_size));
        },
        [&](TrafficLightComponent& c) {
            add_choice("state", "Current state", "Traffic light state", LIGHT_ENTRIES,
                       index_of(LIGHT_ENTRIES, state_text(c.state)));
        },
        [&](ProgressComponent& c) {
            add_text("label_text", "Label", c.label_text);
            add_text("value", "Progress percentage, 0 to 100", size(c.value));
        },
        [&](RevealComponent& c) {
            add_text("prompt", "Hidden/prompt text", c.prompt, true);
            add_text("answer", "Revealed text", c.answer, true);
            add_text("font_size", "Font size", size(c.font_size));
        },
        [&](ScoreboardComponent& c) {
            add_text("left_name", "Left/team A name", c.left_name);
            add_text("left_score", "Left/team A score", size(c.left_score));
            add_text("right_name", "Right/team B name", c.right_name);
            add_text("right_score", "Right/team B score", size(c.right_score));
        },
        [&](RandomPickerComponent& c) {
            add_text("names", "Pupil names, one per line", joined_lines(c.names), true);
        },
        // The other kinds have editors of their own.
        [](BoardComponent&) {},
    });
}

// The label serves three times: as the visible text, as the accessible name and, in lower case, in
// the help text, so "Question text" gives "Edit question text." Multi-line boxes get proportion 1
// and share the spare height of the dialog; single-line ones keep their own.
void ClassroomComponentDialog::add_text(const std::string& key, const std::string& label,
                                        const std::string& value, bool multiline) {
    root_->Add(new wxStaticText(panel_, wxID_ANY, wxString::FromUTF8(label)), 0,
               wxTOP | wxLEFT | wxRIGHT, 8);
    auto* box = new wxTextCtrl(panel_, wxID_ANY, wxString::FromUTF8(value), wxDefaultPosition,
                               wxDefaultSize, multiline ? wxTE_MULTILINE : 0);
    if (multiline) {
        box->SetMinSize(wxSize(-1, 110));
    } else {
        keep_line_height(box);
    }
    name_control(box, wxString::FromUTF8(label),
                 wxString::FromUTF8("Edit " + text::lower(label) + "."));
    root_->Add(box, multiline ? 1 : 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    controls.emplace_back(key, box);
}

void ClassroomComponentDialog::add_check(const std::string& key, const std::string& label,
                                         bool value) {
    auto* box = name_control(new wxCheckBox(panel_, wxID_ANY, wxString::FromUTF8(label)),
                             wxString::FromUTF8(label));
    box->SetValue(value);
    root_->Add(box, 0, wxALL, 8);
    controls.emplace_back(key, box);
}

// The visible label and the spoken name are given separately because a label such as "Current
// state" says too little alone; the screen reader gets "Traffic light state".
void ClassroomComponentDialog::add_choice(const std::string& key, const std::string& label,
                                          const std::string& accessible_name,
                                          const std::vector<std::string>& entries,
                                          int selection) {
    root_->Add(new wxStaticText(panel_, wxID_ANY, wxString::FromUTF8(label)), 0, wxALL, 8);
    auto* choice = new wxChoice(panel_, wxID_ANY);
    for (const std::string& entry : entries) {
        choice->Append(wxString::FromUTF8(entry));
    }
    // The entries have to be in place first, since the selection is an index into them.
    choice->SetSelection(selection);
    name_control(choice, wxString::FromUTF8(accessible_name));
    root_->Add(choice, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    controls.emplace_back(key, choice);
}

// Searches in order of creation; a linear search is enough for the few controls of one kind.
wxWindow* ClassroomComponentDialog::control(const std::string& key) const {
    for (const auto& [name, window] : controls) {
        if (name == key) {
            return window;
        }
    }
    return nullptr;
}

// The key must belong to a box made by add_text for this kind: the cast is not checked, and an
// unknown key gives a null pointer.
std::string ClassroomComponentDialog::text_of(const std::string& key) const {
    return static_cast<wxTextCtrl*>(control(key))->GetValue().utf8_string();
}

// Here the key must come from add_check, for the same reason.
bool ClassroomComponentDialog::checked(const std::string& key) const {
    return static_cast<wxCheckBox*>(control(key))->GetValue();
}

int ClassroomComponentDialog::selection_of(const std::string& key) const {
    // wxChoice gives -1 when nothing is selected; that becomes the first entry, so the result can
    // be used as an index.
    return std::max(0, static_cast<wxChoice*>(control(key))->GetSelection());
}

std::int64_t ClassroomComponentDialog::int_value(const std::string& key, std::int64_t fallback,
                                                 std::optional<std::int64_t> minimum,
                                                 std::optional<std::int64_t> maximum) const {
    return whole_number_or(text_of(key), fallback, minimum, maximum);
}

// Changes the component in place, one kind at a time, reading each control under the key
// build_block gave it. The current numbers are passed as fallbacks, so a box that holds no number
// leaves its field as it was, apart from the bounds.
void ClassroomComponentDialog::apply() {
    const auto font = [this](std::int64_t current) {
        // A size outside the range is moved to the nearer limit and not refused.
        return int_value("font_size", current, SMALLEST_TEXT_SIZE, LARGEST_TEXT_SIZE);
    };
    visit(component, overloaded{
        [&](QuestionComponent& c) {
            c.text = text_of("text");
            c.font_size = font(c.font_size);
        },
        [&](ListComponent& c) {
            std::vector<std::string> items;
            for (const std::string& line : box_lines(text_of("items"))) {
                // Stripping only decides whether the line is blank; the item itself keeps its
                // leading and trailing spaces, unlike the pupil names below.
                if (!text::strip(line).empty()) {
                    items.push_back(line);
                }
            }
            c.items = items;
            c.font_size = font(c.font_size);
            c.ordered = checked("ordered");
        },
        [&](ClockComponent& c) {
            c.show_seconds = checked("show_seconds");
            c.use_24_hour = checked("use_24_hour");
        },
        [&](DateComponent& c) {
            // Capped at 2, the last index of the three styles; selection_of already rules out
            // negative ones.
            c.format_style = DATE_STYLES[std::min(selection_of("format_style"), 2)];
            c.font_size = font(c.font_size);
        },
        [&](TrafficLightComponent& c) {
            // The chosen word itself is converted, not its index, so the order of the entries does
            // not matter to the stored state.
            c.state = to_traffic_light_state(
                Fields(LIGHT_ENTRIES[std::min<std::size_t>(selection_of("state"), 2)]));
        },
        [&](ProgressComponent& c) {
            // A label left blank is replaced, so the progress component never ends up with an
            // empty one from here.
            const std::string label = text::strip(text_of("label_text"));
            c.label_text = label.empty() ? "Progress" : label;
            // Typing 250 stores 100 and typing -5 stores 0.
            c.value = int_value("value", c.value, 0, 100);
        },
        [&](RevealComponent& c) {
            c.prompt = text_of("prompt");
            c.answer = text_of("answer");
            c.font_size = font(c.font_size);
        },
        [&](ScoreboardComponent& c) {
            c.left_name = text_of("left_name");
            c.right_name = text_of("right_name");
            // Scores have no bounds, so negative ones are kept; a number too large for 64 bits
            // leaves the score unchanged.
            c.left_score = int_value("left_score", c.left_score);
            c.right_score = int_value("right_score", c.right_score);
        },
        [&](RandomPickerComponent& c) {
            std::vector<std::string> names;
            for (const std::string& line : box_lines(text_of("names"))) {
                // Names are stored without surrounding blanks, and repeated names are kept as
                // separate entries in the order typed.
                std::string name = text::strip(line);
                if (!name.empty()) {
                    names.push_back(std::move(name));
                }
            }
            c.names = names;
        },
        [](BoardComponent&) {},
    });
}

}  // namespace lumora
