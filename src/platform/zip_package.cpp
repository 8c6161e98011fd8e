/*
 * Reads zip packages held in memory and builds new ones. Reading starts at the end of the bytes:
 * the end record leads to the central directory, whose headers become entries, and each entry
 * leads to its local header and packed data. Unpacking holds the data to the sizes declared in the
 * directory. Writing grows two buffers side by side, the local parts and the directory, which are
 * joined when the package is finished. Malformed input throws ValueError, while zip64 is reported
 * by a flag.
 */
#include "platform/zip_package.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "core/errors.h"
#include "platform/workbook.h"

namespace lumora::zip {

namespace {

constexpr std::uint32_t LOCAL_SIGNATURE = 0x04034b50;
constexpr std::uint32_t CENTRAL_SIGNATURE = 0x02014b50;
constexpr std::uint32_t END_SIGNATURE = 0x06054b50;
constexpr std::uint32_t ZIP64_LOCATOR_SIGNATURE = 0x07064b50;
constexpr std::size_t END_SIZE = 22;
constexpr std::uint16_t DATA_DESCRIPTOR_FLAG = 0x0008;

// The packages read here are workbooks, so the text says what the teacher chose.
[[noreturn]] void damaged() { throw ValueError(std::string(workbook::NOT_A_WORKBOOK)); }

// Little-endian with a bounds check, so a header cut off by the end of the bytes throws. The casts
// keep a byte such as 0xFF from becoming -1; hex 50 4B gives 0x4B50. The result is 32 bits wide so
// that u32 can shift it by 16.
std::uint32_t u16(std::string_view b, std::size_t at) {
    if (at + 2 > b.size()) damaged();
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

std::uint32_t u32(std::string_view b, std::size_t at) {
    if (at + 4 > b.size()) damaged();
    return u16(b, at) | u16(b, at + 2) << 16;
}

void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The end-of-directory record: the last one whose comment reaches the end of the file, or
// failing that the last one found.
std::size_t find_end(std::string_view bytes) {
    if (bytes.size() < END_SIZE) damaged();
    // A comment's length is a 16-bit number, so the record starts at most 22 + 65535 bytes before
    // the end and the search stops there.
    const std::size_t lowest = bytes.size() > END_SIZE + 0xFFFF ? bytes.size() - END_SIZE - 0xFFFF : 0;
    std::size_t fallback = std::string_view::npos;
    // The test sees the old value and the body the one below it, so positions run from size - 22
    // down to lowest, even when that is 0. In 22 bytes, at starts as 1 and is tried as 0.
    for (std::size_t at = bytes.size() - END_SIZE + 1; at-- > lowest;) {
        if (u32(bytes, at) != END_SIGNATURE) continue;
        // The signature can also occur by chance inside a comment, so a match wins at once only if
        // its own comment ends exactly at the end: in 100 bytes, a record at 68 needs a comment of
        // 10.
        if (at + END_SIZE + u16(bytes, at + 20) == bytes.size()) return at;
        if (fallback == std::string_view::npos) fallback = at;
    }
    if (fallback == std::string_view::npos) damaged();
    return fallback;
}

std::uint32_t crc_of(std::string_view data) {
    uLong crc = crc32(0L, Z_NULL, 0);
    std::size_t done = 0;
    while (done < data.size()) {
        // zlib takes lengths as uInt, so longer data goes in steps of 1 GiB, each continuing the
        // sum.
        const auto piece = static_cast<uInt>(std::min<std::size_t>(data.size() - done, 1u << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data() + done), piece);
        done += piece;
    }
    return static_cast<std::uint32_t>(crc);
}

std::string_view packed_data(std::string_view bytes, const Entry& entry) {
    const std::size_t at = entry.local_offset;
    if (u32(bytes, at) != LOCAL_SIGNATURE) damaged();
    // The local header has 30 fixed bytes and its own name and extra lengths, which may differ
    // from the directory's. A header at 0 with a name of 8 and no extra field puts the data at 38.
    const std::size_t start = at + 30 + u16(bytes, at + 26) + u16(bytes, at + 28);
    // Testing start first keeps the subtraction from wrapping below zero.
    if (start > bytes.size() || entry.compressed_size > bytes.size() - start) damaged();
    return bytes.substr(start, entry.compressed_size);
}

// One byte more than declared is room to notice data that runs past the declared size.
std::string inflate_raw(std::string_view packed, std::uint64_t size) {
    std::string out(size + 1, '\0');
    z_stream stream{};
    // Negative window bits select raw deflate without a zlib header, which is what zip entries
    // hold.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) damaged();
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    // A stream that is cut short, broken or too long misses either Z_STREAM_END or the exact
    // count.
    const bool whole = result == Z_STREAM_END && stream.total_out == size;
    inflateEnd(&stream);
    if (!whole) damaged();
    out.resize(size);
    return out;
}

}  // namespace

// Adds up what the directory claims without unpacking anything. A zip64 directory lists no entries
// and gives 0.
std::uint64_t Directory::declared_size() const {
    std::uint64_t total = 0;
    for (const Entry& e : entries) {
        total += e.size;
    }
    return total;
}

Directory read_directory(std::string_view bytes) {
    const std::size_t end = find_end(bytes);
    Directory directory;
    const std::uint32_t count = u16(bytes, end + 10);
    const std::uint32_t directory_size = u32(bytes, end + 12);
    const std::uint32_t directory_offset = u32(bytes, end + 16);
    // The zip64 locator is 20 bytes long and sits right before the end record. This test must come
    // before the next one, where marker values such as 0xFFFFFFFF could pass for damage.
    if ((end >= 20 && u32(bytes, end - 20) == ZIP64_LOCATOR_SIGNATURE) || count == 0xFFFF ||
        directory_size == 0xFFFFFFFF || directory_offset == 0xFFFFFFFF) {
        directory.zip64 = true;
        return directory;
    }
    // Both disk numbers must be 0 and both counts equal, so split archives are refused. The sum is
    // taken in 64 bits so that it cannot wrap.
    if (u16(bytes, end + 4) != 0 || u16(bytes, end + 6) != 0 || u16(bytes, end + 8) != count ||
        std::uint64_t(directory_offset) + directory_size > end) {
        damaged();
    }
    std::size_t at = directory_offset;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (u32(bytes, at) != CENTRAL_SIGNATURE) damaged();
        Entry e;
        e.flags = static_cast<std::uint16_t>(u16(bytes, at + 8));
        e.method = static_cast<std::uint16_t>(u16(bytes, at + 10));
        e.crc = u32(bytes, at + 16);
        e.compressed_size = u32(bytes, at + 20);
        e.size = u32(bytes, at + 24);
        const std::size_t name_length = u16(bytes, at + 28);
        const std::size_t extra_length = u16(bytes, at + 30);
        const std::size_t comment_length = u16(bytes, at + 32);
        e.local_offset = u32(bytes, at + 42);
        if (e.compressed_size == 0xFFFFFFFF || e.size == 0xFFFFFFFF ||
            e.local_offset == 0xFFFFFFFF) {
            directory.zip64 = true;
            // One zip64 marker drops the entries already read, so a caller never gets a partial
            // list.
            directory.entries.clear();
            return directory;
        }
        // Without this test, substr would quietly shorten a name that runs past the end.
        if (at + 46 + name_length > bytes.size()) damaged();
        e.name.assign(bytes.substr(at + 46, name_length));
        directory.entries.push_back(std::move(e));
        at += 46 + name_length + extra_length + comment_length;
    }
    return directory;
}

std::string unpack(std::string_view bytes, const Entry& entry) {
    const std::string_view packed = packed_data(bytes, entry);
    std::string out;
    if (entry.method == 0) {
        if (entry.compressed_size != entry.size) damaged();
        out.assign(packed);
    } else if (entry.method == 8) {
        out = inflate_raw(packed, entry.size);
    } else {
        damaged();
    }
#ifndef LUMORA_FUZZING  // a fuzzer's mutations would rarely get past the check sum
    if (crc_of(out) != entry.crc) damaged();
#endif
    return out;
}

void unpack_in_pieces(std::string_view bytes, const Entry& entry,
                      const std::function<bool(std::string_view)>& piece) {
    const std::string_view packed = packed_data(bytes, entry);
    constexpr std::size_t PIECE = 1 << 20;
    uLong crc = crc32(0L, Z_NULL, 0);
    if (entry.method == 0) {
        if (entry.compressed_size != entry.size) damaged();
        for (std::size_t at = 0; at < packed.size(); at += PIECE) {
            const std::string_view part = packed.substr(at, PIECE);
            crc = crc32(crc, reinterpret_cast<const Bytef*>(part.data()), static_cast<uInt>(part.size()));
            if (!piece(part)) return;
        }
    } else if (entry.method == 8) {
        z_stream stream{};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) damaged();
        // The one buffer is refilled on every turn, so a view of it given to piece holds good only
        // during that call.
        std::string out(PIECE, '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
        stream.avail_in = static_cast<uInt>(packed.size());
        int result = Z_OK;
        bool stopped = false;
        while (result == Z_OK) {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = static_cast<uInt>(out.size());
            result = inflate(&stream, Z_NO_FLUSH);
            const std::size_t made = out.size() - stream.avail_out;
            // Tested before the piece is handed over, so bytes past the declared size never reach
            // the callback. Input used up with no output means a stream cut short.
            if ((result != Z_OK && result != Z_STREAM_END) || stream.total_out > entry.size ||
                (result == Z_OK && made == 0 && stream.avail_in == 0)) {
                inflateEnd(&stream);
                damaged();
            }
            crc = crc32(crc, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(made));
            try {
                stopped = !piece(std::string_view(out.data(), made));
            } catch (...) {
                // Unwinding does not release the zlib state, so it is freed here before the
                // callback's exception goes on.
                inflateEnd(&stream);
                throw;
            }
            if (stopped) break;
        }
        const bool whole = result == Z_STREAM_END && stream.total_out == entry.size;
        inflateEnd(&stream);
        // A stop comes before the size and check sum tests, which a partly read entry would fail.
        if (stopped) return;
        if (!whole) damaged();
    } else {
        damaged();
    }
#ifndef LUMORA_FUZZING
    if (static_cast<std::uint32_t>(crc) != entry.crc) damaged();
#endif
}

void Writer::add_stored(std::string_view name, std::string_view contents) {
    Entry e;
    e.name.assign(name);
    e.crc = crc_of(contents);
    e.compressed_size = e.size = contents.size();
    add(e, contents);
}

// Nothing is unpacked or checked against the sum. The entry must come from this source, since its
// offset finds the data; if that fails, it throws before anything is written.
void Writer::add_copied(std::string_view source, const Entry& entry) {
    add(entry, packed_data(source, entry));
}

void Writer::add(const Entry& entry, std::string_view packed) {
    // Sizes go into the headers, so no data descriptor follows the data.
    const std::uint16_t flags = entry.flags & ~DATA_DESCRIPTOR_FLAG;
    // Taken before the header is appended, because the directory must point at the header's first
    // byte. entry.local_offset belongs to the source package and is not written.
    const auto offset = static_cast<std::uint32_t>(out_.size());
    put32(out_, LOCAL_SIGNATURE);
    put16(out_, 20);
    put16(out_, flags);
    put16(out_, entry.method);
    put32(out_, 0);  // time and date
    put32(out_, entry.crc);
    put32(out_, static_cast<std::uint32_t>(packed.size()));
    put32(out_, static_cast<std::uint32_t>(entry.size));
    put16(out_, static_cast<std::uint32_t>(entry.name.size()));
    put16(out_, 0);
    out_ += entry.name;
    out_ += packed;

    put32(directory_, CENTRAL_SIGNATURE);
    put16(directory_, 20);
    put16(directory_, 20);
    put16(directory_, flags);
    put16(directory_, entry.method);
    put32(directory_, 0);
    put32(directory_, entry.crc);
    put32(directory_, static_cast<std::uint32_t>(packed.size()));
    put32(directory_, static_cast<std::uint32_t>(entry.size));
    put16(directory_, static_cast<std::uint32_t>(entry.name.size()));
    put32(directory_, 0);  // extra and comment lengths
    put32(directory_, 0);  // disk number and internal attributes
    put32(directory_, 0);  // external attributes
    put32(directory_, offset);
    directory_ += entry.name;
    ++count_;
}

// Call it once, after the last entry: the buffer is moved out, while the directory and the count
// stay as they were. The directory's offset is the size of out_ before the directory is appended.
std::string Writer::finish() {
    const auto offset = static_cast<std::uint32_t>(out_.size());
    out_ += directory_;
    put32(out_, END_SIGNATURE);
    put32(out_, 0);
    put16(out_, static_cast<std::uint32_t>(count_));
    put16(out_, static_cast<std::uint32_t>(count_));
    put32(out_, static_cast<std::uint32_t>(directory_.size()));
    put32(out_, offset);
    put16(out_, 0);
    return std::move(out_);
}

}  // namespace lumora::zip
