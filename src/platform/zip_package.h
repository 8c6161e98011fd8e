#pragma once
// The zip container of Office Open XML packages: its central directory as declared, entries
// unpacked within their declared sizes, and new packages of stored and copied entries.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::zip {

struct Entry {
    std::string name;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;  // 0 stored, 8 deflated
    std::uint32_t crc = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t size = 0;  // unpacked, as declared
    std::uint64_t local_offset = 0;
};

struct Directory {
    std::vector<Entry> entries;
    // Declares zip64 records or sizes; entries are then not listed.
    bool zip64 = false;
    std::uint64_t declared_size() const;
};

// The central directory as the package declares it, read without unpacking anything. A text
// that is not a zip package throws ValueError.
Directory read_directory(std::string_view bytes);

// The entry's contents, unpacked; ValueError when they are damaged or larger than declared.
std::string unpack(std::string_view bytes, const Entry& entry);
// The same handed to `piece` a piece at a time, so that a reader can stop (piece returns
// false) before the whole entry is in memory. The check sum is checked at the end.
void unpack_in_pieces(std::string_view bytes, const Entry& entry,
                      const std::function<bool(std::string_view)>& piece);

// Builds a package entry by entry, in the order added.
class Writer {
public:
    void add_stored(std::string_view name, std::string_view contents);
    // The entry's packed data copied unchanged from the package it was listed in.
    void add_copied(std::string_view source, const Entry& entry);
    std::string finish();

private:
    void add(const Entry& entry, std::string_view packed);

    std::string out_;
    std::string directory_;
    std::size_t count_ = 0;
};

}  // namespace lumora::zip
