#pragma once
// A real legacy table editor under Xvfb, never shown modally: tests press its buttons, change
// its spin controls, send keys to its cell box and read what was said, the controls and, after
// `apply`, the component.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include "components/models_table.h"
#include "services/access/announcer.h"
#include "ui/access/accessibility_helpers.h"
#include "ui/dialogs/clipboard_text.h"
#include "ui/dialogs/table_edit_dialog.h"

namespace lumora::testing {

// A clipboard that holds what the test puts on it, and records being opened and closed.
struct FakeClipboard : ClipboardText {
    bool opens = true;
    std::optional<std::string> held;
    bool throws = false;
    int opened = 0;
    int closed = 0;

    bool open() override {
        opened += opens ? 1 : 0;
        return opens;
    }
    std::optional<std::string> text() override {
        if (throws) throw std::runtime_error("the fetch failed");
        return held;
    }
    void close() override { ++closed; }
};

class TableEditFixture : public ::testing::Test {
protected:
    void SetUp() override {
        install_help_provider();
        parent_ = new wxFrame(nullptr, wxID_ANY, "parent");
    }
    void TearDown() override {
        dialog_.reset();
        parent_->Destroy();
    }

    TableComponent& make_table(const TableRows& rows, const Fields& named = Fields::object()) {
        dialog_.reset();
        component_ = std::make_unique<TableComponent>(rows, named);
        return *component_;
    }
    TableComponent& component() { return *component_; }

    TableEditDialog& open() {
        dialog_ = std::make_unique<TableEditDialog>(parent_, *component_, announcer, clipboard);
        return *dialog_;
    }
    TableEditDialog& dialog() { return *dialog_; }

    static void press(wxButton* button) {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }
    // The teacher sets a spin control to a value.
    static void spin_to(wxSpinCtrl* spin, int value) {
        spin->SetValue(value);
        wxSpinEvent event(wxEVT_SPINCTRL, spin->GetId());
        event.SetEventObject(spin);
        event.SetPosition(value);
        spin->ProcessWindowEvent(event);
    }
    // A key on the cell box's hook; true when the hook passed it on.
    bool key(int key_code, bool alt = false, bool shift = false, bool control = false) {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = key_code;
        event.SetAltDown(alt);
        event.SetShiftDown(shift);
        event.SetControlDown(control);
        event.SetEventObject(dialog_->cell_text);
        dialog_->cell_text->ProcessWindowEvent(event);
        return event.GetSkipped();
    }
    // Typing replaces the box's text, as the toolkit's text event reports it.
    void type(const std::string& text) { dialog_->cell_text->SetValue(wxString::FromUTF8(text)); }

    std::string cell_box() const { return dialog_->cell_text->GetValue().utf8_string(); }
    std::string position() const { return dialog_->position_text->GetLabel().utf8_string(); }
    std::pair<int, int> spins() const {
        return {dialog_->row_spin->GetValue(), dialog_->column_spin->GetValue()};
    }
    std::string last_said() const { return said.empty() ? std::string() : said.back(); }

    std::vector<std::string> said;
    Announcer announcer{false, [this](const std::string& s) { said.push_back(s); },
                        Announcer::OutputFactory()};
    FakeClipboard clipboard;

private:
    wxFrame* parent_ = nullptr;
    std::unique_ptr<TableComponent> component_ =
        std::make_unique<TableComponent>(TableRows{{"Name", "Score"}, {"Ann", "17"}, {"Ben", "12"}});
    std::unique_ptr<TableEditDialog> dialog_;
};

}  // namespace lumora::testing
