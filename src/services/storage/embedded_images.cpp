#include "services/storage/embedded_images.h"

#include <openssl/evp.h>
#include <wx/base64.h>

#include <array>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "components/visit.h"
#include "core/errors.h"
#include "core/pytext.h"
#include "platform/file_io.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lumora {

namespace {

namespace fs = std::filesystem;

const char* const DAMAGED = "Embedded image data is damaged.";

// The part of a name from its last dot, when that dot is neither its first nor its last
// character; otherwise none.
std::string_view extension_of(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
        return {};
    }
    return name.substr(dot);
}

std::string cache_extension(std::string_view source_name) {
    // Every extension in the table is ASCII, so no other lower-casing can make a name match.
    const std::string ext = text::ascii_lower(extension_of(source_name));
    for (const char* known : {".png", ".jpg", ".jpeg", ".gif", ".bmp", ".tif", ".tiff", ".ico"}) {
        if (ext == known) {
            return ext;
        }
    }
    return ".img";
}

std::string encode_base64(const std::string& bytes) {
    std::string out(wxBase64EncodedSize(bytes.size()), '\0');
    const std::size_t n = wxBase64Encode(out.data(), out.size(), bytes.data(), bytes.size());
    out.resize(n);
    return out;
}

// The value of each byte in the standard alphabet; 0xFF for a byte outside it.
constexpr std::array<unsigned char, 256> BASE64_VALUES = [] {
    std::array<unsigned char, 256> values{};
    values.fill(0xFF);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (unsigned char v = 0; v < 64; ++v) {
        values[static_cast<unsigned char>(alphabet[v])] = v;
    }
    return values;
}();

// Strict RFC 4648 decoding: whole groups of four, the standard alphabet only, and padding only
// as the last one or two characters of the last group. Unused bits of the last character are
// not checked, as common decoders do not check them either. Embedded pictures are megabytes of
// text decoded on a first paint, so whole groups go through a table into a string sized once.
std::string decode_base64_strict(std::string_view text) {
    if (text.size() % 4 != 0) {
        throw ValueError("base64 text length is not a multiple of 4");
    }
    if (text.empty()) {
        return {};
    }
    const std::size_t pad = text[text.size() - 1] == '=' ? (text[text.size() - 2] == '=' ? 2 : 1) : 0;
    std::string out(text.size() / 4 * 3 - pad, '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    char* to = out.data();
    const auto refuse = [&](std::size_t from, std::size_t count) {
        for (std::size_t k = from; k < from + count; ++k) {
            if (BASE64_VALUES[in[k]] == 0xFF) {
                throw ValueError("invalid base64 character at offset " + std::to_string(k));
            }
        }
    };
    const std::size_t whole = pad == 0 ? text.size() : text.size() - 4;
    for (std::size_t i = 0; i < whole; i += 4) {
        const unsigned a = BASE64_VALUES[in[i]], b = BASE64_VALUES[in[i + 1]],
                       c = BASE64_VALUES[in[i + 2]], d = BASE64_VALUES[in[i + 3]];
        if ((a | b | c | d) & 0x80) {
            refuse(i, 4);
        }
        const std::uint32_t group = a << 18 | b << 12 | c << 6 | d;
        *to++ = static_cast<char>(group >> 16);
        *to++ = static_cast<char>(group >> 8 & 0xFF);
        *to++ = static_cast<char>(group & 0xFF);
    }
    if (pad != 0) {
        const std::size_t i = whole;
        const std::size_t used = 4 - pad;
        refuse(i, used);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            group = group << 6 | (k < used ? BASE64_VALUES[in[i + k]] : 0u);
        }
        *to++ = static_cast<char>(group >> 16);
        if (pad < 2) {
            *to++ = static_cast<char>(group >> 8 & 0xFF);
        }
    }
    return out;
}

std::array<unsigned char, 32> sha256(std::string_view bytes) {
    std::array<unsigned char, 32> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) !=
            1 ||
        length != digest.size()) {
        throw std::runtime_error("SHA-256 digest failed");
    }
    return digest;
}

std::string hex(const std::array<unsigned char, 32>& digest) {
    static const char HEX[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        out.push_back(HEX[b >> 4]);
        out.push_back(HEX[b & 0xF]);
    }
    return out;
}

fs::path cache_folder() { return fs::temp_directory_path() / "lumora_images"; }

// A part of a temporary name that no other writer picks: a number drawn once for the process
// and a count. Pictures are cached from several threads at once, so it takes nothing from the
// shared id source.
std::string temp_suffix() {
    static const unsigned process = std::random_device{}();
    static std::atomic<unsigned long long> count{0};
    return std::to_string(process) + "-" + std::to_string(count.fetch_add(1));
}

#ifndef _WIN32

using file_io::Fd;
using file_io::fail;

// The temporary folder is shared between users: the cache folder must be ours alone, and it is
// opened without following a link so no one can point it elsewhere.
int open_private_folder(const fs::path& folder) {
    fs::create_directories(folder.parent_path());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        fail(errno, "mkdir " + folder.string());
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        fail(errno, "open " + folder.string());
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int code = errno;
        ::close(fd);
        fail(code, "stat " + folder.string());
    }
    if (info.st_uid != ::geteuid()) {
        ::close(fd);
        fail(EACCES, "image cache folder " + folder.string() + " belongs to another user");
    }
    if ((info.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0) {
        const int code = errno;
        ::close(fd);
        fail(code, "chmod " + folder.string());
    }
    return fd;
}

// True when a regular file at the name already holds exactly these bytes: compared piece by
// piece as they are read, which costs a fraction of digesting them again.
bool already_holds(int folder, const std::string& name, std::string_view bytes) {
    Fd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        return false;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::size_t>(info.st_size) != bytes.size()) {
        return false;
    }
    std::size_t compared = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        const auto got = static_cast<std::size_t>(n);
        if (got > bytes.size() - compared ||
            std::memcmp(buffer, bytes.data() + compared, got) != 0) {
            return false;
        }
        compared += got;
    }
    return compared == bytes.size();
}

// Writes to a fresh temporary name and renames it into place, so a reader never sees half a
// file and nothing planted under the temporary name is written through.
void write_into(int folder, const fs::path& folder_path, const std::string& name,
                std::string_view bytes) {
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = "." + name + "." + temp_suffix() + ".tmp";
        fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0600);
        if (fd < 0 && (errno != EEXIST || attempt >= 8)) {
            fail(errno, "create " + (folder_path / temp).string());
        }
    }
    auto fail_removing = [&](const char* step) {
        const int code = errno;
        ::close(fd);
        ::unlinkat(folder, temp.c_str(), 0);
        fail(code, std::string(step) + " " + (folder_path / name).string());
    };
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail_removing("write");
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlinkat(folder, temp.c_str(), 0);
        fail(code, "write " + (folder_path / name).string());
    }
    if (::renameat(folder, temp.c_str(), folder, name.c_str()) != 0) {
        const int code = errno;
        ::unlinkat(folder, temp.c_str(), 0);
        fail(code, "rename " + (folder_path / name).string());
    }
}

std::string cache_file(std::string_view bytes, const std::string& name) {
    const fs::path folder_path = cache_folder();
    Fd folder(open_private_folder(folder_path));
    if (!already_holds(folder.get(), name, bytes)) {
        write_into(folder.get(), folder_path, name, bytes);
    }
    return file_io::path_text(folder_path / name);
}

#else

// The per-user temporary folder on Windows is private to the user already.
std::string cache_file(std::string_view bytes, const std::string& name) {
    const fs::path folder = cache_folder();
    fs::create_directories(folder);
    const fs::path target = folder / name;
    std::error_code ec;
    bool good = fs::is_regular_file(target, ec) && fs::file_size(target, ec) == bytes.size();
    if (good) {
        try {
            good = file_io::read_file(target) == bytes;
        } catch (const std::system_error&) {
            good = false;
        }
    }
    if (!good) {
        const fs::path temp = folder / (name + "." + temp_suffix() + ".tmp");
        try {
            file_io::write_file_synced(temp, bytes);
            fs::rename(temp, target);
        } catch (...) {
            fs::remove(temp, ec);
            throw;
        }
    }
    return file_io::path_text(target);
}

#endif

}  // namespace

std::shared_ptr<ImageComponent> component_from_file(const std::string& path,
                                                    const std::string& alt_text,
                                                    const std::string& fit_mode) {
    static const char* const TOO_LARGE =
        "The selected image is larger than 8 MB. Resize it before embedding it in the lesson.";
    const fs::path file = file_io::path_from_text(path);
    // Only a regular file, and an oversized one refused before more than the cap is read: a
    // device or a pipe has no end.
    std::optional<std::string> read;
    try {
        read = file_io::read_file_capped(file, MAX_IMAGE_BYTES);
    } catch (const std::system_error& e) {
        if (e.code() == file_io::not_a_regular_file()) {
            throw ValueError("The selected image is not a regular file.");
        }
        throw;
    }
    if (!read) {
        throw ValueError(TOO_LARGE);
    }
    const std::string& bytes = *read;
    if (bytes.empty()) {
        throw ValueError("The selected image file is empty.");
    }
    // Only a picture past the cap is refused here; one that cannot be shown is embedded, and
    // the board shows that it is unavailable.
    if (check_picture(bytes) == PictureCheck::too_many_pixels) {
        throw ValueError(
            "The selected image has more than 134 million pixels. Resize it before embedding it "
            "in the lesson.");
    }
    const std::string name = file_io::path_text(file.filename());
    std::string description = text::strip(alt_text);
    if (description.empty()) {
        description = name.substr(0, name.size() - extension_of(name).size());
    }
    Fields named = Fields::object();
    named["source_name"] = name;
    named["fit_mode"] = fit_mode;
    return std::make_shared<ImageComponent>(encode_base64(bytes), description, named);
}

namespace {

std::string decoded_text(const SharedText& data_base64) {
    try {
        return decode_base64_strict(data_base64.str());
    } catch (const ValueError&) {
        std::throw_with_nested(ValueError(DAMAGED));
    }
}

}  // namespace

std::string decoded_bytes(const ImageComponent& component) {
    return decoded_text(component.data_base64);
}

std::string cached_image_path(const ImageComponent& component) {
    return cached_image_path(component.data_base64, component.source_name);
}

namespace {

// Per text buffer: its file, digest and drawn outcome. Keyed by the buffer's address, checked
// against a weak reference, as a buffer freed may be followed by another at the same address.
struct TextMemo {
    std::weak_ptr<const std::string> data;
    std::string extension;
    std::optional<CachedPicture> picture;
    std::string digest;
    PictureStatus status;
};

struct TextMemos {
    std::mutex mutex;
    std::unordered_map<const std::string*, TextMemo> by_buffer;
    std::size_t swept_at = 0;

    // The memo of the live buffer, made when there is none; the memos of buffers gone are let
    // go whenever the table has doubled since the last sweep.
    TextMemo& of(const std::shared_ptr<const std::string>& buffer) {
        auto found = by_buffer.find(buffer.get());
        if (found != by_buffer.end() && found->second.data.lock() == buffer) {
            return found->second;
        }
        if (by_buffer.size() >= 2 * swept_at + 16) {
            std::erase_if(by_buffer, [](const auto& entry) { return entry.second.data.expired(); });
            swept_at = by_buffer.size();
        }
        TextMemo& memo = by_buffer[buffer.get()];
        memo = TextMemo{buffer, {}, std::nullopt, {}, {}};
        return memo;
    }
};

TextMemos& text_memos() {
    static auto* memos = new TextMemos;  // used by workers to the very end
    return *memos;
}

std::string file_name(const std::string& digest, const std::string& extension) {
    std::array<unsigned char, 32> raw{};
    std::memcpy(raw.data(), digest.data(), std::min(raw.size(), digest.size()));
    return hex(raw).substr(0, 20) + extension;
}

#ifndef _WIN32

// The file's bytes when it holds exactly what the text encodes: read whole, then encoded piece
// by piece and compared with the text, which is quicker than decoding and digesting the text.
// The folder is opened as for a write: ours alone, no link followed.
std::optional<std::string> matching_file(const std::string& name, const std::string& text) {
    if (text.size() % 4 != 0 || text.size() < 4) {
        return std::nullopt;
    }
    const std::size_t pad =
        text[text.size() - 1] == '=' ? (text[text.size() - 2] == '=' ? 2 : 1) : 0;
    const std::size_t size = text.size() / 4 * 3 - pad;
    Fd folder(open_private_folder(cache_folder()));
    Fd fd(::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::size_t>(info.st_size) != size) {
        return std::nullopt;
    }
    std::string bytes(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        got += static_cast<std::size_t>(n);
    }
    constexpr std::size_t PIECE = 3 * 16384;
    char encoded[4 * 16384 + 4];
    for (std::size_t from = 0; from < size; from += PIECE) {
        const std::size_t length = std::min(PIECE, size - from);
        const std::size_t n = wxBase64Encode(encoded, sizeof encoded, bytes.data() + from, length);
        if (std::memcmp(encoded, text.data() + from / 3 * 4, n) != 0) {
            return std::nullopt;
        }
    }
    return bytes;
}

#else

std::optional<std::string> matching_file(const std::string&, const std::string&) {
    return std::nullopt;
}

#endif

}  // namespace

CachedPicture cached_picture(const SharedText& data_base64, const std::string& source_name) {
    const std::string extension = cache_extension(source_name);
    const auto& buffer = data_base64.buffer();
    std::optional<CachedPicture> known;
    if (buffer) {
        std::lock_guard lock(text_memos().mutex);
        TextMemo& memo = text_memos().of(buffer);
        if (memo.picture && memo.extension == extension) {
            known = memo.picture;
        }
    }
    if (known) {
        const std::string name = file_name(known->digest, extension);
        if (std::optional<std::string> bytes = matching_file(name, data_base64.str())) {
            known->bytes = std::move(*bytes);
            return std::move(*known);
        }
    }
    CachedPicture made;
    made.bytes = decoded_text(data_base64);
    const auto raw = sha256(made.bytes);
    made.digest.assign(reinterpret_cast<const char*>(raw.data()), raw.size());
    made.path = cache_file(made.bytes, file_name(made.digest, extension));
    if (buffer) {
        std::lock_guard lock(text_memos().mutex);
        TextMemo& memo = text_memos().of(buffer);
        memo.extension = extension;
        memo.picture = CachedPicture{made.path, made.digest, {}};
        memo.digest = made.digest;
    }
    return made;
}

std::string known_digest(const SharedText& data_base64) {
    const auto& buffer = data_base64.buffer();
    if (!buffer) {
        return {};
    }
    std::lock_guard lock(text_memos().mutex);
    return text_memos().of(buffer).digest;
}

PictureBytes picture_bytes(const SharedText& data_base64) {
    PictureBytes out;
    out.digest = known_digest(data_base64);
    out.bytes = decoded_text(data_base64);
    if (out.digest.empty()) {
        const auto raw = sha256(out.bytes);
        out.digest.assign(reinterpret_cast<const char*>(raw.data()), raw.size());
        if (const auto& buffer = data_base64.buffer()) {
            std::lock_guard lock(text_memos().mutex);
            text_memos().of(buffer).digest = out.digest;
        }
    }
    return out;
}

bool known_undecodable(const PictureStatus& status) {
    return status.state == PictureState::unavailable && status.reason != UNSCALED_REASON;
}

PictureStatus picture_status(const SharedText& data_base64) {
    const auto& buffer = data_base64.buffer();
    if (!buffer) {
        return {};
    }
    std::lock_guard lock(text_memos().mutex);
    const auto found = text_memos().by_buffer.find(buffer.get());
    if (found == text_memos().by_buffer.end() || found->second.data.lock() != buffer) {
        return {};
    }
    return found->second.status;
}

void note_picture_status(const SharedText& data_base64, PictureStatus status) {
    const auto& buffer = data_base64.buffer();
    if (!buffer) {
        return;
    }
    std::lock_guard lock(text_memos().mutex);
    TextMemo& memo = text_memos().of(buffer);
    if (status.state == PictureState::decoding && memo.status.state != PictureState::unknown) {
        return;
    }
    memo.status = std::move(status);
}

std::string cached_image_path(const SharedText& data_base64, const std::string& source_name) {
    return cached_picture(data_base64, source_name).path;
}

}  // namespace lumora
