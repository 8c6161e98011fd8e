#include "ui/access/key_press_silencer.h"

#include <cstdint>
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
    press(wxEVT_CHAR_HOOK);
    EXPECT_EQ(*log, (std::vector<std::string>{"Lesson opened. 40 boards.", "<interrupt>",
                                              "Board 2 of 40.", "Text size 42 point."}));
    frame->Destroy();
}

// The key that answered a question was pressed before the question's command spoke: its event,
// however late it comes, leaves the sentence whole. A key pressed after the speech began still
// silences it, also across the clock's wrap.
TEST(KeyPressSilencerTest, OnlyAKeyPressedAfterTheSpeechBeganSilencesIt) {
    auto log = std::make_shared<std::vector<std::string>>();
    Announcer announcer(true, {}, [log] { return std::make_unique<ChannelLog>(log); });
    std::uint32_t input_time = 0;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "keys");
    auto press = [&](std::uint32_t at) {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.SetTimestamp(at);
        key.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(key);
    };
    {
        KeyPressSilencer silencer(announcer, [&] { return input_time; });
        input_time = 5000;  // Yes pressed in the question
        announcer.announce("New lesson created. Board 1 is blank.");
        press(5000);
        input_time = 5400;
        press(5400);
        input_time = 0xFFFFFF00u;
        announcer.announce("Timer complete.");
        press(0x00000010u);
    }
    EXPECT_EQ(*log, (std::vector<std::string>{"New lesson created. Board 1 is blank.", "<interrupt>",
                                              "Timer complete.", "<interrupt>"}));
    EXPECT_FALSE(announcer.on_speaking);
    frame->Destroy();
}

}  // namespace
}  // namespace lumora
