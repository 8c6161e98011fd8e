#pragma once
// The clean-up of an editor flow, run however the flow's steps end: an error between the
// editor's return and its clean-up still has the editor destroyed (and the real board put back
// where the flow previews); the error then goes on.
#include <utility>

#include <wx/dialog.h>

namespace lumora {

template <class CleanUp>
class EditorEnd {
public:
    EditorEnd(wxDialog& editor, CleanUp after) : editor_(editor), after_(std::move(after)) {}
    ~EditorEnd() {
        editor_.Destroy();
        after_();
    }
    EditorEnd(const EditorEnd&) = delete;
    EditorEnd& operator=(const EditorEnd&) = delete;

private:
    wxDialog& editor_;
    CleanUp after_;
};

}  // namespace lumora
