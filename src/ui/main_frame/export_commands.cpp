// Files for use outside the program: the current board as pupils see it, and the lesson as a
// plain-text outline. Neither changes the lesson.
#include <algorithm>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <wx/filedlg.h>

#include "core/pytext.h"
#include "services/export/board_export.h"
#include "services/export/export_names.h"
#include "services/export/lesson_export.h"
#include "platform/file_io.h"
#include "ui/main_frame/main_frame.h"
#include "ui/presentation/board_canvas.h"

namespace lumora {

namespace {

// A failed write told by the file the teacher chose: the system's own text names the
// temporary sibling the file is written through.
std::string write_failure(const std::string& path, const std::system_error& error) {
    // Only the last part of the path is told, so a failure on "lessons/week.pdf" names "week.pdf".
    return "The file " + file_io::path_text(file_io::path_from_text(path).filename()) +
           " could not be written: " + file_io::describe(error) + ".";
}

// One row per board format. The extension holds its dot and must be lower case, because
// with_extension compares it with a lowered path.
struct ExportKind {
    const char* kind;
    const char* wildcard;
    const char* extension;
    const char* spoken_name;
};

// The kind texts are used beyond the lookup: on_export_board tests for "pdf" and hands the others
// to save_bitmap.
const ExportKind EXPORT_KINDS[] = {
    {"png", "PNG image (*.png)|*.png", ".png", "PNG"},
    {"jpeg", "JPEG image (*.jpg)|*.jpg", ".jpg", "JPEG"},
    {"pdf", "PDF document (*.pdf)|*.pdf", ".pdf", "PDF"},
};

// The match is exact, so the caller lowers the kind first. The result points into the constant
// table and stays valid; an unknown kind gives null.
const ExportKind* export_kind(const std::string& kind) {
    const auto* found = std::find_if(std::begin(EXPORT_KINDS), std::end(EXPORT_KINDS),
                                     [&](const ExportKind& row) { return kind == row.kind; });
    return found == std::end(EXPORT_KINDS) ? nullptr : found;
}

// The case of the path is ignored but its spelling is kept: for ".png", "Plan.PNG" stays as it is
// and "plan.v2" becomes "plan.v2.png". For ".jpg", "photo.jpeg" becomes "photo.jpeg.jpg".
std::string with_extension(const std::string& path, const std::string& extension) {
    return text::ends_with(text::lower(path), extension) ? path : path + extension;
}

// Line feeds become the platform's line ends.
std::string platform_lines(const std::string& text) {
#ifdef _WIN32
    // Expects bare line feeds: a "\r\n" already in the text would come out as "\r\r\n".
    return text::replace_all(text, "\n", "\r\n");
#else
    return text;
#endif
}

}  // namespace

// The namespace must be written out: inside the class the plain name finds this member, which
// takes no argument, and hides the free function.
std::string MainFrame::safe_export_name() const { return lumora::safe_export_name(board->name); }

void MainFrame::on_export_board(const std::string& kind) {
    const ExportKind* row = export_kind(text::lower(kind));
    if (!row) {
        announce("Unsupported board export format.");
        return;
    }
    const std::string title = std::string("Export current board as ") + row->spoken_name;
    const std::optional<ChosenFile> chosen = prompter().choose_file(
        this, wxString::FromUTF8(title), wxString(),
        wxString::FromUTF8(safe_export_name() + row->extension), row->wildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (!chosen) {
        return;
    }
    const std::string picked = chosen->path.utf8_string();
    const std::string path = with_extension(picked, row->extension);
    // The dialog asked about the name it returned, not about the one with the extension added.
    std::error_code ec;
    // Picking "board" gives "board.png", which needs its own question; picking "board.png" does
    // not. The error code form keeps a failed check from throwing here, outside the try below, and
    // such a check counts as no file found.
    if (path != picked && std::filesystem::exists(file_io::path_from_text(path), ec)) {
        const std::string name = file_io::path_text(file_io::path_from_text(path).filename());
        if (prompter().message(this, wxString::FromUTF8(name + " already exists. Replace it?"),
                               wxString::FromUTF8(title), wxYES_NO | wxICON_WARNING) != wxYES) {
            return;
        }
    }
    // A picture the export cannot show is named after the sentence, with why.
    std::vector<std::string> missing;
    try {
        // Comes before the drawing and uses the same size, so the pictures are prepared for the
        // bitmap that is rendered next.
        preview->prepare_pictures_answering(EXPORT_WIDTH, EXPORT_HEIGHT);
        const wxBitmap bitmap = preview->render_bitmap(EXPORT_WIDTH, EXPORT_HEIGHT, &missing);
        if (std::string(row->kind) == "pdf") {
            save_bitmap_pdf(bitmap, path);
        } else {
            save_bitmap(bitmap, path, row->kind);
        }
    } catch (const std::exception& error) {
        // The cast is made on a pointer so that another kind of error gives null instead of
        // throwing; its own text is then told.
        const auto* system = dynamic_cast<const std::system_error*>(&error);
        const std::string text = system ? write_failure(path, *system) : error.what();
        prompter().message(this,
                           wxString::FromUTF8("Could not export the current board: " + text),
                           "Board export error", wxOK | wxICON_ERROR);
        announce("Board export failed. " + text);
        return;
    }
    // Pictures left out do not make the export fail: their sentences follow the success sentence,
    // parted by spaces.
    announce(std::string("Current board exported as ") + row->spoken_name +
             ". Clean pupil view, " + std::to_string(EXPORT_WIDTH) + " by " +
             std::to_string(EXPORT_HEIGHT) + " pixels." +
             (missing.empty() ? std::string() : " " + text::join(missing, " ")));
}

void MainFrame::on_export_outline() {
    const std::optional<ChosenFile> chosen =
        prompter().choose_file(this, "Export lesson outline", wxString(), wxString(),
                               "Text file (*.txt)|*.txt", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (!chosen) {
        return;
    }
    // The name is used just as the dialog returned it, so its own overwrite question covers the
    // file written.
    const std::string path = chosen->path.utf8_string();
    try {
        // The whole outline is built before replace_file is called, so an error while building it
        // leaves the chosen file untouched.
        file_io::replace_file(file_io::path_from_text(path), platform_lines(lesson_outline(*lesson)));
    } catch (const std::system_error& error) {
        prompter().message(this,
                           wxString::FromUTF8("Could not export lesson outline: " + write_failure(path, error)),
                           "Export error", wxOK | wxICON_ERROR);
        return;
    }
    announce("Lesson outline exported as text.");
}

}  // namespace lumora
