#include "app/settings.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "core/errors.h"
#include "core/pytext.h"
#include "services/layout/overflow_guard.h"
#include "services/storage/app_paths.h"
#include "platform/file_io.h"

namespace lumora {

namespace {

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

// What the store reports while it reads the file, collected instead of shown in the toolkit's
// message box: a hand-edited or damaged file is said once, in the program's own words.
class CollectedComplaints : public wxLog {
public:
    CollectedComplaints() : previous_(wxLog::SetActiveTarget(this)) {}
    ~CollectedComplaints() override { wxLog::SetActiveTarget(previous_); }
    CollectedComplaints(const CollectedComplaints&) = delete;
    CollectedComplaints& operator=(const CollectedComplaints&) = delete;

    bool any = false;

protected:
    void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override {
        any = any || level <= wxLOG_Warning;
    }

private:
    wxLog* previous_;
};

struct KeyWords {
    const char* key;
    const char* said;  // the setting and its default, as the teacher hears them
};

const KeyWords KEYS[] = {
    {"screen_reader_mode", "screen reader mode (on)"},
    {"adapt_board_to_display", "adapting the board to the display (off)"},
    {"presentation_display_index", "the pupil display (chosen by Lumora)"},
    {"overflow_policy", "the overflow policy (prevent)"},
};

// The keys a line of the stored text starts with.
bool names_key(std::string_view line, std::string_view key) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (!line.starts_with(key)) {
        return false;
    }
    line.remove_prefix(key.size());
    return line.empty() || line.front() == ' ' || line.front() == '\t' || line.front() == '=' ||
           line.front() == '\r';
}

// The sentence for a file the store complained about: the settings whose lines it could not
// use, now at their defaults.
std::string damage_sentence(const std::filesystem::path& path, const wxFileConfig& config,
                            const std::vector<bool>& unusable) {
    std::string stored;
    try {
        stored = file_io::read_file(path);
    } catch (const std::exception&) {
    }
    std::vector<std::string> reset;
    for (std::size_t i = 0; i < std::size(KEYS); ++i) {
        bool written = false;
        std::size_t at = 0;
        while (at <= stored.size() && !written) {
            const std::size_t end = std::min(stored.find('\n', at), stored.size());
            written = names_key(std::string_view(stored).substr(at, end - at), KEYS[i].key);
            at = end + 1;
        }
        if (written && (unusable[i] || !config.HasEntry(key(KEYS[i].key)))) {
            reset.push_back(KEYS[i].said);
        }
    }
    const std::string file = file_io::path_text(path.filename());
    if (reset.empty()) {
        return "A line of the settings file " + file +
               " could not be read and was left out; every setting was read.";
    }
    std::string listed;
    for (std::size_t i = 0; i < reset.size(); ++i) {
        listed += (i == 0 ? "" : i + 1 == reset.size() ? " and " : ", ") + reset[i];
    }
    return "The settings file " + file + " could not be read whole, so " + listed +
           (reset.size() == 1 ? " was" : " were") + " reset to the default.";
}

}  // namespace

Settings::Settings() {
    const std::filesystem::path path_on_disk = std::filesystem::absolute(settings_file());
    const std::string path = file_io::path_text(path_on_disk);
    CollectedComplaints complaints;
    config = std::make_unique<wxFileConfig>("Lumora", "Quarrow", wxString::FromUTF8(path),
                                            wxString(), wxCONFIG_USE_LOCAL_FILE);
    // Stored words are taken as written, never expanded.
    config->SetExpandEnvVars(false);
    // The file is written anew on each flush: only its owner may read it.
    config->SetUmask(0077);
    std::vector<bool> unusable(std::size(KEYS), false);
    // Each read on its own: which value the store refused is what the teacher is told.
    const auto read = [&](std::size_t index, const auto& reading) {
        const bool before = complaints.any;
        complaints.any = false;
        reading();
        unusable[index] = complaints.any;
        complaints.any = complaints.any || before;
    };
    read(0, [&] { screen_reader_mode = config->ReadBool(key("screen_reader_mode"), true); });
    read(1, [&] {
        adapt_board_to_display = config->ReadBool(key("adapt_board_to_display"), false);
    });
    read(2, [&] {
        presentation_display_index = config->ReadLong(key("presentation_display_index"), -1);
    });
    read(3, [&] {
        const std::string stored = text::ascii_lower(
            config->Read(key("overflow_policy"), wxString("prevent")).utf8_string());
        overflow_policy = is_policy(stored) ? stored : "prevent";
    });
    if (complaints.any) {
        damage = damage_sentence(path_on_disk, *config, unusable);
    }
}

Settings::~Settings() {
    // The store is only read from (the setters write the file themselves), so its flush on
    // going has nothing to write; it stays quiet all the same.
    wxLogNull quiet;
    config.reset();
}

bool Settings::store(const std::function<void(wxFileConfig&)>& write_key) {
    // The caller reports a failed write; the toolkit's own error popup would say it twice.
    wxLogNull quiet;
    try {
        // Without a data folder this throws: the change then lives in memory only.
        const std::filesystem::path path = std::filesystem::absolute(settings_file_path());
        const file_io::UpdateLock lock(path);
        std::string stored;
        try {
            stored = file_io::read_file(path);
        } catch (const std::system_error& error) {
            // Nothing stored yet, or no regular file to keep (a pipe, a device): the key goes
            // into a new file.
            if (error.code() != std::errc::no_such_file_or_directory &&
                error.code() != file_io::not_a_regular_file()) {
                return false;
            }
        }
        wxMemoryInputStream in(stored.data(), stored.size());
        wxFileConfig merged(in);
        merged.SetExpandEnvVars(false);
        write_key(merged);
        wxMemoryOutputStream out;
        if (!merged.Save(out, wxConvUTF8)) {
            return false;
        }
        const wxStreamBuffer& buffer = *out.GetOutputStreamBuffer();
        file_io::replace_file(path,
                              std::string_view(static_cast<const char*>(buffer.GetBufferStart()),
                                               out.GetSize()),
                              {.mode = 0600});
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool Settings::set_screen_reader_mode(bool enabled) {
    screen_reader_mode = enabled;
    return store([&](wxFileConfig& file) { file.Write(key("screen_reader_mode"), enabled); });
}

bool Settings::set_adapt_board_to_display(bool enabled) {
    adapt_board_to_display = enabled;
    return store([&](wxFileConfig& file) { file.Write(key("adapt_board_to_display"), enabled); });
}

bool Settings::set_presentation_display_index(std::int64_t index) {
    presentation_display_index = std::max<std::int64_t>(LONG_MIN, std::min<std::int64_t>(LONG_MAX, index));
    return store([&](wxFileConfig& file) {
        file.Write(key("presentation_display_index"), static_cast<long>(presentation_display_index));
    });
}

bool Settings::set_overflow_policy(const std::string& policy) {
    const std::string word = text::ascii_lower(policy);
    if (!is_policy(word)) {
        throw ValueError("overflow policy must be prevent, warn, or allow");
    }
    overflow_policy = word;
    return store([&](wxFileConfig& file) {
        file.Write(key("overflow_policy"), wxString::FromUTF8(word));
    });
}

}  // namespace lumora
