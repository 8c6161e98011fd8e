/*
 * Checks that a key press cuts off earlier speech, and does so just as long as a
 * `KeyPressSilencer` exists. The announcer speaks into a recording channel, which puts texts and
 * interruptions into one list, so their order can be compared. The test holds its own share of
 * that list and reads it at the end.
 */
#include "ui/key_press_silencer.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

namespace lumora {
namespace {

// Writes down what the announcer asked of its channel, interruptions included.
class ChannelLog : public screen_reader::Output {
public:
    explicit ChannelLog(std::shared_ptr<std::vector<std::string>> log) : log_(std::move(log)) {}
    void output(const std::string& text) override { log_->push_back(text); }
    void interrupt() override { log_->push_back("<interrupt>"); }

private:
    std::shared_ptr<std::vector<std::string>> log_;
};

TEST(KeyPressSilencerTest, AKeyPressInAnyWindowSilencesEarlierSpeechOnlyWhileInstalled) {
    auto log = std::make_shared<std::vector<std::string>>();
    Announcer announcer(true, {}, [log] { return std::make_unique<ChannelLog>(log); });
    auto* frame = new wxFrame(nullptr, wxID_ANY, "keys");
    auto* field = new wxTextCtrl(frame, wxID_ANY);
    // The event goes to the text field, a window the silencer was never told about.
    auto press = [&](wxEventType type) {
        wxKeyEvent key(type);
        key.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(key);
    };
    {
        KeyPressSilencer silencer(announcer);
        announcer.announce("Lesson opened. 40 boards.");
        press(wxEVT_CHAR_HOOK);
        announcer.announce("Board 2 of 40.");
        announcer.announce("Text size 42 point.");
        press(wxEVT_KEY_UP);  // letting go of the key starts nothing
    }
    // The silencer is gone by now, so this press must add no second interruption.
    press(wxEVT_CHAR_HOOK);
    EXPECT_EQ(*log, (std::vector<std::string>{"Lesson opened. 40 boards.", "<interrupt>",
                                              "Board 2 of 40.", "Text size 42 point."}));
    frame->Destroy();
}

}  // namespace
}  // namespace lumora
