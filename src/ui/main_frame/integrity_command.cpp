// The lesson integrity check on demand: the same checks that guard saving and opening, spoken
// as one sentence and shown problem by problem. Nothing in the lesson changes.
#include "ui/main_frame/main_frame.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "services/storage/integrity.h"
#include "ui/dialogs/integrity_report_dialog.h"

namespace lumora {

namespace {

constexpr std::size_t REPORT_LINES = 50;

// The first problems one per line, then how many more there are.
std::string integrity_details(const std::vector<IntegrityIssue>& issues) {
    std::string details;
    const std::size_t shown = std::min(issues.size(), REPORT_LINES);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i) details += '\n';
        details += issues[i].describe();
    }
    if (issues.size() > REPORT_LINES) {
        details += "\n...and " + std::to_string(issues.size() - REPORT_LINES) + " more issues.";
    }
    return details;
}

}  // namespace

void MainFrame::on_integrity_check() {
    const std::vector<IntegrityIssue> issues = validate_lesson(*lesson);
    const std::string summary = integrity_summary(*lesson);
    announce(summary);
    if (issues.empty()) {
        prompter().message(this, wxString::FromUTF8(summary), "Lesson integrity",
                           wxOK | wxICON_INFORMATION);
        return;
    }
    IntegrityReportDialog dialog(this, summary, integrity_details(issues));
    prompter().show_modal(dialog);
}

}  // namespace lumora
