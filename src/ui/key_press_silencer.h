#pragma once
// A fresh key press silences what the program was still saying, as a screen reader silences
// itself: the teacher has moved on. Sentences that follow, of the command the key starts, queue.
#include <wx/eventfilter.h>

#include "services/access/announcer.h"

namespace lumora {

// Watches every key press of the program's windows while it lives.
class KeyPressSilencer : public wxEventFilter {
public:
    explicit KeyPressSilencer(Announcer& announcer);
    ~KeyPressSilencer() override;
    KeyPressSilencer(const KeyPressSilencer&) = delete;
    KeyPressSilencer& operator=(const KeyPressSilencer&) = delete;

    int FilterEvent(wxEvent& event) override;

private:
    Announcer& announcer_;
};

}  // namespace lumora
