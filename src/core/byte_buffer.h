#pragma once
// A growable run of bytes that, unlike a string, is not filled with zeros before bytes are
// written into it: for a file of tens of megabytes the filling costs as much as the reading.
//
// Large buffers (a lesson file of tens of megabytes) are mapped directly and asked for huge
// pages where the system has them, so filling one takes a handful of page faults instead of one
// per 4 KB. The last large buffer freed is kept for the next one that fits, so a second opening
// of a large file faults nothing in again.
#include <cstddef>
#include <memory>
#include <string_view>

namespace lumora {

namespace detail {
// Frees a buffer's bytes: a mapping of its own (mapped bytes long), or a block of the heap.
struct ReleaseBytes {
    std::size_t mapped = 0;
    void operator()(char* p) const;
};
}  // namespace detail

class ByteBuffer {
public:
    ByteBuffer() = default;
    // A copy of the bytes, with room for spare more.
    explicit ByteBuffer(std::string_view bytes, std::size_t spare = 0);

    char* data() { return bytes_.get(); }
    const char* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    std::string_view view() const { return {bytes_.get(), size_}; }

    // Room for at least capacity bytes in all, keeping the bytes held.
    void reserve(std::size_t capacity);
    // Where the next bytes are written, with capacity() - size() of room.
    char* end() { return bytes_.get() + size_; }
    // Takes the n bytes written at end() into the buffer.
    void grow_by(std::size_t n) { size_ += n; }
    void append(std::string_view bytes);

    // The bytes before offset are no longer wanted: a buffer mapped on its own gives the
    // memory of their whole pages back to the system, after which they read as zeros; a
    // buffer on the heap keeps them. A reader done with the text behind it holds the text's
    // size in memory only once, not once more beside what it has made of it.
    void discard_before(std::size_t offset);

    // From this many bytes a buffer is mapped on its own (and may have huge pages).
    static constexpr std::size_t LARGE = std::size_t{4} << 20;

private:
    using Release = detail::ReleaseBytes;
    std::unique_ptr<char[], Release> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t discarded_ = 0;  // bytes from the start already given back
};

}  // namespace lumora
