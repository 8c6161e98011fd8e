// Writing workbooks with libxlsxwriter. The library writes to a file name of its own, so the
// workbook is made in a private temporary folder and handed back as bytes; the caller decides
// where and how the file is written. The library does not check its own writes (of its
// temporary parts, or of the package), so what it made is read back whole before it is
// handed on: a part cut by a full disk or a file-size limit fails the write.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include <xlsxwriter.h>

#include "platform/workbook.h"
#include "platform/workbook_text.h"
#include "platform/xml_scan.h"
#include "platform/zip_package.h"
#include "platform/file_io.h"

namespace lumora::workbook {

namespace fs = std::filesystem;

namespace {

// A new folder only this user can enter, removed with everything in it at the end.
class PrivateFolder {
public:
    PrivateFolder() {
        std::string pattern = (fs::temp_directory_path() / "lumora-workbook-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        }
        path_ = pattern;
    }
    ~PrivateFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

[[noreturn]] void fail(lxw_error error) { throw WorkbookError(lxw_strerror(error)); }

void write_cells(lxw_worksheet* sheet, lxw_format* blank, const Rows& rows) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (r >= LXW_ROW_MAX || c >= LXW_COL_MAX) {
                fail(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
            }
            const std::string& text = rows[r][c];
            const auto row = static_cast<lxw_row_t>(r);
            const auto column = static_cast<lxw_col_t>(c);
            // The library drops an empty text; a blank cell keeps the place. It escapes the
            // control characters itself, but neither a literal escape nor U+FFFE, U+FFFF, NUL.
            const lxw_error error =
                text.empty() ? worksheet_write_blank(sheet, row, column, blank)
                             : worksheet_write_string(sheet, row, column,
                                                      escaped_for_workbook(text).c_str(), nullptr);
            if (error != LXW_NO_ERROR) {
                fail(error);
            }
        }
    }
}

// Whether an XML part ends where its root element does.
bool whole_xml(std::string_view text) {
    std::optional<xml::Tag> root;
    std::optional<xml::Tag> last;
    for (auto tag = xml::next_tag(text, 0); tag; tag = xml::next_tag(text, tag->end)) {
        if (!root) root = tag;
        last = tag;
    }
    if (!root || root->closing) return false;
    const std::size_t after = text.find_first_not_of(" \t\r\n", last->end);
    if (after != std::string_view::npos) return false;
    return root->empty ? last->begin == root->begin : last->closing && last->name == root->name;
}

void check_complete(std::string_view package) {
    const char* const CUT = "the workbook was not completely written.";
    try {
        const zip::Directory directory = zip::read_directory(package);
        if (directory.entries.empty()) throw WorkbookError(CUT);
        for (const zip::Entry& e : directory.entries) {
            const std::string part = zip::unpack(package, e);
            if ((e.name.ends_with(".xml") || e.name.ends_with(".rels")) && !whole_xml(part)) {
                throw WorkbookError(CUT);
            }
        }
    } catch (const ValueError&) {
        throw WorkbookError(CUT);
    }
}

}  // namespace

std::string write_single_sheet(const Rows& rows, std::string_view sheet_name) {
    const PrivateFolder folder;
    const std::string file = (folder.path() / "table.xlsx").string();
    std::string tmpdir = folder.path().string();
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    lxw_workbook* book = workbook_new_opt(file.c_str(), &options);
    if (book == nullptr) {
        fail(LXW_ERROR_MEMORY_MALLOC_FAILED);
    }
    const std::string name(sheet_name);
    lxw_worksheet* sheet = workbook_add_worksheet(book, name.c_str());
    lxw_format* blank = workbook_add_format(book);
    if (sheet == nullptr || blank == nullptr) {
        workbook_close(book);
        fail(LXW_ERROR_MEMORY_MALLOC_FAILED);
    }
    try {
        write_cells(sheet, blank, rows);
    } catch (...) {
        workbook_close(book);
        throw;
    }
    if (const lxw_error error = workbook_close(book); error != LXW_NO_ERROR) {
        fail(error);
    }
    std::string package = file_io::read_file(file);
    check_complete(package);
    return package;
}

}  // namespace lumora::workbook
