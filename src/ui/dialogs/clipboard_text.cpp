/*
 * Puts the clipboard interface onto wxTheClipboard, whose text can be read once it has been
 * opened.
 */
#include "ui/dialogs/clipboard_text.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

namespace lumora {

namespace {

class SystemClipboard : public ClipboardText {
public:
    bool open() override { return wxTheClipboard->Open(); }

    std::optional<std::string> text() override {
        wxTextDataObject data;
        if (!wxTheClipboard->GetData(data)) {
            return std::nullopt;
        }
        return data.GetText().utf8_string();
    }

    void close() override { wxTheClipboard->Close(); }
};

}  // namespace

ClipboardText& system_clipboard() {
    // Built on the first call and shared by its callers, so the reference outlives the dialogs
    // that use it.
    static SystemClipboard clipboard;
    return clipboard;
}

}  // namespace lumora
