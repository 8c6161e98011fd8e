#include "services/storage/component_library.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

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

fs::path sibling(const fs::path& path, const char* suffix) {
    fs::path out = path;
    out += suffix;
    return out;
}

}  // namespace

ComponentLibrary::Loaded ComponentLibrary::load() const {
    Loaded loaded;
    std::error_code ec;
    if (fs::status(path, ec).type() == fs::file_type::not_found) {
        return loaded;
    }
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
            Fields parsed = json::parse_owned(std::move(*bytes), [this] {
                return file_io::read_file_capped(path, MAX_LESSON_FILE_BYTES).value_or("");
            });
            if (parsed.is_array()) {
                loaded.entries = std::move(parsed);
                return loaded;
            }
        }
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    } catch (const json::TextDecodeError&) {
    } catch (const json::JsonSyntaxError&) {
    }
    loaded.damaged = true;
    return loaded;
}

std::vector<std::string> ComponentLibrary::names() const {
    std::vector<std::string> out;
    Loaded loaded = load();
    const json::DismantleOnThrow let_go(loaded.entries);
    for (const Fields& entry : loaded.entries) {
        if (entry.is_object()) {
            out.push_back(name_text(entry, "Unnamed preset"));
        }
    }
    return out;
}

void ComponentLibrary::save(const std::string& name, const BoardComponent& component) const {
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

    if (loaded.damaged) {
        fs::rename(path, sibling(path, ".damaged"));
    }
    file_io::replace_file(path, text, {.mode = 0600});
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
