// Commands on the components of the current board: adding the four basic kinds and the nine
// classroom kinds, the component clipboard, duplicating and deleting, and describing the
// selected component. Each ends on the command road.
#include "ui/main_frame/main_frame.h"

#include <algorithm>
#include <memory>
#include <string>
#include <system_error>

#include <wx/filedlg.h>

#include "components/copy_placement.h"
#include "core/errors.h"
#include "core/pytext.h"
#include "services/access/describe.h"
#include "services/layout/geometry.h"
#include "services/storage/embedded_images.h"
#include "services/storage/image_decoding.h"
#include "ui/main_frame/answering_job.h"
#include "ui/main_frame/classroom_kinds.h"
#include "ui/main_frame/selection_sentences.h"
#include "ui/presentation/board_canvas.h"
#include "ui/presentation/presentation_frame.h"

namespace lumora {

namespace {

const char* const IMAGE_WILDCARD =
    "Image files (*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff)|*.png;*.jpg;*.jpeg;*.gif;*.bmp;"
    "*.tif;*.tiff|All files (*.*)|*.*";
const char* const IMAGE_DESCRIPTION_PROMPT =
    "Describe the image for your own non-visual board summary. This description is not shown "
    "to pupils.";

// A fresh list of rows for every table.
TableRows starting_rows() {
    TableRows rows{{"Name", "Idea", "Example"}};
    rows.resize(5, std::vector<std::string>(3));
    return rows;
}

// The bytes of a chosen file decoded as the board decodes them, on a thread of their own (not
// queued behind the pictures of the boards), the window answering meanwhile: none when they
// are no picture, for pupils would be shown "Image unavailable" while the teacher heard that
// the image was added. The caller hands the pixels to the canvases that are to draw the board,
// so that they need not decode them again. An error of the temporary folder passes to the
// caller.
std::shared_ptr<const picture_decoder::Pixels> decoded_while_answering(
    const ImageComponent& image) {
    // The file the board reads is written here too, once for the text; a folder that takes
    // no file is the error the teacher is shown.
    return run_while_answering([text = image.data_base64, source = image.source_name] {
        const CachedPicture picture = cached_picture(text, source);
        return decoded_pixels(picture.bytes, picture.digest);
    });
}

}  // namespace

void MainFrame::on_add_text(wxCommandEvent&) { on_add_text(); }

void MainFrame::on_add_text() {
    board->add(std::make_shared<TextComponent>(
        "Big Question: What did you learn today?", with_field(placed(0.05, 0.05, 0.9, 0.22), "font_size", 36)));
    finish_command(board_change()
                       .say("Text added. Big Question: What did you learn today? 36 point.")
                       .focus_list());
}

void MainFrame::on_add_table(wxCommandEvent&) { on_add_table(); }

void MainFrame::on_add_table() {
    board->add(std::make_shared<TableComponent>(starting_rows(),
                                                with_field(placed(0.05, 0.32, 0.72, 0.6), "font_size", 22)));
    finish_command(
        board_change().say("Table added. Five rows by three columns.").focus_list().warn());
}

void MainFrame::on_add_timer(wxCommandEvent&) { on_add_timer(); }

void MainFrame::on_add_timer() {
    board->add(std::make_shared<TimerComponent>(300, placed(0.79, 0.62, 0.18, 0.3)));
    // The focus stays where it was, on the button when the button was used.
    finish_command(board_change().say(
        "Five minute visual sand timer added at lower right. Edit it to choose sand, bar, circle, "
        "or digital style."));
}

void MainFrame::on_add_image(wxCommandEvent&) { on_add_image(); }

void MainFrame::on_add_image() {
    const auto file = prompter().choose_file(this, "Choose image", "", "", IMAGE_WILDCARD,
                                             wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (!file) {
        return;
    }
    const auto description =
        prompter().text_entry(this, IMAGE_DESCRIPTION_PROMPT, "Image description", "");
    if (!description) {
        return;
    }
    std::shared_ptr<ImageComponent> image;
    std::shared_ptr<const picture_decoder::Pixels> pixels;
    try {
        // The header's size is checked here too.
        image = component_from_file(file->path.utf8_string(),
                                    text::strip(description->utf8_string()));
        pixels = decoded_while_answering(*image);
        if (!pixels) {
            throw ValueError("The selected file could not be read as an image.");
        }
    } catch (const ValueError& error) {
        prompter().message(this, wxString::FromUTF8(error.what()), "Could not add image", wxOK | wxICON_ERROR);
        return;
    } catch (const std::system_error& error) {
        prompter().message(this, wxString::FromUTF8(error.what()), "Could not add image", wxOK | wxICON_ERROR);
        return;
    }
    image->x = 0.12;
    image->y = 0.18;
    image->width = 0.55;
    image->height = 0.55;
    board->add(image);
    // The canvases that draw the board next scale the pixels just decoded; a hidden pupil view
    // draws nothing soon, and would only hold them.
    preview->hand_pixels(image->data_base64, pixels);
    if (presentation && presentation->IsShown()) {
        presentation->canvas->hand_pixels(image->data_base64, pixels);
    }
    finish_command(board_change()
                       .say("Image added: " + image->alt_text +
                            ". Embedded in the lesson so it can move with the file.")
                       .focus_list()
                       .warn());
}

void MainFrame::on_add_classroom_component(const std::string& kind) {
    const auto& kinds = classroom_kinds();
    const auto found = std::find_if(kinds.begin(), kinds.end(), [&](const ClassroomKindEntry& row) {
        return row.tag == kind;
    });
    if (found == kinds.end()) {
        throw KeyError("Unknown classroom component kind: " + kind);
    }
    const ComponentPtr component = found->make();
    board->add(component);
    finish_command(board_change().say("Added " + component->label() + ".").focus_list());
}

void MainFrame::on_copy_component() {
    const ComponentPtr component = selected_component();
    if (!component) {
        announce("No component selected to copy.");
        return;
    }
    component_clipboard = component->to_dict();
    announce("Copied " + component->label() + ".");
}

void MainFrame::on_paste_component() {
    if (!component_clipboard) {
        announce("No copied component to paste.");
        return;
    }
    const ComponentPtr copy = rebuild_component(*component_clipboard, "clipboard");
    if (!copy) {
        announce("The copied component could not be restored.");
        return;
    }
    place_as_copy(*copy);
    board->add(copy);
    finish_command(board_change()
                       .say("Pasted " + copy->label() + ". " + describe_geometry(*copy) + ".")
                       .focus_list()
                       .warn());
}

void MainFrame::duplicate_component(const ComponentPtr& component) {
    const ComponentPtr copy = rebuild_component(component->to_dict(), "duplicate");
    if (!copy) {
        return;
    }
    place_as_copy(*copy);
    board->add(copy);
    // The copy is the last row, which is selected.
    finish_command(board_change()
                       .say("Duplicated " + component->label() + ". " +
                            describe_geometry(*copy) + ".")
                       .focus_list()
                       .warn());
}

void MainFrame::delete_component(const ComponentPtr& component) {
    auto& components = board->components;
    const auto found = std::find(components.begin(), components.end(), component);
    if (found == components.end()) {
        return;
    }
    const std::string label = component->label();
    const auto position = static_cast<std::size_t>(found - components.begin());
    board->remove(component->id);
    std::vector<std::string> neighbour;
    if (!components.empty()) {
        neighbour.push_back(components[std::min(position, components.size() - 1)]->id);
    }
    finish_command(
        board_change().say("Deleted " + label + ".").select(std::move(neighbour)).focus_list());
}

void MainFrame::on_describe_selected(wxEvent&) { on_describe_selected(); }

void MainFrame::on_describe_selected() {
    const ComponentPtr component = selected_component();
    if (!component) {
        announce(NO_COMPONENT_SELECTED);
        return;
    }
    AnalysisSurface surface = analysis_surface();
    announce(describe_component(surface.measurer, *board, *component, surface.size));
}

}  // namespace lumora
