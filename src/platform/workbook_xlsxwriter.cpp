// Writing workbooks with libxlsxwriter. The library writes to a file name of its own, so the
// workbook is made in a private temporary folder and handed back as bytes; the caller decides
// where and how the file is written.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <xlsxwriter.h>

#include "platform/workbook.h"
#include "services/storage/file_io.h"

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
            // The library drops an empty text; a blank cell keeps the place.
            const lxw_error error = text.empty() ? worksheet_write_blank(sheet, row, column, blank)
                                                 : worksheet_write_string(sheet, row, column,
                                                                          text.c_str(), nullptr);
            if (error != LXW_NO_ERROR) {
                fail(error);
            }
        }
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
    return file_io::read_file(file);
}

}  // namespace lumora::workbook
