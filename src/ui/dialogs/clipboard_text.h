#pragma once
// The text on the clipboard, behind a seam: tests stand in a clipboard that refuses to open,
// holds no text, or holds whatever text they choose.
#include <optional>
#include <string>

namespace lumora {

class ClipboardText {
public:
    virtual ~ClipboardText() = default;
    virtual bool open() = 0;
    // The clipboard's text as UTF-8, or no value when it holds none.
    virtual std::optional<std::string> text() = 0;
    virtual void close() = 0;
};

// The system clipboard, through wxTheClipboard.
ClipboardText& system_clipboard();

// Closes an opened clipboard when it goes out of scope, whatever happened meanwhile.
class ClipboardCloser {
public:
    explicit ClipboardCloser(ClipboardText& clipboard) : clipboard_(clipboard) {}
    ~ClipboardCloser() { clipboard_.close(); }
    ClipboardCloser(const ClipboardCloser&) = delete;
    ClipboardCloser& operator=(const ClipboardCloser&) = delete;

private:
    ClipboardText& clipboard_;
};

}  // namespace lumora
