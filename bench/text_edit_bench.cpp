// One keystroke in the text editor on 2,000 characters with 20 runs, checked against a real
// client drawing context: a keystroke that fits (candidate with runs, check, snapshot) and one
// that overflows under prevent (check, prefix search, pull-back, the choice, styled restore);
// then the two parts that dominate a fitting keystroke on their own.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>

#include "services/access/announcer.h"
#include "services/access/richtext.h"
#include "services/layout/overflow_guard.h"
#include "ui/dialogs/text_edit_dialog.h"
#include "ui/prompts/prompter.h"
#include "wx_bench.h"

namespace {

using namespace lumora;

constexpr std::size_t TEXT_LENGTH = 2000;
constexpr int RUNS = 20;

// Answers every overflow question with Stop; asks nothing else.
class StopPrompter : public DialogPrompter {
public:
    std::string overflow_choice(wxWindow*, const std::string&, const std::string&,
                                const std::vector<OverflowAction>&,
                                const std::string& safe_action) override {
        return safe_action;
    }
};

std::string lesson_text() {
    const std::string words[] = {"pupils ", "measure ", "the ", "shadow ", "of ", "a ",
                                 "stick ", "every ", "hour. "};
    std::string text;
    for (std::size_t i = 0; text.size() < TEXT_LENGTH; ++i) {
        text += words[i % std::size(words)];
        if (i % 60 == 59) {
            text += "\n";  // a paragraph now and then
        }
    }
    text.resize(TEXT_LENGTH);
    return text;
}

struct Editor {
    wxFrame* frame;
    wxWindow* surface;
    std::unique_ptr<TextComponent> component;
    Announcer announcer{false, {}, Announcer::OutputFactory()};
    StopPrompter prompter;
    std::unique_ptr<TextEditDialog> dialog;

    // height: the box's height as a fraction of the board.
    Editor(const std::string& policy, double height) {
        bench::start_wx_once();
        frame = new wxFrame(nullptr, wxID_ANY, "surface", wxDefaultPosition, wxSize(1600, 900));
        surface = new wxWindow(frame, wxID_ANY);
        frame->Show();
        wxYield();
        component = std::make_unique<TextComponent>(
            lesson_text(), Fields{{"font_size", 14}, {"x", 0.02}, {"y", 0.02},
                                  {"width", 0.96}, {"height", height}});
        for (int run = 0; run < RUNS; ++run) {
            const std::int64_t start = run * 100;
            TextStyleSpan span(start, start + 10, run % 2 == 0);
            if (run % 2 == 1) {
                span.background = "#FFFF00";
            }
            component->spans.push_back(span);
        }
        dialog = std::make_unique<TextEditDialog>(
            frame, *component, announcer, policy,
            [this](const TextComponent& candidate) {
                wxClientDC dc(surface);
                return text_overflow(dc, candidate, surface->GetClientSize());
            },
            TextEditDialog::LivePreview(), prompter);
    }
    ~Editor() {
        dialog.reset();
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
    void keystroke(long at, const wxString& key) {
        dialog->text->SetInsertionPoint(at);
        dialog->text->WriteText(key);
        wxTheApp->ProcessPendingEvents();
    }
};

void BM_FittingKeystroke(benchmark::State& state) {
    Editor editor("prevent", 0.96);
    if (!editor.dialog->fit_checker(*editor.component).fits()) {
        state.SkipWithError("the text does not fit its box");
        return;
    }
    wxTextCtrl& text = *editor.dialog->text;
    bool grow = true;
    for (auto _ : state) {
        // Typing a letter, then deleting it: two fitting keystrokes in turn keep the length.
        if (grow) {
            editor.keystroke(text.GetLastPosition(), "x");
        } else {
            text.Remove(text.GetLastPosition() - 1, text.GetLastPosition());
            wxTheApp->ProcessPendingEvents();
        }
        grow = !grow;
    }
    if (editor.dialog->last_safe_text().size() < TEXT_LENGTH) {
        state.SkipWithError("a keystroke did not fit");
    }
}
BENCHMARK(BM_FittingKeystroke)->Unit(benchmark::kMillisecond);

// The smallest box height (in hundredths of the board) at which the text fits.
double tight_height() {
    for (int hundredths = 10; hundredths <= 96; ++hundredths) {
        Editor probe("allow", hundredths / 100.0);
        if (probe.dialog->fit_checker(*probe.component).fits()) {
            return hundredths / 100.0;
        }
    }
    return 0.96;
}

void BM_OverflowingKeystroke(benchmark::State& state) {
    Editor editor("prevent", tight_height());
    wxTextCtrl& text = *editor.dialog->text;
    const std::string before = editor.dialog->last_safe_text();
    // An empty paragraph adds a line the box has no room for; Stop puts it back.
    const long at = static_cast<long>(before.find('\n')) + 1;
    for (auto _ : state) {
        editor.keystroke(at, "\n");
    }
    if (text.GetValue().utf8_string() != before) {
        state.SkipWithError("the keystroke was not refused");
    }
}
BENCHMARK(BM_OverflowingKeystroke)->Unit(benchmark::kMillisecond);

void BM_ExtractSpans(benchmark::State& state) {
    Editor editor("allow", 0.96);
    for (auto _ : state) {
        benchmark::DoNotOptimize(extract_spans(*editor.dialog->text, 14));
    }
}
BENCHMARK(BM_ExtractSpans)->Unit(benchmark::kMillisecond);

void BM_Check(benchmark::State& state) {
    Editor editor("allow", 0.96);
    for (auto _ : state) {
        benchmark::DoNotOptimize(editor.dialog->fit_checker(*editor.component));
    }
}
BENCHMARK(BM_Check)->Unit(benchmark::kMillisecond);

}  // namespace
