#pragma once
// A real text editor under Xvfb, never shown modally: tests edit its control, call its handlers,
// flush the queued checks and read what was said, asked and previewed.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "components/models_text.h"
#include "core/pytext.h"
#include "services/access/announcer.h"
#include "services/access/richtext.h"
#include "support/scripted_prompter.h"
#include "support/style_runs.h"
#include "ui/access/accessibility_helpers.h"
#include "ui/dialogs/text_edit_dialog.h"

namespace lumora::testing {

// Runs compared by their dictionary form, which also reads well in a failure.
inline std::string dumps(const std::vector<TextStyleSpan>& spans) {
    Fields list = Fields::array();
    for (const auto& span : spans) {
        list.push_back(span.to_dict());
    }
    return list.dump();
}

inline const std::string OVERFLOW_MESSAGE =
    "More text will not fit in this text box. About 2 of 3 lines fit.";
inline const std::string LIMIT_REACHED =
    "Text limit reached. The edit that would hide pupil content was not applied.";

// Fits while the text is at most max_chars code points and no size (the default or a run's)
// is above max_size; records every text it was asked about.
struct ScriptedChecker {
    std::size_t max_chars = 1000;
    std::int64_t max_size = 1000;
    std::vector<std::string> checked;

    TextEditDialog::FitChecker fn() {
        return [this](const TextComponent& candidate) {
            checked.push_back(candidate.text);
            std::int64_t largest = candidate.font_size;
            for (const auto& span : candidate.spans) {
                largest = std::max(largest, span.font_size.value_or(0));
            }
            const bool fits = text::length(candidate.text) <= max_chars && largest <= max_size;
            return fits ? OverflowResult(true) : OverflowResult(false, OVERFLOW_MESSAGE);
        };
    }
};

class TextEditFixture : public ::testing::Test {
protected:
    void SetUp() override {
        install_help_provider();
        parent_ = new wxFrame(nullptr, wxID_ANY, "parent");
    }
    void TearDown() override {
        dialog_.reset();
        parent_->Destroy();
        // Nothing may be left for the next test to answer.
        EXPECT_EQ(prompter.pending(), 0u);
    }

    TextEditDialog& open(const std::string& policy = "prevent", bool with_checker = true,
                         bool with_preview = true) {
        TextEditDialog::LivePreview preview;
        if (with_preview) {
            preview = [this](const std::shared_ptr<TextComponent>& candidate) {
                previews.push_back(candidate);
            };
        }
        dialog_ = std::make_unique<TextEditDialog>(
            parent_, *component_, announcer, policy,
            with_checker ? checker.fn() : TextEditDialog::FitChecker(), preview, prompter);
        return *dialog_;
    }

    TextEditDialog& dialog() { return *dialog_; }
    wxTextCtrl& ctrl() { return *dialog_->text; }

    // The queued checks run, as they would once the toolkit is idle.
    static void flush() { wxTheApp->ProcessPendingEvents(); }

    // Typing or pasting at the end of the text.
    void type(const std::string& more) {
        ctrl().SetInsertionPointEnd();
        ctrl().WriteText(wxString::FromUTF8(more));
        flush();
    }
    // Typing over the selection from..to.
    void type_over(long from, long to, const std::string& typed) {
        ctrl().SetSelection(from, to);
        ctrl().WriteText(wxString::FromUTF8(typed));
        flush();
    }
    void set_default_size(int size) {
        dialog_->font_size->SetValue(size);
        wxSpinEvent event(wxEVT_SPINCTRL, dialog_->font_size->GetId());
        event.SetEventObject(dialog_->font_size);
        dialog_->font_size->ProcessWindowEvent(event);
        flush();
    }
    void press(int id) {
        wxWindow* button = dialog_->FindWindow(id);
        ASSERT_NE(button, nullptr);
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }
    std::string value() { return ctrl().GetValue().utf8_string(); }
    std::vector<TextStyleSpan> spans() {
        return extract_spans(ctrl(), dialog_->font_size->GetValue());
    }
    std::string last_said() const { return said.empty() ? std::string() : said.back(); }
    std::size_t overflow_asks() const {
        return static_cast<std::size_t>(std::count_if(prompter.asked.begin(), prompter.asked.end(),
                                                      [](const Ask& a) { return a.kind == "overflow"; }));
    }

    // Runs the toolkit's loop until `done` holds; false if it never did (the limit only ends a
    // test that would wait for ever).
    template <typename Done>
    static bool pump_until(Done done) {
        wxStopWatch watch;
        while (!done()) {
            if (watch.Time() > 30000) {
                return false;
            }
            wxYield();
            wxMilliSleep(5);
        }
        return true;
    }

    // The component under edit; a new one closes the dialog that edits the old one.
    TextComponent& component() { return *component_; }
    TextComponent& make_component(const std::string& text,
                                  const Fields& named = Fields::object()) {
        dialog_.reset();
        component_ = std::make_unique<TextComponent>(text, named);
        return *component_;
    }

    std::vector<std::string> said;
    Announcer announcer{false, [this](const std::string& s) { said.push_back(s); },
                        Announcer::OutputFactory()};
    ScriptedPrompter prompter;
    ScriptedChecker checker;
    std::vector<std::shared_ptr<TextComponent>> previews;

private:
    wxFrame* parent_ = nullptr;
    std::unique_ptr<TextComponent> component_ = std::make_unique<TextComponent>("Hello world");
    std::unique_ptr<TextEditDialog> dialog_;
};

}  // namespace lumora::testing
