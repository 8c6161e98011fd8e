/*
 * Puts a board, or one component of it, into English sentences. For a whole board, each
 * component's kind picks its own wording, text and tables are laid out at the given canvas size
 * first, and a verdict from the visibility check closes the description. For a single component, a
 * short identity, its geometry, its visibility problems and its overlaps are strung together. The
 * overloads that take a wxDC wrap it in a measurer and pass the call on.
 */
#include "services/access/describe.h"

#include <algorithm>
#include <set>

#include "components/components.h"
#include "components/visit.h"
#include "core/pymath.h"
#include "core/pytext.h"
#include "services/layout/geometry.h"
#include "services/layout/collisions.h"
#include "services/layout/layout.h"
#include "services/access/visibility.h"
#include "services/storage/embedded_images.h"

namespace lumora {
namespace {

// The text on one line without surrounding white space; the placeholder when nothing is left.
std::string preview(const std::string& text, std::size_t count, const char* placeholder) {
    const std::string shown = text::line_preview(text, count);
    return shown.empty() ? placeholder : shown;
}

// Rounds to whole seconds before splitting, so the seconds part never reads 60: 119.7 becomes 120
// and gives 2 minutes 0 seconds. A half goes to the even second, so 150.5 gives 2 minutes 30
// seconds.
std::string remaining_words(const TimerComponent& timer) {
    const std::int64_t seconds = round_half_even(timer.current_remaining());
    return std::to_string(floor_div(seconds, 60)) + " minutes " +
           std::to_string(floor_mod(seconds, 60)) + " seconds remaining";
}

std::string style_word(const TimerComponent& timer) {
    return text::title_case(timer.visual_style_text());
}

std::string list_words(const ListComponent& list) {
    return std::string(list.ordered ? "Numbered" : "Bullet") + " list";
}

std::string scores(const ScoreboardComponent& s) {
    return s.left_name + " " + std::to_string(s.left_score) + ", " + s.right_name + " " +
           std::to_string(s.right_score);
}

// The set names each size once and in rising order. A default of 24 with spans of 32, 18, 32 and 0
// reads: default 24 point; formatted text uses 18, 32 point.
std::string font_description(const TextComponent& text) {
    std::set<std::int64_t> sizes;
    for (const auto& span : text.spans) {
        // A span without a size, or with 0, counts as having none of its own. One set to the same
        // number as the default is still listed.
        if (span.font_size && *span.font_size != 0) {
            sizes.insert(*span.font_size);
        }
    }
    if (sizes.empty()) {
        return std::to_string(text.font_size) + " point";
    }
    std::vector<std::string> listed;
    for (std::int64_t size : sizes) {
        listed.push_back(std::to_string(size));
    }
    return "default " + std::to_string(text.font_size) + " point; formatted text uses " +
           text::join(listed, ", ") + " point";
}

// Covers the vertical fit only. For clipped text it also tells how much of the cut line shows: a
// fraction of 0.35 reads as about 35 percent visible.
std::string visibility_phrase(const TextLayout& layout) {
    const std::string lines = std::to_string(layout.line_count);
    if (!layout.clipped_vertically) {
        return "after wrapping, " + lines + " visual line" + (layout.line_count == 1 ? "" : "s") +
               ", fully visible vertically";
    }
    return "after wrapping, " + lines + " visual lines; the final affected line is about " +
           std::to_string(round_half_even(layout.clipped_line_visible_fraction * 100.0)) +
           " percent visible";
}

// The rectangle decides where lines wrap and what is cut off, so the same text can be described
// differently at another canvas size. Any wrap mode other than "wrap" is spoken as off.
std::string text_piece(TextMeasurer& measurer, const TextComponent& text, const wxRect& rect) {
    const TextLayout layout = layout_text(measurer, text, rect);
    return "Text at " + describe_geometry(text) + ": " +
           text::double_quoted(preview(text.text, 80, "empty")) + ", " + font_description(text) + ", wrapping " +
           (text.wrap_mode == "wrap" ? "on" : "off") + ", " + visibility_phrase(layout) + ".";
}

std::string table_piece(TextMeasurer& measurer, const TableComponent& table, const wxRect& rect) {
    const TableLayout layout = layout_table(measurer, table, rect);
    // Without rows there is no range to name, and the sentence below would still speak of rows
    // from 1 on.
    if (layout.row_count == 0) {
        return "Empty table.";
    }
    return "Table at " + describe_geometry(table) + " with " + std::to_string(layout.row_count) +
           " rows and " + std::to_string(layout.column_count) + " columns, showing rows 1 through " +
           std::to_string(layout.visible_row_count) + ".";
}

// The piece of one component.
std::string component_piece(TextMeasurer& measurer, const BoardComponent& c, const wxRect& rect) {
    // The leading space lets this follow the kind's name directly. As a lambda it costs nothing in
    // the text and table branches, which put the geometry into their sentences themselves.
    const auto at = [&c] { return " at " + describe_geometry(c); };
    return visit(c, overloaded{
        [&](const TextComponent& t) { return text_piece(measurer, t, rect); },
        [&](const TableComponent& t) { return table_piece(measurer, t, rect); },
        [&](const TimerComponent& t) {
            return style_word(t) + " timer" + at() + ", " + remaining_words(t) + ", " +
                   (t.running ? "running" : "paused") + ".";
        },
        [&](const ImageComponent& i) {
            // Pupils see an empty frame until the decode ends; one that cannot be shown is
            // named in the verdict.
            const bool decoding = picture_status(i.data_base64).state == PictureState::decoding;
            return "Image" + at() + ": " + i.alt_text + ". Fit mode " +
                   std::string(i.fit_mode_text()) + "." +
                   (decoding ? " Its picture is still being decoded; pupils see an empty frame "
                               "for now."
                             : "");
        },
        [&](const QuestionComponent& q) {
            return "Question" + at() + ": " + text::double_quoted(text::substr(q.text, 0, 100)) + ", " +
                   std::to_string(q.font_size) + " point.";
        },
        [&](const ListComponent& l) {
            return list_words(l) + at() + " with " + std::to_string(l.items.size()) + " items.";
        },
        [&](const ClockComponent&) { return "Clock" + at() + "."; },
        [&](const DateComponent& d) {
            return "Date" + at() + ": " + text::double_quoted(d.current_text()) + ", " +
                   std::to_string(d.font_size) + " point.";
        },
        [&](const TrafficLightComponent& l) {
            return "Traffic light" + at() + ", currently " + std::string(state_text(l.state)) +
                   ".";
        },
        [&](const ProgressComponent& p) {
            return "Progress bar" + at() + ": " + p.label_text + ", " + std::to_string(p.value) +
                   " percent.";
        },
        [&](const RevealComponent& r) {
            return "Reveal card" + at() + ", " + (r.revealed ? "answer shown" : "answer hidden") +
                   ".";
        },
        [&](const ScoreboardComponent& s) { return "Scoreboard" + at() + ": " + scores(s) + "."; },
        [&](const RandomPickerComponent& p) {
            return "Random pupil picker" + at() +
                   (p.current_choice.empty() ? ", no pupil selected."
                                             : ", currently showing " + p.current_choice + ".");
        },
    });
}

std::string join_pieces(const std::vector<std::string>& pieces) {
    std::vector<std::string> present;
    for (const auto& piece : pieces) {
        if (!piece.empty()) {
            present.push_back(piece);
        }
    }
    return text::join(present, " ");
}

}  // namespace

std::string describe_board_contents(TextMeasurer& measurer, const Board& board,
                                    const wxSize& canvas_size) {
    if (board.components.empty()) {
        return "Current board is blank.";
    }
    std::vector<std::string> pieces;
    for (const auto& component : board.components) {
        const wxRect rect = component_rect(*component, canvas_size.GetWidth(),
                                           canvas_size.GetHeight());
        std::string piece = component_piece(measurer, *component, rect);
        if (!piece.empty()) {
            pieces.push_back(std::move(piece));
        }
    }
    // Pieces keep the order of board.components and each ends in a full stop, so a space between
    // them is enough.
    return text::join(pieces, " ");
}

std::string describe_board_contents(wxDC& dc, const Board& board, const wxSize& canvas_size) {
    DcMeasurer measurer(dc);
    return describe_board_contents(measurer, board, canvas_size);
}

std::string describe_board(TextMeasurer& measurer, const Board& board, const wxSize& canvas_size) {
    const std::string contents = describe_board_contents(measurer, board, canvas_size);
    // A blank board has nothing to check, so it gets no verdict about fitting.
    if (board.components.empty()) {
        return contents;
    }
    // The check gets the same measurer and canvas size as the contents, so the verdict speaks of
    // the same layout as the sentences before it.
    const auto problems = check_board(measurer, board, canvas_size);
    if (problems.empty()) {
        return join_pieces({contents, "Everything fits on screen."});
    }
    std::vector<std::string> sentences;
    for (const auto& problem : problems) {
        sentences.push_back(problem.message);
    }
    // Only a space goes between the messages, so each has to be a whole sentence. Two problems
    // read "Visibility warning: 2 problems." followed by both messages; exactly one drops the s.
    return join_pieces({contents, "Visibility warning: " + std::to_string(problems.size()) +
                                      " problem" + (problems.size() == 1 ? "" : "s") + ". " +
                                      text::join(sentences, " ")});
}

std::string describe_board(wxDC& dc, const Board& board, const wxSize& canvas_size) {
    DcMeasurer measurer(dc);
    return describe_board(measurer, board, canvas_size);
}

// Visibility is checked on the component passed in, while overlaps come from the board and are
// matched by id. Pass one of the board's own components, or the two parts may speak of different
// states; an id that the board does not know yields "No overlaps."
std::string describe_component(TextMeasurer& measurer, const Board& board,
                               const BoardComponent& component, const wxSize& canvas_size) {
    std::vector<std::string> state;
    for (const auto& problem : check_component(measurer, component, canvas_size)) {
        state.push_back(problem.message);
    }
    std::vector<std::string> overlaps;
    for (const Collision& hit : collisions(board)) {
        if (hit.first_id() != component.id && hit.second_id() != component.id) {
            continue;
        }
        const ComponentPtr first = board.get(hit.first_id());
        const ComponentPtr second = board.get(hit.second_id());
        // A lookup may come back empty and both sides are dereferenced below, so such a pair is
        // left out. The wording keeps the pair's order, so this component may be named second.
        if (first && second) {
            overlaps.push_back(describe_collision(*first, *second, hit));
        }
    }
    // The identity and the geometry bring no full stop of their own, so it is added here; the
    // problem messages are joined as they are.
    std::string out = component_identity(component) + ". " + describe_geometry(component) + ". " +
                      (state.empty() ? std::string("Fully visible.") : text::join(state, " "));
    if (overlaps.empty()) {
        out += " No overlaps.";
    } else {
        out += ' ';
        out += text::join(overlaps, " ");
    }
    return out;
}

std::string describe_component(wxDC& dc, const Board& board, const BoardComponent& component,
                               const wxSize& canvas_size) {
    DcMeasurer measurer(dc);
    return describe_component(measurer, board, component, canvas_size);
}

// A short phrase with no position and no final full stop, so a caller can go on after it, as
// describe_component does. It reads only the component's own data and therefore needs no measurer
// or canvas size. Text and questions are cut at 60 here, against 80 and 100 in the board
// description.
std::string component_identity(const BoardComponent& c) {
    return visit(c, overloaded{
        [](const TextComponent& t) {
            return "Text: " + text::double_quoted(preview(t.text, 60, "empty text"));
        },
        [](const TableComponent& t) {
            return "Table, " + std::to_string(t.row_count()) + " rows by " +
                   std::to_string(t.column_count()) + " columns";
        },
        [](const TimerComponent& t) { return style_word(t) + " timer, " + remaining_words(t); },
        [](const ImageComponent& i) {
            return "Image: " + (i.alt_text.empty() ? std::string("no description") : i.alt_text);
        },
        [](const QuestionComponent& q) {
            const std::string cut = text::substr(q.text, 0, 60);
            return "Question: " + (cut.empty() ? std::string("empty") : cut);
        },
        [](const ListComponent& l) {
            return list_words(l) + ", " + std::to_string(l.items.size()) + " items";
        },
        // A clock has nothing to add to its kind's name.
        [](const ClockComponent& clock) {
            // Underscores become spaces, so a kind spelled some_clock reads Some Clock.
            return text::title_case(text::replace_all(clock.kind, "_", " "));
        },
        [](const DateComponent& d) { return "Date, " + d.current_text(); },
        [](const TrafficLightComponent& l) {
            return "Traffic light, " + std::string(state_text(l.state));
        },
        [](const ProgressComponent& p) {
            return "Progress bar, " + p.label_text + ", " + std::to_string(p.value) + " percent";
        },
        [](const RevealComponent& r) {
            return std::string("Reveal card, ") + (r.revealed ? "answer shown" : "answer hidden");
        },
        [](const ScoreboardComponent& s) { return "Scoreboard, " + scores(s); },
        [](const RandomPickerComponent& p) {
            // Without a choice the name stands alone, where the board description says that no
            // pupil is selected.
            return "Random pupil picker" +
                   (p.current_choice.empty() ? std::string() : ", showing " + p.current_choice);
        },
    });
}

}  // namespace lumora
