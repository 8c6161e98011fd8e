#include "platform/workbook_reader.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace lumora::workbook {

namespace {

// The reader cannot hold more than its address space, nor send more.
constexpr std::size_t MOST_ANSWER_BYTES = READER_LIMITS.extra_address_bytes;

void put_size(std::string& out, std::uint64_t n) {
    out.append(reinterpret_cast<const char*>(&n), sizeof n);
}

// A request: the three limits, then the workbook's bytes.
std::string request(std::string_view bytes, const SheetLimits& limits) {
    std::string out;
    out.reserve(3 * sizeof(std::uint64_t) + bytes.size());
    put_size(out, limits.rows);
    put_size(out, limits.columns);
    put_size(out, limits.cells);
    out.append(bytes);
    return out;
}

// An answer: 'R' and the rows, 'L' and the limit passed for a sheet past the limits, 'E' and
// the refusal's text.
std::string encoded(const Rows& rows) {
    std::size_t size = 1 + sizeof(std::uint64_t);
    for (const auto& row : rows) {
        size += sizeof(std::uint64_t) * (1 + row.size());
        for (const auto& cell : row) size += cell.size();
    }
    std::string out;
    out.reserve(size);
    out += 'R';
    put_size(out, rows.size());
    for (const auto& row : rows) {
        put_size(out, row.size());
        for (const auto& cell : row) {
            put_size(out, cell.size());
            out += cell;
        }
    }
    return out;
}

// Bytes read in order; anything short or out of place is no answer of the reader's.
class Bytes {
public:
    explicit Bytes(std::string_view bytes) : bytes_(bytes) {}

    std::uint64_t size() {
        std::uint64_t n = 0;
        take(sizeof n, &n);
        return n;
    }

    std::string text(std::uint64_t n) {
        if (n > bytes_.size() - at_) throw WorkbookError(std::string(NOT_A_WORKBOOK));
        std::string out(bytes_.substr(at_, n));
        at_ += n;
        return out;
    }

    std::string_view rest() const { return bytes_.substr(at_); }

    void take(std::size_t n, void* into) {
        if (n > bytes_.size() - at_) throw WorkbookError(std::string(NOT_A_WORKBOOK));
        std::memcpy(into, bytes_.data() + at_, n);
        at_ += n;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

Rows decoded(std::string_view answer) {
    Bytes reply(answer);
    char kind = 0;
    reply.take(1, &kind);
    if (kind == 'L') {
        char limit = 0;
        reply.take(1, &limit);
        if (limit != 'r' && limit != 'c' && limit != 'n') {
            throw WorkbookError(std::string(NOT_A_WORKBOOK));
        }
        throw SheetTooLarge(static_cast<SheetLimit>(limit));
    }
    if (kind == 'E') throw WorkbookError(std::string(reply.rest()));
    if (kind != 'R') throw WorkbookError(std::string(NOT_A_WORKBOOK));
    // Every count is checked against what is left, so a count no answer can hold is refused
    // before anything that size is made.
    const auto count = [&reply, &answer](std::uint64_t n) {
        if (n > answer.size()) throw WorkbookError(std::string(NOT_A_WORKBOOK));
        return static_cast<std::size_t>(n);
    };
    Rows rows(count(reply.size()));
    for (auto& row : rows) {
        row.resize(count(reply.size()));
        for (auto& cell : row) {
            cell = reply.text(reply.size());
        }
    }
    return rows;
}

// The reader program beside the running program; a test or a benchmark of the build tree runs
// elsewhere and takes the one the build made.
std::string reader_program() {
    namespace fs = std::filesystem;
    const char* const NAME = "lumora-workbook-reader";
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    const fs::path beside = self.parent_path() / NAME;
    if (!ec && ::access(beside.c_str(), X_OK) == 0) {
        return beside.string();
    }
#ifdef LUMORA_WORKBOOK_READER_BUILD_PATH
    return LUMORA_WORKBOOK_READER_BUILD_PATH;
#else
    return beside.string();
#endif
}

// One reader for the whole program, never destroyed: an import still under way when the
// program ends must not find it gone. The reader ends when the program's end closes its
// socket.
contained::Helper& reader() {
    static auto* helper = new contained::Helper(reader_program(), READER_LIMITS);
    return *helper;
}

}  // namespace

std::string reader_answer(std::string_view request) {
    Bytes in(request);
    SheetLimits limits;
    limits.rows = static_cast<std::size_t>(in.size());
    limits.columns = static_cast<std::size_t>(in.size());
    limits.cells = static_cast<std::size_t>(in.size());
    try {
        return encoded(read_active_sheet_here(in.rest(), limits));
    } catch (const SheetTooLarge& e) {
        return std::string("L") + static_cast<char>(e.limit());
    } catch (const WorkbookError& e) {
        return "E" + std::string(e.what());
    }
}

Rows read_active_sheet(std::string_view bytes, const SheetLimits& limits) {
    const auto answer = reader().call(request(bytes, limits), MOST_ANSWER_BYTES);
    if (!answer) {
        throw WorkbookError(std::string(NOT_A_WORKBOOK));
    }
    return decoded(*answer);
}

int reader_pid() { return reader().pid(); }

}  // namespace lumora::workbook
