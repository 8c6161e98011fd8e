/*
 * Turns a lesson into plain text by walking its boards in order and passing one Outline down
 * through the board, component and table helpers, which append their lines to it. Each board
 * closes with a blank line as a separator, and finishing the outline trims the surplus one at the
 * end. Headings are underlined to their own length.
 */
#include "services/export/lesson_export.h"

#include <string_view>
#include <utility>

#include "components/visit.h"
#include "core/pytext.h"

namespace lumora {

namespace {

// Lines joined by single line feeds; the last one's feed is trimmed away at the end.
class Outline {
public:
    template <class... Pieces>
    void line(const Pieces&... pieces) {
        ((text_ += pieces), ...);
        text_ += '\n';
    }
    // Ends in exactly one line feed however the last board ended.
    std::string finish() && { return text::rstrip(text_) + "\n"; }

private:
    // Grows until finish, which can be called only on an rvalue, so the caller has to write
    // std::move and thereby shows that the outline is done.
    std::string text_;
};

// A row of marks as long as the text in characters.
std::string rule(char mark, std::string_view text) {
    return std::string(text::length(text), mark);
}

// Cells are stripped and joined with bars, so a row holding "a " and "b" becomes "  | a | b |".
void table_entry(Outline& out, const TableComponent& table) {
    out.line("Table: ", std::to_string(table.row_count()), " rows x ",
             std::to_string(table.column_count()), " columns");
    for (const auto& row : table.rows) {
        std::string line = "  | ";
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) {
                line += " | ";
            }
            line += text::strip(row[i]);
        }
        out.line(line, " |");
    }
}

void component_entry(Outline& out, const BoardComponent& component) {
    // Overload resolution prefers the handler for the exact type; the BoardComponent one at the
    // end catches the remaining kinds and prints just their label.
    visit(component, overloaded{
        [&](const TextComponent& c) {
            const std::string text = text::strip(c.text);
            out.line("Text: ", text.empty() ? std::string("[empty]") : text);
        },
        [&](const TableComponent& c) { table_entry(out, c); },
        [&](const TimerComponent& c) {
            out.line("Timer: ", std::to_string(c.duration_seconds), " seconds, style ",
                     std::string(c.visual_style_text()));
        },
        [&](const ImageComponent& c) { out.line("Image: ", c.alt_text); },
        [&](const BoardComponent& c) { out.line(c.label()); },
    });
}

void board_entry(Outline& out, const Board& board, std::size_t number) {
    const std::string heading = "Board " + std::to_string(number) + ": " + board.name;
    out.line(heading);
    // The underline covers the number as well as the name: "Board 1: Sums" gets 13 dashes.
    out.line(rule('-', heading));
    const std::string notes = text::strip(board.teacher_notes);
    if (!notes.empty()) {
        out.line("Teacher notes: ", notes);
    }
    for (const ComponentPtr& component : board.components) {
        component_entry(out, *component);
    }
    out.line("");
}

}  // namespace

std::string lesson_outline(const Lesson& lesson) {
    Outline out;
    out.line(lesson.name);
    // An unnamed lesson still gets one mark, since a rule of length 0 would leave an empty line in
    // its place.
    out.line(lesson.name.empty() ? std::string("=") : rule('=', lesson.name));
    out.line("");
    for (std::size_t i = 0; i < lesson.boards.size(); ++i) {
        board_entry(out, *lesson.boards[i], i + 1);
    }
    return std::move(out).finish();
}

}  // namespace lumora
