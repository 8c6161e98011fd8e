#pragma once
// A fresh key press silences what the program was still saying, as a screen reader silences
// itself: the teacher has moved on. Sentences that follow, of the command the key starts, queue.
// A key pressed before the speech began is no fresh key press for it: the key that answered a
// question leaves whole what the question's command then says, however late its event comes.
#include <cstdint>
#include <functional>

#include <wx/eventfilter.h>

#include "services/access/announcer.h"

namespace lumora {

// Watches every key press of the program's windows while it lives.
class KeyPressSilencer : public wxEventFilter {
public:
    // The time of the latest key press or click the display has delivered, on the clock of key
    // events' own times; 0 where the platform does not tell.
    using InputTime = std::function<std::uint32_t()>;
    static std::uint32_t latest_input_time();

    explicit KeyPressSilencer(Announcer& announcer, InputTime input_time = latest_input_time);
    ~KeyPressSilencer() override;
    KeyPressSilencer(const KeyPressSilencer&) = delete;
    KeyPressSilencer& operator=(const KeyPressSilencer&) = delete;

    int FilterEvent(wxEvent& event) override;

private:
    Announcer& announcer_;
    InputTime input_time_;
    // The latest input time when the program last began to speak.
    std::uint32_t speaking_after_ = 0;
};

}  // namespace lumora
