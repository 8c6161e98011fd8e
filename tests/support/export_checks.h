#pragma once
// Exported files read back by readers we did not write (ImageMagick, poppler, qpdf), and the
// error text a call raises.
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/pytext.h"
#include "support/run_command.h"

namespace lumora::testing {

// identify's answer for one -format text, such as "%m %w %h".
inline std::string identify(const std::filesystem::path& file, const char* format) {
    return run_command(std::string("identify -format '") + format + "' " + shell_quoted(file))
        .output;
}

// pdfinfo's "Key: value" lines, values without their padding.
inline std::map<std::string, std::string> pdfinfo(const std::filesystem::path& pdf) {
    std::map<std::string, std::string> fields;
    std::istringstream lines(run_command("pdfinfo " + shell_quoted(pdf)).output);
    for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(':');
        if (colon != std::string::npos) {
            fields[line.substr(0, colon)] = text::strip(line.substr(colon + 1));
        }
    }
    return fields;
}

// The rows of pdfimages -list below its header, each split into its columns (page, num, type,
// width, height, color, comp, bpc, enc, ...).
inline std::vector<std::vector<std::string>> pdf_images(const std::filesystem::path& pdf) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(run_command("pdfimages -list " + shell_quoted(pdf)).output);
    bool below_header = false;
    for (std::string line; std::getline(lines, line);) {
        if (below_header) {
            rows.push_back(text::split_whitespace(line));
        }
        below_header = below_header || line.starts_with("-----");
    }
    return rows;
}

// qpdf exits 3 when it had to rebuild a broken cross-reference table.
inline bool qpdf_check_passes(const std::filesystem::path& pdf) {
    return run_command("qpdf --check " + shell_quoted(pdf) + " >/dev/null 2>&1").exit_code == 0;
}

// The PDF's page drawn by pdftoppm at width by height pixels as a PNG; empty path on failure.
inline std::filesystem::path pdf_page_png(const std::filesystem::path& pdf, int width, int height) {
    const std::filesystem::path stem = pdf.parent_path() / (pdf.stem().string() + "-page");
    const int code = run_command("pdftoppm -png -singlefile -scale-to-x " + std::to_string(width) +
                                 " -scale-to-y " + std::to_string(height) + " " +
                                 shell_quoted(pdf) + " " + shell_quoted(stem))
                         .exit_code;
    return code == 0 ? std::filesystem::path(stem.string() + ".png") : std::filesystem::path();
}

// The text of the error the call raises, of the given class; other errors fail the test.
template <class Error, class Call>
std::string error_of(Call call) {
    try {
        call();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace lumora::testing
