#include "app/settings.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>

#include <wx/fileconf.h>
#include <wx/log.h>

#include "core/errors.h"
#include "core/pytext.h"
#include "services/storage/app_paths.h"
#include "platform/file_io.h"

namespace lumora {

namespace {

const char* const POLICIES[] = {"prevent", "warn", "allow"};

bool is_policy(const std::string& word) {
    return std::find(std::begin(POLICIES), std::end(POLICIES), word) != std::end(POLICIES);
}

wxString key(const char* name) { return wxString::FromUTF8(name); }

// The settings file; without a data folder, where it will be once the folder can be made: the
// store then starts from the defaults and every flush fails (and is reported) until then.
std::filesystem::path settings_file() {
    try {
        return settings_file_path();
    } catch (const std::system_error&) {
        return data_dir_location() / SETTINGS_FILE_NAME;
    }
}

}  // namespace

Settings::Settings() {
    const std::string path = file_io::path_text(std::filesystem::absolute(settings_file()));
    config = std::make_unique<wxFileConfig>("Lumora", "Quarrow", wxString::FromUTF8(path),
                                            wxString(), wxCONFIG_USE_LOCAL_FILE);
    // Stored words are taken as written, never expanded.
    config->SetExpandEnvVars(false);
    // The file is written anew on each flush: only its owner may read it.
    config->SetUmask(0077);
    screen_reader_mode = config->ReadBool(key("screen_reader_mode"), true);
    adapt_board_to_display = config->ReadBool(key("adapt_board_to_display"), false);
    presentation_display_index = config->ReadLong(key("presentation_display_index"), -1);
    const std::string stored = text::ascii_lower(
        config->Read(key("overflow_policy"), wxString("prevent")).utf8_string());
    overflow_policy = is_policy(stored) ? stored : "prevent";
}

Settings::~Settings() {
    // The store flushes once more when it goes; a failure there has been reported already.
    wxLogNull quiet;
    config.reset();
}

bool Settings::flush() {
    // The caller reports a failed flush; the toolkit's own error popup would say it twice.
    wxLogNull quiet;
    return config->Flush();
}

bool Settings::set_screen_reader_mode(bool enabled) {
    screen_reader_mode = enabled;
    config->Write(key("screen_reader_mode"), enabled);
    return flush();
}

bool Settings::set_adapt_board_to_display(bool enabled) {
    adapt_board_to_display = enabled;
    config->Write(key("adapt_board_to_display"), enabled);
    return flush();
}

bool Settings::set_presentation_display_index(std::int64_t index) {
    presentation_display_index = std::max<std::int64_t>(LONG_MIN, std::min<std::int64_t>(LONG_MAX, index));
    config->Write(key("presentation_display_index"), static_cast<long>(presentation_display_index));
    return flush();
}

bool Settings::set_overflow_policy(const std::string& policy) {
    const std::string word = text::ascii_lower(policy);
    if (!is_policy(word)) {
        throw ValueError("overflow policy must be prevent, warn, or allow");
    }
    overflow_policy = word;
    config->Write(key("overflow_policy"), wxString::FromUTF8(word));
    return flush();
}

}  // namespace lumora
