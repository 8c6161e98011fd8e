#include "services/storage/component_library.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <system_error>

#include "core/convert.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "core/pytext.h"
#include "platform/file_io.h"
#include "services/storage/persistence.h"

namespace lumora {

namespace {

namespace fs = std::filesystem;

std::string case_folded(const std::string& text) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
    u.foldCase(U_FOLD_CASE_DEFAULT);
    std::string out;
    u.toUTF8String(out);
    return out;
}

// A name that is not text reads as its text form (5, 2.5, True, None).
std::string name_text(const Fields& entry, const char* missing) {
    const Fields* name = find_field(entry, "name");
    return name ? to_text(*name) : std::string(missing);
}

// ---- Reading what is left of a damaged file ----------------------------------------------

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The top-level elements of a text that starts as a JSON array, as far as the text goes: each
// ends at a comma or the closing bracket outside texts and nested values, or where the text
// ends. None when the text does not start as an array.
std::optional<std::vector<std::string_view>> array_elements(std::string_view text) {
    std::size_t at = 0;
    if (text.starts_with("\xEF\xBB\xBF")) at = 3;
    while (at < text.size() && blank(text[at])) ++at;
    if (at == text.size() || text[at] != '[') {
        return std::nullopt;
    }
    std::vector<std::string_view> elements;
    std::size_t start = ++at;
    int depth = 0;
    bool in_text = false;
    const auto close = [&](std::size_t end) {
        if (const std::string_view element = trimmed(text.substr(start, end - start));
            !element.empty()) {
            elements.push_back(element);
        }
        start = end + 1;
    };
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (in_text) {
            if (c == '\\') ++at;
            else if (c == '"') in_text = false;
        } else if (c == '"') {
            in_text = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        } else if (c == ']' && depth == 0) {
            close(at);
            return elements;
        } else if (c == ',' && depth == 0) {
            close(at);
        }
    }
    close(text.size());
    return elements;
}

// Bytes that break UTF-8 become U+FFFD, so that a name can still be said.
std::string readable_text(std::string_view bytes) {
    std::string out;
    for (std::size_t bad; (bad = text::utf8_error_offset(bytes)) != std::string_view::npos;) {
        out.append(bytes.substr(0, bad));
        out += "\xEF\xBF\xBD";
        bytes.remove_prefix(bad + 1);
    }
    out.append(bytes);
    return out;
}

// The "name" written in an element that could not be read, as far as it can be made out.
std::optional<std::string> name_in(std::string_view element) {
    const std::size_t key = element.find("\"name\"");
    if (key == std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t at = key + 6;
    while (at < element.size() && blank(element[at])) ++at;
    if (at == element.size() || element[at] != ':') return std::nullopt;
    ++at;
    while (at < element.size() && blank(element[at])) ++at;
    if (at == element.size() || element[at] != '"') return std::nullopt;
    std::string raw;
    for (++at; at < element.size() && element[at] != '"'; ++at) {
        if (element[at] == '\\' && at + 1 < element.size()) {
            ++at;
            const char e = element[at];
            raw += e == 'n' || e == 't' || e == 'r' ? ' ' : e == 'u' ? '?' : e;
            if (e == 'u') at = std::min(at + 4, element.size() - 1);
        } else {
            raw += element[at];
        }
    }
    const std::string name = text::strip(readable_text(raw));
    return name.empty() ? std::nullopt : std::optional<std::string>(name);
}

// The elements of the damaged text that can still be read, in file order; what could not be
// read is named in `damage`.
Fields salvaged(std::string_view bytes, LibraryDamage& damage) {
    Fields entries = Fields::array();
    const std::optional<std::vector<std::string_view>> elements = array_elements(bytes);
    if (!elements) {
        damage.whole = true;
        return entries;
    }
    std::size_t place = 0;
    for (const std::string_view element : *elements) {
        ++place;
        try {
            entries.push_back(json::parse(element));
        } catch (const ValueError&) {
            damage.unreadable.push_back(
                name_in(element).value_or("preset " + std::to_string(place)));
        }
    }
    return entries;
}

// A name beside the library that no earlier set-aside copy has taken.
fs::path unused_damaged_name(const fs::path& path) {
    for (int n = 1;; ++n) {
        fs::path name = path;
        name += n == 1 ? std::string(".damaged") : ".damaged-" + std::to_string(n);
        std::error_code ec;
        if (fs::symlink_status(name, ec).type() == fs::file_type::not_found) {
            return name;
        }
        if (n == 100000) {
            file_io::fail(EEXIST, "keep " + file_io::path_text(path));
        }
    }
}

// Keeps the damaged file's bytes under a name of their own, never over an earlier copy. What is
// no regular file (a pipe, a link to a device) is moved aside itself: it has no bytes to copy.
fs::path keep_damaged_copy(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(path, ec))) {
        const fs::path name = unused_damaged_name(path);
        fs::rename(path, name);
        return name;
    }
    for (int attempt = 0; attempt < 8; ++attempt) {
        const fs::path name = unused_damaged_name(path);
        if (file_io::hard_link(path, name)) {
            return name;
        }
        std::error_code ec;
        if (fs::exists(fs::symlink_status(name, ec))) {
            continue;  // taken meanwhile
        }
        file_io::copy_file_synced(path, name);
        return name;
    }
    file_io::fail(EEXIST, "keep " + file_io::path_text(path));
}

std::string listed(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        out += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    }
    return out;
}

void refuse_folder(const fs::path& path) {
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(path, ec))) {
        throw ValueError("A folder stands where the preset library goes: " +
                         file_io::path_text(path) + ". Move it away to keep presets.");
    }
}

}  // namespace

std::string LibraryDamage::sentence() const {
    std::string out;
    if (whole) {
        out = "The preset library is damaged: no preset in it could be read.";
    } else if (unreadable.empty()) {
        out = "The preset library was damaged, but every preset in it could be read.";
    } else {
        out = "The preset library is damaged: " +
              std::string(unreadable.size() == 1 ? "the preset " : "the presets ") +
              listed(unreadable) + " could not be read.";
    }
    if (!kept_as.empty()) {
        out += " The damaged file is kept as " + file_io::path_text(kept_as.filename()) + ".";
    }
    return out;
}

ComponentLibrary::Loaded ComponentLibrary::load() const {
    Loaded loaded;
    std::error_code ec;
    const fs::file_type type = fs::symlink_status(path, ec).type();
    if (type == fs::file_type::not_found) {
        return loaded;
    }
    refuse_folder(path);
    LibraryDamage damage;
    try {
        // A pipe, a device or a file beyond the cap reads as a failed read; so does one the
        // memory left cannot hold.
        std::optional<ByteBuffer> bytes =
            file_io::read_file_capped_bytes(path, MAX_LESSON_FILE_BYTES, json::PARSE_SPARE);
        // Empty: the file a lock was taken on before the first preset was written.
        if (bytes && bytes->size() == 0) {
            return loaded;
        }
        if (bytes) {
            const auto original = [this] {
                return file_io::read_file_capped(path, MAX_LESSON_FILE_BYTES).value_or("");
            };
            // The text is read again only when it is damaged, to take what is left of it.
            bool readable = false;
            try {
                Fields parsed = json::parse_owned(std::move(*bytes), original);
                if (parsed.is_array()) {
                    loaded.entries = std::move(parsed);
                    return loaded;
                }
                damage.whole = true;
                readable = true;
            } catch (const json::TextDecodeError&) {
            } catch (const json::JsonSyntaxError&) {
            }
            if (!readable) {
                loaded.entries = salvaged(original(), damage);
            }
        } else {
            damage.whole = true;
        }
    } catch (const std::system_error&) {
        damage.whole = true;
    } catch (const std::bad_alloc&) {
        damage.whole = true;
    }
    loaded.damage = std::move(damage);
    return loaded;
}

PresetListing ComponentLibrary::list() const {
    PresetListing out;
    Loaded loaded = load();
    const json::DismantleOnThrow let_go(loaded.entries);
    for (const Fields& entry : loaded.entries) {
        if (entry.is_object()) {
            out.names.push_back(name_text(entry, "Unnamed preset"));
        }
    }
    out.damage = std::move(loaded.damage);
    return out;
}

std::vector<std::string> ComponentLibrary::names() const { return list().names; }

std::optional<LibraryDamage> ComponentLibrary::save(const std::string& name,
                                                    const BoardComponent& component) const {
    refuse_folder(path);
    if (!path.parent_path().empty()) {
        file_io::create_private_folders(path.parent_path());
    }
    // Another running copy saving a preset now waits, then reads the list with this one in it.
    const file_io::UpdateLock lock(path);
    Loaded loaded = load();
    const json::DismantleOnThrow let_go(loaded.entries);
    std::string stored = text::strip(name);
    if (stored.empty()) {
        stored = component.label();
    }
    Fields entry = Fields::object();
    entry["name"] = stored;
    entry["component"] = component.to_dict();

    const std::string folded = case_folded(stored);
    bool replaced = false;
    for (Fields& existing : loaded.entries) {
        if (existing.is_object() && case_folded(name_text(existing, "")) == folded) {
            existing = std::move(entry);
            replaced = true;
            break;
        }
    }
    if (!replaced) {
        loaded.entries.push_back(std::move(entry));
    }
    const std::string text = json::dump_utf8(loaded.entries);

    if (loaded.damage) {
        loaded.damage->kept_as = keep_damaged_copy(path);
    }
    file_io::replace_file(path, text, {.mode = 0600});
    return std::move(loaded.damage);
}

ComponentPtr ComponentLibrary::instantiate(std::int64_t index) const {
    Loaded loaded = load();
    const json::DismantleOnThrow let_go(loaded.entries);
    std::vector<const Fields*> entries;
    for (const Fields& entry : loaded.entries) {
        if (entry.is_object()) entries.push_back(&entry);
    }
    if (index < 0 || index >= static_cast<std::int64_t>(entries.size())) {
        throw IndexError("Preset does not exist");
    }
    const Fields* stored = find_field(*entries[static_cast<std::size_t>(index)], "component");
    Fields board = Fields::object();
    board["name"] = "preset";
    board["components"] = Fields::array({stored ? *stored : Fields::object()});
    const BoardPtr built = Board::from_dict(board);
    if (built->components.empty()) {
        throw ValueError("Preset component could not be restored");
    }
    ComponentPtr component = built->components.front();
    component->id = make_id();
    return component;
}

}  // namespace lumora
