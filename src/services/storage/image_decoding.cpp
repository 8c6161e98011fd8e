#include "services/storage/image_decoding.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace lumora {

namespace {

using namespace std::string_view_literals;
using picture_decoder::Pixels;

std::optional<wxBitmapType> handler_named_by(std::string_view bytes) {
    const struct {
        std::string_view signature;
        wxBitmapType type;
    } signatures[] = {
        {"\x89PNG\r\n\x1a\n"sv, wxBITMAP_TYPE_PNG},
        {"\xFF\xD8"sv, wxBITMAP_TYPE_JPEG},
        {"II\x2A\x00"sv, wxBITMAP_TYPE_TIFF},
        {"MM\x00\x2A"sv, wxBITMAP_TYPE_TIFF},
        {"GIF"sv, wxBITMAP_TYPE_GIF},
        {"BM"sv, wxBITMAP_TYPE_BMP},
        {"\x00\x00\x01\x00"sv, wxBITMAP_TYPE_ICO},
    };
    for (const auto& s : signatures) {
        if (bytes.starts_with(s.signature)) return s.type;
    }
    return std::nullopt;
}

// The decoder program beside the running program, and nowhere else: a program of some other
// folder could be any program. The build puts one beside the tests and the benchmarks too.
std::string decoder_program() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (self.parent_path() / "lumora-picture-decoder").string();
}

// As many decoders as the program has workers, and a spare started beside them.
std::size_t decoders_serving() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores <= 2 ? 1 : std::min(4u, cores - 1);
}

// The decoders for the whole program, never destroyed: a decode still under way on a worker
// when the program ends must not find them gone. Each decoder ends when the program's end
// closes its socket.
contained::HelperPool& decoders() {
    static auto* pool =
        new contained::HelperPool(decoder_program(), PICTURE_DECODER_LIMITS, decoders_serving(), 1);
    return *pool;
}

std::atomic<long long> watchdog_ms{0};  // 0: the limits' own

thread_local const std::function<void()>* decoding_meanwhile = nullptr;
const std::function<void()> NOTHING_MEANWHILE;

struct Holds {
    std::mutex mutex;
    std::condition_variable released;
    int count = 0;
};

Holds& holds() {
    static auto* h = new Holds;  // waited on by workers to the very end
    return *h;
}

bool held_now() {
    Holds& h = holds();
    std::lock_guard lock(h.mutex);
    return h.count > 0;
}

void wait_while_held() {
    Holds& h = holds();
    std::unique_lock lock(h.mutex);
    h.released.wait(lock, [&] { return h.count == 0; });
}

std::shared_ptr<const Pixels> decode_now(std::string_view bytes, wxBitmapType type) {
    // Failing before the decoders are asked, a thread that sent a picture ahead could not take
    // its answer: the decoder holding it is let go rather than answer the thread's next asking.
    struct Failing {
        bool asked = false;
        ~Failing() {
            if (!asked) decoders().drop_ahead();
        }
    } failing;
    wait_while_held();
    const std::string head = picture_decoder::request_head(type);
    const long long watchdog = watchdog_ms.load();
    // Taken off the thread while it runs: it decodes nothing, and could not wait for itself.
    const std::function<void()>* const meanwhile = std::exchange(decoding_meanwhile, nullptr);
    struct Restored {
        const std::function<void()>* work;
        ~Restored() { decoding_meanwhile = work; }
    } restored{meanwhile};
    std::shared_ptr<const Pixels> pixels;
    failing.asked = true;
    decoders().call(
        {head, bytes}, picture_decoder::most_answer_bytes(),
        [&](std::string_view answer, std::span<const unsigned char> shared) {
            std::optional<Pixels> read =
                picture_decoder::answer_pixels(answer, shared, MAX_IMAGE_PIXELS);
            if (read) pixels = std::make_shared<const Pixels>(std::move(*read));
            return pixels != nullptr;
        },
        watchdog > 0 ? std::optional(std::chrono::milliseconds(watchdog)) : std::nullopt,
        meanwhile ? *meanwhile : NOTHING_MEANWHILE);
    return pixels;
}

// The digest library's clean-up at exit would pull its tables from under a worker still
// digesting a picture then: the process's end frees them anyway.
[[maybe_unused]] const bool DIGESTS_OUTLIVE_EXIT = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;

std::string digest(std::string_view bytes) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), out, &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 digest failed");
    }
    return std::string(reinterpret_cast<const char*>(out), length);
}

std::shared_ptr<const Pixels> decode(std::string_view bytes, wxBitmapType type) {
    try {
        return decode_now(bytes, type);
    } catch (...) {
        return nullptr;
    }
}

// A picture this thread sent to its decoder ahead of asking for it, with a place reserved for
// its pixels, which only this thread can fill.
struct PictureAhead {
    std::string key;
    wxBitmapType type;
    std::string bytes;
    std::promise<std::shared_ptr<const Pixels>> promise;
};

// In the order they were sent, which is the order their answers come in.
thread_local std::deque<PictureAhead> pictures_ahead;

// Decoded pictures by the digest of their bytes, the least recently asked for let go once
// they hold more than the budget together; a decode under way is shared by everyone who asks.
class DecodedPictures {
public:
    using Promise = std::promise<std::shared_ptr<const Pixels>>;

    std::shared_ptr<const Pixels> get(std::string_view bytes, wxBitmapType type,
                                      const std::string& key) {
        if (const auto own = settle_ahead(key)) {
            return *own;
        }
        std::shared_future<std::shared_ptr<const Pixels>> waiting;
        Promise promise;
        {
            std::lock_guard lock(mutex_);
            if (const auto vast = vast_.find(key); vast != vast_.end()) {
                if (std::shared_ptr<const Pixels> held = vast->second.lock()) {
                    return held;
                }
                vast_.erase(vast);
            }
            if (failed_.contains(key)) {
                return nullptr;
            }
            if (const auto found = entries_.find(key); found != entries_.end()) {
                found->second.used = ++clock_;
                waiting = found->second.result;
            } else {
                entries_.emplace(key, Entry{promise.get_future().share(), 0, ++clock_});
            }
        }
        if (waiting.valid()) {
            return waiting.get();
        }
        return decoded(key, promise, decode(bytes, type));
    }

    // A place for the pixels of the bytes, to be decoded by whoever holds the promise; false
    // when they are kept, known not to decode, or being decoded already.
    bool reserve(const std::string& key, Promise& promise) {
        std::lock_guard lock(mutex_);
        if (vast_.contains(key) || failed_.contains(key) || entries_.contains(key)) {
            return false;
        }
        entries_.emplace(key, Entry{promise.get_future().share(), 0, ++clock_});
        return true;
    }

    // The pixels decoded for a place reserved, told to those who wait for them and kept.
    std::shared_ptr<const Pixels> decoded(const std::string& key, Promise& promise,
                                          std::shared_ptr<const Pixels> pixels) {
        promise.set_value(pixels);
        std::lock_guard lock(mutex_);
        const auto entry = entries_.find(key);
        if (!pixels || pixels->bytes() > MOST_KEPT) {
            // A picture that does not decode is not asked for again: it may have ended a
            // decoder, and would end the next. A vast one is not kept, only shared while
            // someone holds it (Add image until the board has it).
            entries_.erase(entry);
            if (!pixels) {
                failed_.insert(key);
            }
            std::erase_if(vast_, [](const auto& held) { return held.second.expired(); });
            if (pixels) {
                vast_[key] = pixels;
            }
        } else {
            entry->second.bytes = pixels->bytes();
            held_ += entry->second.bytes;
            trim(entry->first);
        }
        return pixels;
    }

    // This thread's pictures sent ahead, decoded now in their order up to the one of the key,
    // before the thread waits for anyone: others may be waiting for them. The pixels of the key
    // when one of them has it; none when none has.
    std::optional<std::shared_ptr<const Pixels>> settle_ahead(const std::string& key) {
        while (!pictures_ahead.empty()) {
            PictureAhead ahead = std::move(pictures_ahead.front());
            pictures_ahead.pop_front();
            const bool asked = ahead.key == key;
            std::shared_ptr<const Pixels> pixels;
            if (asked) {
                // Its decode may send more pictures ahead, after those still sent: this thread
                // asks for them next.
                pixels = decode(ahead.bytes, ahead.type);
            } else {
                // Nothing more sent ahead: the thread's next decodes are of those sent, then
                // of the key it asks for.
                const std::function<void()>* const meanwhile =
                    std::exchange(decoding_meanwhile, nullptr);
                pixels = decode(ahead.bytes, ahead.type);
                decoding_meanwhile = meanwhile;
            }
            pixels = decoded(ahead.key, ahead.promise, std::move(pixels));
            if (asked) {
                return pixels;
            }
        }
        return std::nullopt;
    }

    std::shared_ptr<const Pixels> kept(const std::string& key) {
        if (const auto own = settle_ahead(key)) {
            return *own;
        }
        std::shared_future<std::shared_ptr<const Pixels>> waiting;
        {
            std::lock_guard lock(mutex_);
            if (const auto vast = vast_.find(key); vast != vast_.end()) {
                return vast->second.lock();
            }
            const auto found = entries_.find(key);
            if (found == entries_.end()) {
                return nullptr;
            }
            found->second.used = ++clock_;
            waiting = found->second.result;
        }
        return waiting.get();
    }

private:
    struct Entry {
        std::shared_future<std::shared_ptr<const Pixels>> result;
        std::size_t bytes;  // 0 while it is being decoded
        std::uint64_t used;
    };
    // Enough for the pictures of a board or two at once at the size of a photograph: once
    // each canvas has its bitmap, a picture's pixels serve only a new size or a third drawing.
    static constexpr std::size_t BUDGET = std::size_t{48} << 20;
    // Past this, a picture is only shared while someone holds it.
    static constexpr std::size_t MOST_KEPT = std::size_t{48} << 20;

    void trim(const std::string& keep) {
        while (held_ > BUDGET) {
            auto oldest = entries_.end();
            for (auto it = entries_.begin(); it != entries_.end(); ++it) {
                if (it->second.bytes > 0 && it->first != keep &&
                    (oldest == entries_.end() || it->second.used < oldest->second.used)) {
                    oldest = it;
                }
            }
            if (oldest == entries_.end()) return;
            held_ -= oldest->second.bytes;
            entries_.erase(oldest);
        }
    }

    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
    std::map<std::string, std::weak_ptr<const Pixels>> vast_;
    std::set<std::string> failed_;  // digests of bytes that did not decode
    std::size_t held_ = 0;
    std::uint64_t clock_ = 0;
};

DecodedPictures& decoded_pictures() {
    static auto* pictures = new DecodedPictures;  // used by workers to the very end
    return *pictures;
}

}  // namespace

std::shared_ptr<const Pixels> decoded_pixels(std::string_view bytes) {
    return decoded_pixels(bytes, std::string());
}

std::shared_ptr<const Pixels> decoded_pixels(std::string_view bytes, const std::string& known) {
    if (!within_pixel_cap(bytes)) {
        return nullptr;
    }
    const std::optional<wxBitmapType> type = handler_named_by(bytes);
    if (!type) {
        return nullptr;
    }
    return decoded_pictures().get(bytes, *type, known.empty() ? digest(bytes) : known);
}

bool fits_ahead(std::string_view bytes) {
    // A picture of more pixels would grow the decoder's memories for pictures sent ahead to a
    // photograph's.
    constexpr std::uint64_t MOST_PIXELS_AHEAD = std::uint64_t{1} << 20;
    static_assert(MOST_PIXELS_AHEAD <= MAX_IMAGE_PIXELS);
    if (picture_decoder::request_head(wxBITMAP_TYPE_PNG).size() + bytes.size() >
        contained::HelperPool::most_ahead_bytes()) {
        return false;
    }
    const std::optional<std::uint64_t> pixels = declared_pixels(bytes);
    return pixels && *pixels <= MOST_PIXELS_AHEAD;
}

bool decode_ahead(std::string_view bytes, const std::string& digest) {
    const std::optional<wxBitmapType> type = handler_named_by(bytes);
    // Answers come in the order of the requests: none is sent behind a picture sent ahead
    // whose request is no longer with the decoder (it died with it, or was never sent), or it
    // would be taken for that picture's answer. Fitting ahead, its declared pixels are known
    // and far below the cap: no second reading of its headers by every handler.
    if (pictures_ahead.size() >= MOST_PICTURES_AHEAD ||
        pictures_ahead.size() != decoders().requests_ahead() || digest.empty() || !type ||
        held_now()) {
        return false;
    }
    // Recorded before it is sent: a request with the decoder that the thread has no record of
    // would be answered with the pixels of the thread's next picture.
    bool recorded = false;
    try {
        if (!fits_ahead(bytes)) {
            return false;
        }
        const std::string head = picture_decoder::request_head(*type);
        pictures_ahead.push_back({digest, *type, std::string(bytes), {}});
        recorded = true;
        PictureAhead& ahead = pictures_ahead.back();
        if (!decoded_pictures().reserve(digest, ahead.promise)) {
            pictures_ahead.pop_back();
            return false;
        }
        // Not sent (the decoder is gone, say), it is sent when the thread asks for it.
        static_cast<void>(decoders().send_ahead({head, ahead.bytes}));
        return true;
    } catch (...) {
        // No memory to read its headers, for its copy or its place: decoded when its turn
        // comes. Thrown from the work meanwhile, it would cost the picture being decoded.
        if (recorded) pictures_ahead.pop_back();
        return false;
    }
}

void finish_decoding_ahead() {
    decoded_pictures().settle_ahead(std::string());
}

std::shared_ptr<const Pixels> kept_pixels(const std::string& digest) {
    return digest.empty() ? nullptr : decoded_pictures().kept(digest);
}

std::optional<wxImage> decode_picture(std::string_view bytes) {
    const std::shared_ptr<const Pixels> pixels = decoded_pixels(bytes);
    if (!pixels) {
        return std::nullopt;
    }
    wxImage image = pixels->image();
    if (!image.IsOk()) {
        return std::nullopt;
    }
    return image;
}

namespace {

// The source rows (or columns) whose pixels each target row (or column) averages, as the
// toolkit's box average chooses them: every one that the target's share of the picture
// touches, each counted whole.
struct BoxSpan {
    int first;
    int last;
};

std::vector<BoxSpan> box_spans(int source, int target) {
    std::vector<BoxSpan> spans(static_cast<std::size_t>(target));
    for (std::int64_t t = 0; t < target; ++t) {
        const auto first = static_cast<int>(t * source / target);
        const auto past = static_cast<int>(((t + 1) * source + target - 1) / target);
        spans[static_cast<std::size_t>(t)] = {std::min(first, source - 1),
                                              std::clamp(past - 1, first, source - 1)};
    }
    return spans;
}

}  // namespace

wxImage read_only_image(const Pixels& pixels) {
    wxImage image(pixels.width, pixels.height, const_cast<unsigned char*>(pixels.rgb.data()),
                  true);
    if (!pixels.alpha.empty()) {
        image.SetAlpha(const_cast<unsigned char*>(pixels.alpha.data()), true);
    }
    if (pixels.has_mask) {
        image.SetMaskColour(pixels.mask[0], pixels.mask[1], pixels.mask[2]);
    }
    return image;
}

wxImage scaled_pixels(const Pixels& pixels, const wxSize& size) {
    const int width = size.GetWidth();
    const int height = size.GetHeight();
    // Past 2^24 rows, a column's sum over the rows of one box might not fit its 32 bits.
    if (!pixels.alpha.empty() || width <= 0 || height <= 0 || width >= pixels.width ||
        height >= pixels.height || pixels.height >= (1 << 24)) {
        return read_only_image(pixels).Scale(width, height, wxIMAGE_QUALITY_HIGH);
    }
    wxImage out(width, height, false);
    if (!out.IsOk()) {
        return out;
    }
    const std::vector<BoxSpan> rows = box_spans(pixels.height, height);
    const std::vector<BoxSpan> columns = box_spans(pixels.width, width);
    const std::size_t stride = std::size_t(pixels.width) * 3;
    // Each target row's sums of its source rows, column by column (a few columns at once, in
    // registers), then summed along each target column's span and divided as the toolkit
    // divides: whole sums, so the average is the toolkit's to the last bit.
    constexpr std::size_t AT_ONCE = 16;
    std::vector<std::uint32_t> sums(stride);
    unsigned char* to = out.GetData();
    for (const BoxSpan& row : rows) {
        const unsigned char* const top = pixels.rgb.data() + std::size_t(row.first) * stride;
        const int count_of_rows = row.last - row.first + 1;
        std::uint32_t* __restrict into = sums.data();
        std::size_t i = 0;
        for (; i + AT_ONCE <= stride; i += AT_ONCE) {
            std::uint32_t sum[AT_ONCE] = {};
            for (int j = 0; j < count_of_rows; ++j) {
                const unsigned char* __restrict from = top + std::size_t(j) * stride + i;
                for (std::size_t k = 0; k < AT_ONCE; ++k) {
                    sum[k] += from[k];
                }
            }
            for (std::size_t k = 0; k < AT_ONCE; ++k) {
                into[i + k] = sum[k];
            }
        }
        for (; i < stride; ++i) {
            std::uint32_t sum = 0;
            for (int j = 0; j < count_of_rows; ++j) {
                sum += top[std::size_t(j) * stride + i];
            }
            into[i] = sum;
        }
        for (const BoxSpan& column : columns) {
            std::uint64_t r = 0, g = 0, b = 0;
            for (int c = column.first; c <= column.last; ++c) {
                const std::uint32_t* s = sums.data() + std::size_t(c) * 3;
                r += s[0];
                g += s[1];
                b += s[2];
            }
            const double count =
                double(count_of_rows) * double(column.last - column.first + 1);
            *to++ = static_cast<unsigned char>(double(r) / count);
            *to++ = static_cast<unsigned char>(double(g) / count);
            *to++ = static_cast<unsigned char>(double(b) / count);
        }
    }
    if (pixels.has_mask) {
        out.SetMaskColour(pixels.mask[0], pixels.mask[1], pixels.mask[2]);
    }
    return out;
}

DecodingHold::DecodingHold() {
    std::lock_guard lock(holds().mutex);
    ++holds().count;
}

DecodingHold::~DecodingHold() {
    {
        std::lock_guard lock(holds().mutex);
        --holds().count;
    }
    holds().released.notify_all();
}

DecodingMeanwhile::DecodingMeanwhile(std::function<void()> work)
    : work_(std::move(work)), before_(std::exchange(decoding_meanwhile, &work_)) {}

DecodingMeanwhile::~DecodingMeanwhile() { decoding_meanwhile = before_; }

DecoderWatchdog::DecoderWatchdog(std::chrono::milliseconds bound)
    : before_(watchdog_ms.exchange(bound.count())) {}

DecoderWatchdog::~DecoderWatchdog() { watchdog_ms.store(before_); }

std::optional<std::string> picture_decoder_problem() {
    contained::HelperPool& pool = decoders();
    if (pool.start() && !pool.unstartable()) {
        return std::nullopt;
    }
    return "Lumora cannot show pictures: its picture decoder " + decoder_program() +
           " is missing or cannot be run. Reinstall Lumora to see the pictures of a lesson.";
}

int picture_decoder_pid() { return decoders().last_pid(); }

std::vector<int> picture_decoder_pids() { return decoders().pids(); }

}  // namespace lumora
