#include "services/storage/autosave.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string_view>
#include <system_error>

#include "core/errors.h"
#include "core/json_text.h"
#include "platform/file_io.h"
#include "services/storage/integrity.h"
#include "services/storage/persistence.h"

namespace lumora {

namespace fs = std::filesystem;

void assert_recovery_safe(const Lesson& lesson) {
    std::string listed;
    int count = 0;
    for (const IntegrityIssue& issue : validate_lesson(lesson)) {
        if (issue.severity != "error") {
            continue;
        }
        if (count++ > 0) {
            listed += "; ";
        }
        listed += issue.message;
        if (count == 5) {
            break;
        }
    }
    if (count > 0) {
        throw ValueError(
            "Lesson failed integrity checks and will not replace the recovery copy: " + listed);
    }
}

namespace {

constexpr fs::perms PRIVATE = fs::perms::owner_read | fs::perms::owner_write;

// Thrown into the writer of the text to stop it at the first byte that differs.
struct Differs {};

// True when a private regular file at the path holds exactly the bytes the producer gives. The
// file is read beside the production, which stops at the first difference.
bool holds_same_bytes(const fs::path& path,
                      const std::function<void(const file_io::ByteSink&)>& produce) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || !fs::is_regular_file(status) || status.permissions() != PRIVATE) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::string held;
    try {
        produce([&](std::string_view piece) {
            held.resize(piece.size());
            if (!in.read(held.data(), static_cast<std::streamsize>(piece.size())) ||
                std::string_view(held) != piece) {
                throw Differs{};
            }
        });
    } catch (const Differs&) {
        return false;
    }
    return in.peek() == std::ifstream::traits_type::eof();
}

}  // namespace

void save_recovery(const Lesson& lesson, const std::string& path,
                   const std::optional<std::string>& source_path) {
    assert_recovery_safe(lesson);
    Fields document = Fields::object();
    document["format"] = "lumora-recovery";
    document["version"] = 1;
    document["source_path"] = source_path ? Fields(*source_path) : Fields(nullptr);
    document["lesson"] = lesson.to_dict();

    const fs::path target = file_io::path_from_text(path);
    if (target.has_parent_path()) {
        file_io::create_private_folders(target.parent_path());
    }
    // Streamed: the text of a lesson with images is tens of megabytes. The teacher's notes are
    // in it, so it is theirs alone.
    const auto produce = [&](const file_io::ByteSink& write) {
        json::dump_ascii_to(document, write);
    };
    // A lesson left dirty and unchanged is saved every half minute: the copy already there is
    // kept rather than written and synced again.
    if (holds_same_bytes(target, produce)) {
        return;
    }
    file_io::replace_file(target, produce, {.mode = 0600});
}

namespace {

std::pair<LessonPtr, std::optional<std::string>> read_recovery(const fs::path& file) {
    std::optional<ByteBuffer> bytes =
        file_io::read_file_capped_bytes(file, MAX_LESSON_FILE_BYTES, json::PARSE_SPARE);
    if (!bytes) {
        file_io::fail(EFBIG, "read " + file.string());
    }
    Fields document = json::parse_owned(std::move(*bytes), [file] {
        return file_io::read_file_capped(file, MAX_LESSON_FILE_BYTES).value_or("");
    });
    const json::DismantleOnThrow let_go(document);
    const Fields* format = find_field(document, "format");
    if (!format || !format->is_string() || format->get_ref<const std::string&>() != "lumora-recovery") {
        throw ValueError("Not an Lumora recovery file");
    }
    const auto stored = document.find("lesson");  // taken over: its image text is not copied
    LessonPtr lesson = stored != document.end() ? Lesson::from_dict(std::move(*stored))
                                                : Lesson::from_dict(Fields::object());
    assert_recovery_safe(*lesson);
    std::optional<std::string> source;
    if (const Fields* s = find_field(document, "source_path");
        s && s->is_string() && !s->get_ref<const std::string&>().empty()) {
        source = s->get<std::string>();
    }
    return {lesson, source};
}

}  // namespace

std::pair<LessonPtr, std::optional<std::string>> load_recovery(const std::string& path) {
    const auto file = file_io::path_from_text(path);
    try {
        return read_recovery(file);
    } catch (const std::bad_alloc&) {
        // Read, parsed or built: a copy too large for the memory left could not be read.
        file_io::fail(ENOMEM, "read " + file.string());
    }
}

void delete_recovery(const std::string& path) {
    const fs::path target = file_io::path_from_text(path);
    std::error_code ec;
    // A folder in its place is an error to report, never something to remove.
    if (fs::is_directory(fs::symlink_status(target, ec))) {
        throw fs::filesystem_error("cannot remove the recovery copy", target,
                                   std::make_error_code(std::errc::is_a_directory));
    }
    if (!fs::remove(target, ec) && ec && ec != std::errc::no_such_file_or_directory) {
        throw fs::filesystem_error("cannot remove the recovery copy", target, ec);
    }
}

bool recovery_exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(file_io::path_from_text(path), ec);
}

}  // namespace lumora
