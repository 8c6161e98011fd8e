#pragma once
// The workbook reader: the workbook library loads a workbook in a helper program of ours
// (lumora-workbook-reader, served through contained::Helper), never in the editor and never
// in a forked copy of it, where a lock a worker thread held at the fork would stay locked. The
// editor sends the workbook's bytes with the limits; the reader answers with the active
// sheet's rows or with the refusal. Both sides of the exchange are here.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/contained_run.h"
#include "platform/workbook.h"

namespace lumora::workbook {

// What one workbook may take in the reader: 2 GiB of address space beyond what the reader
// holds when it starts serving, a minute of processor time, and a minute on the clock for a
// reader that waits instead of working.
inline constexpr contained::Limits READER_LIMITS{std::size_t{2} << 30, 60, 60};

// The reader's side: the answer to one request.
std::string reader_answer(std::string_view request);

// The read itself, in the process that calls it: the reader program's (and a fuzz target's).
// Throws SheetTooLarge or WorkbookError as read_active_sheet does.
Rows read_active_sheet_here(std::string_view bytes, const SheetLimits& limits);

// The running reader's process id, 0 when none runs (tests).
int reader_pid();

}  // namespace lumora::workbook
