#include "platform/file_io.h"

#include <optional>
#include <random>
#include <system_error>
#include <utility>

#include "platform/file_io_detail.h"

namespace lumora::file_io {

namespace fs = std::filesystem;

using detail::remove_if_abandoned;
using detail::sync_file;

namespace {

class FileCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "lumora.file"; }
    std::string message(int) const override { return "Not a regular file"; }
};

constexpr std::size_t TAG_LENGTH = 12;
// What a sibling's name adds to its stem: "." and the tag, then ".tmp".
constexpr std::size_t SIBLING_ROOM = TAG_LENGTH + 5;
constexpr char TAG_LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";

std::function<fs::path(const fs::path&)>& sibling_names() {
    static std::function<fs::path(const fs::path&)> names;
    return names;
}

fs::path folder_of(const fs::path& target) {
    return target.parent_path().empty() ? fs::path(".") : target.parent_path();
}

// The target's name, cut where a sibling's name would pass the folder's limit. Siblings of
// two long names that start alike share a stem; only abandoned ones are ever removed, so a
// cleaner of one target taking the other's leftovers loses nothing.
std::string sibling_stem(const fs::path& target) {
    const std::string name = path_text(target.filename());
    const std::size_t limit = name_limit(folder_of(target));
    if (name.size() + SIBLING_ROOM <= limit) {
        return name;
    }
    return std::string(name_start(name, limit > SIBLING_ROOM ? limit - SIBLING_ROOM : 1));
}

// Whether the name is one replace_file gives a sibling of the target: "<stem>.<tag>.tmp".
bool is_sibling_name(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + TAG_LENGTH + 4 || !name.starts_with(prefix) ||
        !name.ends_with(".tmp")) {
        return false;
    }
    const std::string_view tag = std::string_view(name).substr(prefix.size(), TAG_LENGTH);
    return tag.find_first_not_of(TAG_LETTERS) == std::string_view::npos;
}

}  // namespace

namespace detail {

fs::path unique_sibling(const fs::path& target) {
    if (sibling_names()) {
        return sibling_names()(target);
    }
    return fresh_sibling_name(target);
}

}  // namespace detail

void set_sibling_names_for_testing(std::function<fs::path(const fs::path& target)> names) {
    sibling_names() = std::move(names);
}

std::string_view name_start(std::string_view name, std::size_t bytes) noexcept {
    if (name.size() <= bytes) {
        return name;
    }
    // Back over continuation bytes, so that no character is cut in two.
    std::size_t cut = bytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return name.substr(0, cut);
}

fs::path fresh_sibling_name(const fs::path& target) {
    std::random_device random;
    std::string tag(TAG_LENGTH, 'x');
    for (char& c : tag) {
        c = TAG_LETTERS[random() % (sizeof TAG_LETTERS - 1)];
    }
    return target.parent_path() / path_from_text(sibling_stem(target) + "." + tag + ".tmp");
}

void remove_stale_siblings(const fs::path& target) noexcept {
    try {
        const std::string prefix = sibling_stem(target) + ".";
        std::error_code ec;
        const fs::path folder = folder_of(target);
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (is_sibling_name(path_text(it->path().filename()), prefix)) {
                remove_if_abandoned(it->path());
            }
        }
    } catch (...) {
        // Best effort: a sibling left now goes with a later save or opening.
    }
}

void fail(int code, const std::string& what) {
    throw std::system_error(code, std::generic_category(), what);
}

std::error_code not_a_regular_file() {
    static const FileCategory category;
    return {1, category};
}

void replace_file(const fs::path& path, std::string_view bytes, const ReplaceOptions& options) {
    replace_file(path, [bytes](const ByteSink& write) { write(bytes); }, options);
}

std::filesystem::path path_from_text(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string path_text(const std::filesystem::path& path) {
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

std::string describe(const std::system_error& error) { return error.code().message(); }

std::string read_file(const std::filesystem::path& path) {
    return std::string(read_file_bytes(path).view());
}

void write_file_synced(const std::filesystem::path& path, std::string_view bytes) {
    write_file_synced(path, [bytes](const ByteSink& write) { write(bytes); });
}

void copy_file_synced(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    // Created exclusively: a name that is taken, or a link planted there, is never written
    // through.
    fs::copy_file(from, to, fs::copy_options::none);
    fs::last_write_time(to, fs::last_write_time(from));
    sync_file(to);
}

std::optional<std::string> read_file_capped(const fs::path& path, std::size_t limit) {
    std::optional<ByteBuffer> bytes = read_file_capped_bytes(path, limit);
    if (!bytes) {
        return std::nullopt;
    }
    return std::string(bytes->view());
}

}  // namespace lumora::file_io
