// Refusing what is past the caps of a table import, as soon as the caps are passed: Excel's
// largest sheet (1,048,576 rows of 15 cells, 250 MB unpacked), 49 MiB of commas as a CSV file,
// and 210 KB of pasted text that pads to a billion cells. Each should be refused within a
// second and about 100 MB; the counter peak_rss_mb is the process's peak so far.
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

}  // namespace
}  // namespace lumora
