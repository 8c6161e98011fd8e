#pragma once
// The four preferences that outlive a run, kept in "settings.ini" in the data folder. Values are
// read once at construction; each setter stores the field and writes its one key into the file
// as it is on the disk now, under file_io::UpdateLock, so that what another running copy of the
// program wrote meanwhile is kept; it returns whether the file reached the disk.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class wxFileConfig;

namespace lumora {

class Settings {
public:
    // Creates the data folder when missing; writes nothing. Without a data folder the values
    // live in memory, and a flush fails until the folder can be made.
    Settings();
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    std::unique_ptr<wxFileConfig> config;
    bool screen_reader_mode = true;
    bool adapt_board_to_display = false;
    std::int64_t presentation_display_index = -1;  // -1: the program chooses
    std::string overflow_policy = "prevent";       // "prevent", "warn" or "allow"
    // When the file could not be read whole: one sentence saying which settings went back to
    // their defaults. Empty otherwise. The store's own complaints are kept from the toolkit's
    // message box; the main window says this instead.
    std::string damage;

    bool set_screen_reader_mode(bool enabled);
    bool set_adapt_board_to_display(bool enabled);
    bool set_presentation_display_index(std::int64_t index);
    // Lower-cased, not trimmed; another word is a ValueError and changes nothing.
    bool set_overflow_policy(const std::string& policy);

private:
    // Writes the one key by write_key into the stored file, read anew.
    bool store(const std::function<void(wxFileConfig&)>& write_key);
};

}  // namespace lumora
