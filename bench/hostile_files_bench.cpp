// Refusing what is past the caps of a table import, as soon as the caps are passed: Excel's
// largest sheet (1,048,576 rows of 15 cells, 250 MB unpacked), 49 MiB of commas as a CSV file,
// 210 KB of pasted text that pads to a billion cells, and a shared string of 100 MB in a file
// of 100 KB. Each should be refused within a second and about 100 MB; the counter peak_rss_mb
// is the process's peak so far.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/errors.h"
#include "services/tables/table_files.h"
#include "services/tables/tabular_import.h"
#include "tests/services/tables/workbook_fixture.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
    static const fs::path path = [] {
        auto p = fs::temp_directory_path() / "lumora-bench-hostile";
        fs::create_directories(p);
        return p;
    }();
    return path;
}

std::string written(const std::string& name, const std::string& bytes) {
    const fs::path file = folder() / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
}

double peak_rss_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void refused(benchmark::State& state, const std::function<void()>& attempt) {
    for (auto _ : state) {
        try {
            attempt();
            state.SkipWithError("not refused");
        } catch (const LumoraError&) {
        }
    }
    state.counters["peak_rss_mb"] = peak_rss_mb();
}

void BM_RefuseLargestSheet(benchmark::State& state) {
    static const std::string path = written("full.xlsx", testing::deflated_rows_package(1048576, 15));
    refused(state, [] { import_table_file(path); });
}
BENCHMARK(BM_RefuseLargestSheet)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RefuseCsvOfCommas(benchmark::State& state) {
    static const std::string path = written("commas.csv", std::string(49u << 20, ','));
    refused(state, [] { import_table_file(path); });
}
BENCHMARK(BM_RefuseCsvOfCommas)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RefusePastedTable(benchmark::State& state) {
    static const std::string text = [] {
        std::string t(10000, ',');
        for (int i = 0; i < 100000; ++i) t += "\nab";
        return t;
    }();
    refused(state, [] { parse_tabular_text(text); });
}
BENCHMARK(BM_RefusePastedTable)->Unit(benchmark::kMillisecond)->Iterations(3);

// One shared string of 100 MB in a file of about 100 KB, named by one cell.
void BM_RefuseVastSharedString(benchmark::State& state) {
    static const std::string path = [] {
        testing::FixtureWorkbook book;
        book.shared_strings = "<si><t>a</t></si>";
        book.sheets = {{"S", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", false}};
        const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
        return written("vast.xlsx", testing::with_deflated_part(
                                        testing::fixture_package(book), "xl/sharedStrings.xml",
                                        testing::long_text_part("<?xml version=\"1.0\"?><sst xmlns=\"" + ns +
                                                                    "\"><si><t>",
                                                                100u << 20, "</t></si></sst>")));
    }();
    refused(state, [] { import_table_file(path); });
    state.counters["file_kb"] = static_cast<double>(fs::file_size(path)) / 1e3;
}
BENCHMARK(BM_RefuseVastSharedString)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// Crafted workbooks that once kept the editor waiting: shared strings of nested items, and
// workbooks of many sheets. Each should end in rows or a refusal within a second.
void imported_or_refused(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        try {
            import_table_file(path);
        } catch (const LumoraError&) {
        }
    }
    state.counters["peak_rss_mb"] = peak_rss_mb();
    // The library's load runs in a child process: the largest child's peak.
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    state.counters["child_peak_rss_mb"] = static_cast<double>(children.ru_maxrss) / 1024.0;
}

void BM_NestedSharedStrings(benchmark::State& state) {
    const auto depth = static_cast<std::size_t>(state.range(0));
    const std::string path = written("nested" + std::to_string(depth) + ".xlsx",
                                     testing::nested_items_package(depth));
    imported_or_refused(state, path);
}
BENCHMARK(BM_NestedSharedStrings)->Arg(10'000)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ManySheets(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const auto parts = static_cast<testing::SheetParts>(state.range(1));
    const std::string path = written("sheets" + std::to_string(count) + "-" + std::to_string(state.range(1)) + ".xlsx",
                                     testing::many_sheets_package(count, parts));
    imported_or_refused(state, path);
}
BENCHMARK(BM_ManySheets)
    ->Args({300, 0})->Args({3000, 0})->Args({3000, 1})->Args({3000, 2})->Args({20000, 0})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace lumora
