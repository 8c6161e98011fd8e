#include "services/storage/autosave.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <new>
#include <string_view>
#include <system_error>

#include "core/errors.h"
#include "core/json_text.h"
#include "platform/file_io.h"
#include "services/storage/app_logging.h"
#include "services/storage/integrity.h"
#include "services/storage/lesson_form.h"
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

// The recovery document with the lesson's form in it, its image text held beside.
class RecoveryCopy::Form : public HeldImageForm {
public:
    Form(const Lesson& lesson, const std::optional<std::string>& source_path) {
        fields_ = Fields::object();
        fields_["format"] = "lumora-recovery";
        fields_["version"] = 1;
        fields_["source_path"] = source_path ? Fields(*source_path) : Fields(nullptr);
        fields_["lesson"] = lesson.to_dict(component_form);
        // Placed once the form is whole: nested values keep their addresses from here on.
        const Fields& boards = fields_.at("lesson").at("boards");
        for (std::size_t b = 0; b < lesson.boards.size(); ++b) {
            hold_image_text(*lesson.boards[b], boards.at(b));
        }
    }
};

RecoveryCopy::RecoveryCopy(const Lesson& lesson, const std::optional<std::string>& source_path) {
    assert_recovery_safe(lesson);
    form_ = std::make_shared<const Form>(lesson, source_path);
}

bool RecoveryCopy::write(const std::string& path, const Hooks& hooks) const {
    const fs::path target = file_io::path_from_text(path);
    if (target.has_parent_path()) {
        file_io::create_private_folders(target.parent_path());
    }
    // Streamed, the image text from where it lies: the text of a lesson with images is tens
    // or hundreds of megabytes. The teacher's notes are in it, so it is theirs alone.
    const auto produce = [&](const file_io::ByteSink& write) {
        form_->dump_ascii_to([&](std::string_view piece) {
            if (hooks.piece) {
                hooks.piece();
            }
            write(piece);
        });
    };
    // A lesson left dirty and unchanged is saved every half minute: the copy already there is
    // kept rather than written and synced again.
    if (holds_same_bytes(target, produce)) {
        return false;
    }
    file_io::replace_file(target, produce, {.mode = 0600, .before_replace = hooks.before_naming});
    return true;
}

bool save_recovery(const Lesson& lesson, const std::string& path,
                   const std::optional<std::string>& source_path) {
    return RecoveryCopy(lesson, source_path).write(path);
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

namespace {

const Logger& log() { return get_logger("autosave"); }

fs::path folder_of(const fs::path& first) {
    return first.parent_path().empty() ? fs::path(".") : first.parent_path();
}

fs::path lock_path(const fs::path& slot_file) {
    fs::path lock = slot_file;
    lock.replace_extension(".lock");
    return lock;
}

// The slot a file name beside first stands for: first's own name is 1, "<stem>-<n><extension>"
// is n from 2 on, written without leading zeros; anything else none.
std::optional<int> slot_of(const std::string& name, const fs::path& first) {
    const std::string plain = file_io::path_text(first.filename());
    if (name == plain) {
        return 1;
    }
    const std::string stem = file_io::path_text(first.stem()) + "-";
    const std::string extension = file_io::path_text(first.extension());
    if (name.size() <= stem.size() + extension.size() || !name.starts_with(stem) ||
        !name.ends_with(extension)) {
        return std::nullopt;
    }
    const std::string digits =
        name.substr(stem.size(), name.size() - stem.size() - extension.size());
    if (digits.size() > 9 || digits[0] == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const int slot = std::stoi(digits);
    return slot >= 2 ? std::optional<int>(slot) : std::nullopt;
}

bool is_regular_file_here(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(path, ec));
}

}  // namespace

fs::path recovery_slot_path(const fs::path& first, int slot) {
    if (slot <= 1) {
        return first;
    }
    fs::path name = first.stem();
    name += "-";
    name += std::to_string(slot);
    name += first.extension();
    return first.parent_path() / name;
}

RecoverySlot claim_recovery_slot(const fs::path& first, bool only_unused) {
    for (int slot = 1; slot < std::numeric_limits<int>::max(); ++slot) {
        const fs::path file = recovery_slot_path(first, slot);
        const fs::path lock = lock_path(file);
        std::error_code ec;
        const bool existed = fs::exists(fs::symlink_status(lock, ec));
        try {
            if (std::optional<file_io::FileLock> held = file_io::FileLock::try_lock(lock)) {
                // Looked at under the lock: a file there is an ended copy's work.
                if (only_unused && fs::exists(fs::symlink_status(file, ec))) {
                    continue;
                }
                return RecoverySlot{slot, file, std::move(*held)};
            }
        } catch (const std::system_error& error) {
            if (!existed) {
                // Nothing can be made here, so no later slot could be either.
                throw;
            }
            // A lock file of another user, or something planted in its place: the slot is not
            // this copy's to use, and its recovery file stays as it is.
            log().warning("Recovery slot " + std::to_string(slot) + " is left alone: " +
                          error.what());
        }
    }
    file_io::fail(EMFILE, "lock " + file_io::path_text(first));
}

bool recovery_slot_held(const RecoverySlot& slot) { return slot.lock.is_at(lock_path(slot.file)); }

std::vector<RecoverySlot> claim_ended_recovery_copies(const fs::path& first, int except,
                                                      std::vector<fs::path>* running) {
    std::vector<std::pair<int, fs::path>> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder_of(first), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::optional<int> slot = slot_of(file_io::path_text(it->path().filename()), first);
        if (slot && *slot != except && is_regular_file_here(it->path())) {
            found.emplace_back(*slot, recovery_slot_path(first, *slot));
        }
    }
    std::sort(found.begin(), found.end());
    std::vector<RecoverySlot> ended;
    for (auto& [slot, file] : found) {
        std::optional<file_io::FileLock> held;
        try {
            held = file_io::FileLock::try_lock(lock_path(file));
        } catch (const std::system_error& error) {
            log().warning("The recovery copy " + file_io::path_text(file) +
                          " is left alone: " + error.what());
        }
        if (!held) {
            if (running) {
                running->push_back(file);
            }
            continue;
        }
        // Looked at again under the lock: another start may have offered and removed it.
        if (is_regular_file_here(file)) {
            ended.push_back(RecoverySlot{slot, file, std::move(*held)});
        }
    }
    return ended;
}

}  // namespace lumora
