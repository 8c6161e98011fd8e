#include "platform/picture_decoder.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/palette.h>
#include <wx/quantize.h>
#include <wx/stream.h>

namespace lumora::picture_decoder {

namespace {

// A request is the handler's type (4 bytes) and the picture's bytes; an answer the picture's
// size and what it holds besides colours. The memory passed beside it holds its colours, then
// its alpha when it has one.
struct Head {
    std::int32_t width;
    std::int32_t height;
    std::uint8_t alpha;
    std::uint8_t mask;
    std::uint8_t mask_colour[3];
};

// Bounded reads of the numbers of a JPEG's segments and of the TIFF structure inside its Exif
// segment.
struct Reader {
    std::string_view b;
    bool little = false;
    bool has(std::size_t at, std::size_t n) const { return at <= b.size() && n <= b.size() - at; }
    std::uint32_t byte(std::size_t at) const { return static_cast<unsigned char>(b[at]); }
    std::uint32_t number(std::size_t at, std::size_t n) const {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < n; ++i) {
            v = little ? v | byte(at + i) << (8 * i) : v << 8 | byte(at + i);
        }
        return v;
    }
};

// The orientation tag (0x0112) of the first directory of Exif's TIFF structure.
int tiff_orientation(std::string_view tiff) {
    Reader r{tiff};
    if (!r.has(0, 8)) return 1;
    if (tiff.starts_with("II")) {
        r.little = true;
    } else if (!tiff.starts_with("MM")) {
        return 1;
    }
    if (r.number(2, 2) != 42) return 1;
    const std::size_t directory = r.number(4, 4);
    if (!r.has(directory, 2)) return 1;
    const std::size_t entries = r.number(directory, 2);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + 12 * i;
        if (!r.has(entry, 12)) return 1;
        if (r.number(entry, 2) != 0x0112) continue;
        // One SHORT, held in the entry itself.
        if (r.number(entry + 2, 2) != 3 || r.number(entry + 4, 4) != 1) return 1;
        const std::uint32_t value = r.number(entry + 8, 2);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

// Where, in the picture as stored, the first pixel of row `row` of the picture turned as the
// orientation says lies, and the step to the next pixel of that row (in pixels).
struct Walk {
    std::ptrdiff_t start;
    std::ptrdiff_t step;
};

Walk walk(int orientation, std::ptrdiff_t width, std::ptrdiff_t height, std::ptrdiff_t row) {
    switch (orientation) {
        case 2: return {row * width + width - 1, -1};                 // mirrored left to right
        case 3: return {(height - 1 - row) * width + width - 1, -1};  // turned half round
        case 4: return {(height - 1 - row) * width, 1};               // mirrored top to bottom
        case 5: return {row, width};                                  // mirrored on the diagonal
        case 6: return {(height - 1) * width + row, -width};          // a quarter turn clockwise
        case 7: return {(height - 1) * width + width - 1 - row, -width};
        case 8: return {width - 1 - row, width};                      // a quarter turn back
        default: return {row * width, 1};
    }
}

// The pixels of `channels` bytes each, from a picture of width x height as stored, written
// upright to `to`.
void copy_upright(const unsigned char* from, int width, int height, int channels,
                  int orientation, unsigned char* to) {
    const std::size_t count = std::size_t(width) * std::size_t(height);
    if (orientation == 1) {
        std::memcpy(to, from, count * channels);
        return;
    }
    const bool turned = orientation >= 5;
    const int rows = turned ? width : height;
    const int columns = turned ? height : width;
    for (int row = 0; row < rows; ++row) {
        const Walk w = walk(orientation, width, height, row);
        const unsigned char* source = from + w.start * channels;
        const std::ptrdiff_t step = w.step * channels;
        if (channels == 3) {
            for (int column = 0; column < columns; ++column, source += step, to += 3) {
                to[0] = source[0];
                to[1] = source[1];
                to[2] = source[2];
            }
        } else {
            for (int column = 0; column < columns; ++column, source += step) *to++ = *source;
        }
    }
}

// Writes a byte of each page of the memory, so that its first use by a picture costs no more
// than its next: a page's first write costs a fault, and under some virtual machines far more
// than the system counts. Volatile: memory written only to be freed is otherwise no write.
void touch_pages(void* at, std::size_t size) {
    auto* bytes = static_cast<volatile unsigned char*>(at);
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    for (std::size_t i = 0; i < size; i += page) bytes[i] = 0;
}

// The memory this decoder shares with the editor, kept from one picture to the next; made
// anew (and passed to the editor again) only when a picture needs more, or far less of a large
// one. Sealed against shrinking and growing, so that the editor can map it safely.
class SharedMemory {
public:
    // Room for size bytes. The descriptor of memory made anew stays unpassed until an answer
    // takes it (to_pass), so that an answer given up before it is sent leaves it for the next.
    unsigned char* room(std::size_t size) {
        constexpr std::size_t LARGE = std::size_t{64} << 20;
        if (at_ && size <= size_ && !(size_ > LARGE && size < size_ / 4)) {
            return at_;
        }
        release();
        // Whole megabytes, so that pictures of about one size share it.
        const std::size_t wanted = (std::max<std::size_t>(size, 1) + (1 << 20) - 1) & ~std::size_t((1 << 20) - 1);
        contained::Descriptor memory(::memfd_create("lumora-pictures", MFD_CLOEXEC | MFD_ALLOW_SEALING));
        if (!memory || ::ftruncate(memory.get(), static_cast<off_t>(wanted)) != 0 ||
            ::fcntl(memory.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
            throw std::runtime_error("no memory for the picture");
        }
        void* at = ::mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_SHARED, memory.get(), 0);
        if (at == MAP_FAILED) throw std::runtime_error("no memory for the picture");
        at_ = static_cast<unsigned char*>(at);
        size_ = wanted;
        unpassed_ = std::move(memory);
        return at_;
    }

    // The descriptor for the answer to pass, when the editor has not had it.
    contained::Descriptor to_pass() { return std::move(unpassed_); }

    // Room for size bytes made and written before any picture, passed with the first answer.
    void make_ready(std::size_t size) { touch_pages(room(size), size); }

    // A descriptor an answer was to pass that the editor never had.
    void not_passed(contained::Descriptor descriptor) {
        if (descriptor) unpassed_ = std::move(descriptor);
    }

private:
    void release() {
        if (at_) ::munmap(at_, size_);
        at_ = nullptr;
        size_ = 0;
        unpassed_.reset();
    }

    unsigned char* at_ = nullptr;
    std::size_t size_ = 0;
    contained::Descriptor unpassed_;
};

// One for each answer the editor may still be reading while a request sent ahead is answered.
SharedMemory& shared_memory(int which) {
    static SharedMemory shared[contained::ANSWER_MEMORIES];
    return shared[which >= 0 && which < contained::ANSWER_MEMORIES ? which : 0];
}

// Small pictures of each format the decoder reads, made once by the program that starts the
// decoders; each request as the editor sends it.
std::vector<std::string>& samples() {
    static std::vector<std::string> made;
    return made;
}

// Blocks of one huge page each that the pixels of small pictures are copied into, side by side:
// fresh memory costs a fault for each of its small pages on its first use, several times the
// copy itself (a board of small pictures is a board of fresh memory), where a huge page costs
// one. A block is reused once all the pixels in it are let go; a few empty ones are kept.
class PixelBlocks {
public:
    static constexpr std::size_t BLOCK = std::size_t{2} << 20;
    static constexpr std::size_t MOST = BLOCK / 4;  // larger pixels go to the heap

    // Room for size bytes (at most MOST), let go with the pointer; none when there is no memory.
    std::shared_ptr<unsigned char[]> take(std::size_t size) {
        constexpr std::size_t ALIGN = 64;
        const std::size_t room = (size + ALIGN - 1) & ~(ALIGN - 1);
        Block* block = nullptr;
        unsigned char* at = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (!current_ || current_->used + room > BLOCK) {
                Block* fresh = new_block_locked();
                if (!fresh) return nullptr;
                Block* full = std::exchange(current_, fresh);
                if (full && full->live == 0) recycle_locked(full);
            }
            block = current_;
            at = block->at + block->used;
            block->used += room;
            ++block->live;
        }
        // Made outside the lock: with no memory for it, the pointer lets the room go at once,
        // which takes the lock.
        return std::shared_ptr<unsigned char[]>(at, [this, block](unsigned char*) { let_go(block); });
    }

private:
    struct Block {
        unsigned char* at;
        std::size_t used = 0;
        std::size_t live = 0;
    };
    static constexpr std::size_t KEPT_EMPTY = 8;

    Block* new_block_locked() {
        unsigned char* at = nullptr;
        if (!empty_.empty()) {
            at = empty_.back();
            empty_.pop_back();
        } else {
            // Twice the size mapped, so that a whole huge page lies inside it; the rest unmapped.
            void* mapped = ::mmap(nullptr, 2 * BLOCK, PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped == MAP_FAILED) return nullptr;
            auto* start = static_cast<unsigned char*>(mapped);
            const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(start);
            at = reinterpret_cast<unsigned char*>((address + BLOCK - 1) & ~(BLOCK - 1));
            if (at > start) ::munmap(start, static_cast<std::size_t>(at - start));
            if (at + BLOCK < start + 2 * BLOCK) {
                ::munmap(at + BLOCK, static_cast<std::size_t>(start + 2 * BLOCK - (at + BLOCK)));
            }
            ::madvise(at, BLOCK, MADV_HUGEPAGE);  // a hint: small pages serve without it
        }
        Block* block = new (std::nothrow) Block{at};
        if (!block) empty_.push_back(at);
        return block;
    }

    void recycle_locked(Block* block) {
        if (empty_.size() < KEPT_EMPTY) {
            empty_.push_back(block->at);
        } else {
            ::munmap(block->at, BLOCK);
        }
        delete block;
    }

    void let_go(Block* block) {
        std::lock_guard lock(mutex_);
        if (--block->live == 0 && block != current_) recycle_locked(block);
    }

    std::mutex mutex_;
    Block* current_ = nullptr;
    std::vector<unsigned char*> empty_;
};

PixelBlocks& pixel_blocks() {
    static auto* blocks = new PixelBlocks;  // pixels may be let go until the very end
    return *blocks;
}

// Pixels of a photograph's size get a mapping of their own, given back to the system when they
// are let go: from the heap they would stay in the free memory of whichever worker copied
// them, several photographs' worth a worker.
std::shared_ptr<unsigned char[]> pixel_memory(std::size_t size) {
    constexpr std::size_t OWN_MAPPING = std::size_t{4} << 20;
    if (size <= PixelBlocks::MOST) {
        if (std::shared_ptr<unsigned char[]> room = pixel_blocks().take(size)) return room;
    }
    if (size < OWN_MAPPING) {
        // Not cleared first: every byte is copied over.
        return std::shared_ptr<unsigned char[]>(new (std::nothrow) unsigned char[size]);
    }
    void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) return nullptr;
    return std::shared_ptr<unsigned char[]>(static_cast<unsigned char*>(at),
                                            [size](unsigned char* p) { ::munmap(p, size); });
}

// The request's bytes as the handlers read them. The toolkit's memory stream answers each read
// through its stream buffer, and the bitmap handler reads its pixels a few bytes at a time:
// here a read that no byte given back precedes is one bounded copy. What each read returns,
// and where it leaves the stream and its error, is as the memory stream has it, to the zeroed
// rest of a read past the end.
class RequestBytesStream final : public wxInputStream {
public:
    explicit RequestBytesStream(std::string_view bytes) : bytes_(bytes) {}

    wxFileOffset GetLength() const override { return static_cast<wxFileOffset>(bytes_.size()); }
    bool IsSeekable() const override { return true; }
    bool CanRead() const override { return at_ != bytes_.size(); }

    char Peek() override {
        if (at_ == bytes_.size()) {
            m_lasterror = wxSTREAM_READ_ERROR;
            return 0;
        }
        return bytes_[at_];
    }

    wxInputStream& Read(void* buffer, std::size_t size) override {
        if (m_wbackcur < m_wbacksize || size == 0) return wxInputStream::Read(buffer, size);
        m_lastcount = OnSysRead(buffer, size);
        return *this;
    }

protected:
    std::size_t OnSysRead(void* buffer, std::size_t size) override {
        if (at_ == bytes_.size()) {
            m_lasterror = wxSTREAM_EOF;
            return 0;
        }
        const std::size_t count = std::min(size, bytes_.size() - at_);
        std::memcpy(buffer, bytes_.data() + at_, count);
        if (count < size) std::memset(static_cast<char*>(buffer) + count, 0, size - count);
        at_ += count;
        m_lasterror = wxSTREAM_NO_ERROR;
        return count;
    }

    wxFileOffset OnSysSeek(wxFileOffset pos, wxSeekMode mode) override {
        wxFileOffset to = pos;
        if (mode == wxFromCurrent) {
            to += static_cast<wxFileOffset>(at_);
        } else if (mode == wxFromEnd) {
            to += static_cast<wxFileOffset>(bytes_.size());
        } else if (mode != wxFromStart) {
            return wxInvalidOffset;
        }
        if (to < 0 || to > static_cast<wxFileOffset>(bytes_.size())) return wxInvalidOffset;
        at_ = static_cast<std::size_t>(to);
        return to;
    }

    wxFileOffset OnSysTell() const override { return static_cast<wxFileOffset>(at_); }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

}  // namespace

wxImage Pixels::image() const {
    // The toolkit frees what it is given with free().
    const std::size_t count = std::size_t(width) * std::size_t(height);
    auto* colours = static_cast<unsigned char*>(std::malloc(count * 3));
    if (!colours) return wxImage();
    std::memcpy(colours, rgb.data(), count * 3);
    wxImage out(width, height, colours, false);
    if (!alpha.empty()) {
        auto* a = static_cast<unsigned char*>(std::malloc(count));
        if (!a) return wxImage();
        std::memcpy(a, alpha.data(), count);
        out.SetAlpha(a, false);
    }
    if (has_mask) out.SetMaskColour(mask[0], mask[1], mask[2]);
    return out;
}

bool decodes(wxBitmapType type) {
    switch (type) {
        case wxBITMAP_TYPE_PNG:
        case wxBITMAP_TYPE_JPEG:
        case wxBITMAP_TYPE_TIFF:
        case wxBITMAP_TYPE_GIF:
        case wxBITMAP_TYPE_BMP:
        case wxBITMAP_TYPE_ICO: return true;
        default: return false;
    }
}

std::string request_head(wxBitmapType type) {
    const std::int32_t code = type;
    std::string out(sizeof code, '\0');
    std::memcpy(out.data(), &code, sizeof code);
    return out;
}

std::size_t most_answer_bytes() { return sizeof(Head); }

std::optional<Pixels> answer_pixels(std::string_view answer, std::span<const unsigned char> shared,
                                    std::uint64_t most_pixels) {
    Head head{};
    if (answer.size() != sizeof head) return std::nullopt;
    std::memcpy(&head, answer.data(), sizeof head);
    const std::uint64_t count = std::uint64_t(std::max(head.width, 0)) * std::max(head.height, 0);
    if (count == 0 || count > most_pixels) return std::nullopt;
    const std::size_t size = static_cast<std::size_t>(count * (head.alpha ? 4 : 3));
    if (shared.size() < size) return std::nullopt;
    std::shared_ptr<unsigned char[]> memory = pixel_memory(size);
    if (!memory) return std::nullopt;
    std::memcpy(memory.get(), shared.data(), size);
    Pixels out;
    out.width = head.width;
    out.height = head.height;
    out.rgb = {memory.get(), static_cast<std::size_t>(count * 3)};
    if (head.alpha) out.alpha = {memory.get() + count * 3, static_cast<std::size_t>(count)};
    out.has_mask = head.mask != 0;
    std::memcpy(out.mask, head.mask_colour, 3);
    out.memory = std::move(memory);
    return out;
}

int exif_orientation(std::string_view jpeg) {
    using namespace std::string_view_literals;
    Reader r{jpeg};
    if (!jpeg.starts_with("\xFF\xD8"sv)) return 1;
    // The segments before the picture's data, each its marker and its length.
    for (std::size_t at = 2; r.has(at, 4);) {
        if (r.byte(at) != 0xFF) return 1;
        const std::uint32_t marker = r.byte(at + 1);
        if (marker == 0xFF) {
            ++at;  // fill byte
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return 1;
        const std::size_t length = r.number(at + 2, 2);
        if (length < 2 || !r.has(at + 2, length)) return 1;
        const std::string_view body = jpeg.substr(at + 4, length - 2);
        if (marker == 0xE1 && body.starts_with("Exif\0\0"sv)) {
            return tiff_orientation(body.substr(6));
        }
        at += 2 + length;
    }
    return 1;
}

// The picture the handler of the type reads from the bytes; no image when it reads none.
wxImage read_picture(std::string_view bytes, wxBitmapType type) {
    wxLogNull quiet;  // the board's notice says enough
    RequestBytesStream stream(bytes);
    wxImage image;
    if (!image.LoadFile(stream, type)) return wxImage();
    return image;
}

contained::Reply answer(std::string_view request) {
    std::int32_t code = 0;
    if (request.size() < sizeof code) throw std::invalid_argument("no request");
    std::memcpy(&code, request.data(), sizeof code);
    const auto type = static_cast<wxBitmapType>(code);
    if (!decodes(type)) throw std::invalid_argument("no handler of ours");
    const std::string_view bytes = request.substr(sizeof code);
    const wxImage image = read_picture(bytes, type);
    if (!image.IsOk()) throw std::invalid_argument("no picture");
    const int orientation = type == wxBITMAP_TYPE_JPEG ? exif_orientation(bytes) : 1;
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    const bool turned = orientation >= 5;
    const Head head{turned ? height : width, turned ? width : height, image.HasAlpha(),
                    image.HasMask(),
                    {image.GetMaskRed(), image.GetMaskGreen(), image.GetMaskBlue()}};
    const std::size_t count = std::size_t(width) * std::size_t(height);
    SharedMemory& memory = shared_memory(contained::answer_memory());
    unsigned char* to = memory.room(count * (head.alpha ? 4 : 3));
    copy_upright(image.GetData(), width, height, 3, orientation, to);
    if (head.alpha) copy_upright(image.GetAlpha(), width, height, 1, orientation, to + count * 3);
    std::string answer_bytes(reinterpret_cast<const char*>(&head), sizeof head);
    // Taken last: once the answer is made, it is sent or its decoder ends.
    return {std::move(answer_bytes), memory.to_pass()};
}

void warm_starter() {
    wxLogNull quiet;
    // Smooth shading and a little grain, so that each format's usual paths are the ones taken.
    wxImage picture(48, 48);
    unsigned char* p = picture.GetData();
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x, p += 3) {
            p[0] = static_cast<unsigned char>(x * 5);
            p[1] = static_cast<unsigned char>(y * 5);
            p[2] = static_cast<unsigned char>((x * y) & 0x3F);
        }
    }
    for (const wxBitmapType type : {wxBITMAP_TYPE_PNG, wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_GIF,
                                    wxBITMAP_TYPE_BMP, wxBITMAP_TYPE_TIFF, wxBITMAP_TYPE_ICO}) {
        wxImage stored = picture;
        if (type == wxBITMAP_TYPE_GIF) {
            // A GIF holds at most 256 colours, from its palette.
            wxPalette* palette = nullptr;
            if (!wxQuantize::Quantize(picture, stored, &palette, 256, nullptr,
                                      wxQUANTIZE_FILL_DESTINATION_IMAGE)) {
                continue;
            }
            stored.SetPalette(*palette);
            delete palette;
        }
        wxMemoryOutputStream out;
        if (!stored.SaveFile(out, type)) continue;
        std::string request = request_head(type);
        const std::size_t head = request.size();
        request.resize(head + out.GetSize());
        out.CopyTo(request.data() + head, out.GetSize());
        // Read as every decoder reads: its code and tables are then the copies' from the start.
        if (read_picture(std::string_view(request).substr(head), type).IsOk()) {
            samples().push_back(std::move(request));
        }
    }
}

void warm_decoder() {
    // Each step given up once a picture waits: it would cost that picture more than warming
    // spares it.
    if (contained::request_waiting()) return;
    // The first picture's memory: room for its pixels in the shared memory, and as much again
    // in the heap for its decoding, which stays there once freed.
    constexpr std::size_t ORDINARY = std::size_t{256} << 10;
    for (const int which : {0, 1}) {
        shared_memory(which).make_ready(ORDINARY);
        if (contained::request_waiting()) return;
    }
    if (void* heap = std::malloc(2 * ORDINARY)) {
        touch_pages(heap, 2 * ORDINARY);
        std::free(heap);
    }
    for (const std::string& sample : samples()) {
        if (contained::request_waiting()) return;
        try {
            shared_memory(contained::answer_memory()).not_passed(answer(sample).descriptor);
        } catch (...) {
            // A sample that does not decode here warms nothing.
        }
    }
}

}  // namespace lumora::picture_decoder
