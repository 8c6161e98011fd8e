#include "services/layout/layout.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <unordered_map>

#include "core/pymath.h"
#include "core/pytext.h"
#include "services/layout/measure_runs.h"

namespace lumora {

namespace {

// Pixel sums are taken in 64 bits and stored saturated, so no geometry or font size can make
// them wrap.
int sat(std::int64_t v) {
    return static_cast<int>(clamp_value<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
}

std::int64_t sat_add(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (__builtin_add_overflow(a, b, &out)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
    }
    return out;
}

std::int64_t sat_mul(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (__builtin_mul_overflow(a, b, &out)) {
        return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min()
                                  : std::numeric_limits<std::int64_t>::max();
    }
    return out;
}

int font_points(std::int64_t size) {
    return static_cast<int>(
        std::max<std::int64_t>(8, std::min<std::int64_t>(MAX_FONT_POINTS, size)));
}

wxFont make_font(std::int64_t size, bool bold, bool italic, bool underline) {
    wxFont font(wxFontInfo(font_points(size)).Family(wxFONTFAMILY_SWISS));
    font.SetWeight(bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    font.SetStyle(italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
    font.SetUnderlined(underline);
    return font;
}

bool has_own_size(const TextStyleSpan* span) {
    return span && span->font_size && *span->font_size != 0;
}

const std::u32string AG = U"Ag";

}  // namespace

// ---- Rectangles and fonts ---------------------------------------------------------------------

wxRect component_rect(const BoardComponent& component, int width, int height) {
    const double w = static_cast<double>(width);
    const double h = static_cast<double>(height);
    const int left = trunc_px(component.x * w);
    const int top = trunc_px(component.y * h);
    const int pixel_width = std::max(1, trunc_px(component.width * w));
    const int pixel_height = std::max(1, trunc_px(component.height * h));
    return {left, top, pixel_width, pixel_height};
}

bool component_is_on_canvas(const wxRect& rect, int width, int height) {
    // The surface contains the top-left and the bottom-right pixel; in 64 bits so a rectangle
    // at the edge of the int range cannot wrap.
    auto contains = [&](std::int64_t px, std::int64_t py) {
        return 0 <= px && px < width && 0 <= py && py < height;
    };
    const std::int64_t right = static_cast<std::int64_t>(rect.x) + rect.width - 1;
    const std::int64_t bottom = static_cast<std::int64_t>(rect.y) + rect.height - 1;
    return contains(rect.x, rect.y) && contains(right, bottom);
}

wxFont font_for_text(const TextComponent& component, const TextStyleSpan* span) {
    const std::int64_t size = has_own_size(span) ? *span->font_size : component.font_size;
    const bool bold = component.bold || (span && span->bold);
    const bool italic = span && span->italic;
    const bool underline = component.underline || (span && span->underline);
    return make_font(size, bold, italic, underline);
}

wxFont plain_font(std::int64_t size, bool bold, bool underline) {
    return make_font(size, bold, false, underline);
}

// ---- Text layout ------------------------------------------------------------------------------

namespace {

struct Measured {
    const TextStyleSpan* span;
    std::int64_t width;
    std::int64_t height;
    std::int64_t glyph_height;
};

// The measures of single code points, by style run. The font is a function of the span alone
// and a measurer answers a (font, text) pair alike every time, so a long text asks its measurer
// once for each distinct character of a run instead of once for each character.
class CharMemo {
public:
    const Measured* find(const TextStyleSpan* span, char32_t cp) {
        Table& t = table(span);
        if (cp < t.ascii.size()) {
            return t.known[cp] ? &t.ascii[cp] : nullptr;
        }
        const auto found = t.others.find(cp);
        return found == t.others.end() ? nullptr : &found->second;
    }

    void keep(const TextStyleSpan* span, char32_t cp, const Measured& measured) {
        Table& t = table(span);
        if (cp < t.ascii.size()) {
            t.ascii[cp] = measured;
            t.known[cp] = true;
            return;
        }
        // A run of very many distinct characters starts over rather than growing on.
        if (t.others.size() >= MAX_OTHERS) {
            t.others.clear();
        }
        t.others.emplace(cp, measured);
    }

private:
    static constexpr std::size_t MAX_OTHERS = 1 << 16;
    static constexpr std::size_t MAX_RUNS = 64;
    struct Table {
        std::array<Measured, 128> ascii{};
        std::array<bool, 128> known{};
        std::unordered_map<char32_t, Measured> others;
    };

    Table& table(const TextStyleSpan* span) {
        if (last_ && span == last_span_) {
            return *last_;
        }
        if (tables_.size() >= MAX_RUNS && !tables_.contains(span)) {
            tables_.clear();
        }
        last_span_ = span;
        last_ = &tables_[span];
        return *last_;
    }

    std::unordered_map<const TextStyleSpan*, Table> tables_;
    const TextStyleSpan* last_span_ = nullptr;
    Table* last_ = nullptr;
};

// Extent of one line from its glyphs' own heights, not from the line height.
struct Extent {
    std::int64_t top;
    std::int64_t bottom;
};

// Where a layout that only its glyphs are wanted of may stop: once a line starts so far below
// the rectangle that not even the tallest piece of the text could reach back into it.
struct StopBelow {
    std::int64_t tallest = 1;                   // the greatest glyph height of any piece
    const TextStyleSpan* last_span = nullptr;   // the style of the text's last piece
    bool has_last = false;                      // whether the text has a piece at all
};

// Lays the text out whole, so that every count and every clipping figure is of all its lines,
// but keeps only the glyphs whose ink can reach the rectangle (the drawing is clipped to it):
// a long text far past its box costs its counting, not its glyphs.
class TextLayouter {
public:
    TextLayouter(TextMeasurer& measurer, const TextComponent& component, const wxRect& rect,
                 std::u32string_view text, CharMemo& memo,
                 std::optional<StopBelow> stop = std::nullopt)
        : m_(measurer),
          c_(component),
          rect_(rect),
          text_(text),
          paint_right_(static_cast<std::int64_t>(rect.x) + rect.width),
          paint_bottom_(static_cast<std::int64_t>(rect.y) + rect.height),
          memo_(memo),
          stop_(stop) {}

    // Sets the margins and the base line height up; run does it first.
    void begin();
    TextLayout run();
    // True when the run stopped below the rectangle (a StopBelow was given); its figures are
    // then of the lines before the stop only.
    bool stopped() const { return stopped_; }

    // The measures of one code point in the given style, as a piece of its own; after begin.
    Measured measure_code_point(const TextStyleSpan* span, char32_t cp) {
        if (const Measured* known = memo_.find(span, cp)) {
            return *known;
        }
        const Measured out = measure_new(span, std::u32string_view(&cp, 1));
        memo_.keep(span, cp, out);
        return out;
    }

private:
    // Selects the font of a span; the font is a function of the span alone, so a run of
    // characters in one span selects it once.
    void select(const TextStyleSpan* span) {
        if (selected_ && selected_span_ == span) {
            return;
        }
        m_.set_font(font_for_text(c_, span));
        selected_ = true;
        selected_span_ = span;
    }

    // Measures the piece [position, end) in the style of its first code point.
    Measured measure_piece(std::size_t position, std::size_t end) {
        const TextStyleSpan* span = c_.style_at(static_cast<std::int64_t>(position));
        if (end - position == 1) {
            return measure_code_point(span, text_[position]);
        }
        return measure_new(span, text_.substr(position, end - position));
    }

    Measured measure_new(const TextStyleSpan* span, std::u32string_view piece) {
        select(span);
        const wxSize extent = m_.text_extent(piece);
        const std::int64_t tw = extent.GetWidth();
        const std::int64_t th = extent.GetHeight();
        const std::int64_t glyph_height = has_own_size(span)
                                              ? std::max(th, sat_add(*span->font_size, 6))
                                              : std::max(th, base_line_height_);
        return Measured{span, std::max<std::int64_t>(1, tw), std::max<std::int64_t>(1, th),
                        glyph_height};
    }

    // Whether a glyph's ink can reach the rectangle: as the drawing judges it, the glyph's box
    // grown by its height. Glyphs start at the left and top margins, so only the right and the
    // bottom edges can leave one out.
    bool reaches_rect(std::int64_t x, std::int64_t y, std::int64_t height) const {
        return x - height < paint_right_ && y - height < paint_bottom_;
    }

    void place(std::size_t position, std::size_t end, const Measured& g);
    void new_line() {
        finish_line();
        max_bottom_ = std::max(max_bottom_, sat_add(line_top_, line_height_));
        line_top_ = sat_add(line_top_, line_height_);
        ++line_index_;
        x_ = x0_;
        line_height_ = base_line_height_;
    }
    // Counts the line just laid out into the clipping figures, and lets its glyphs go when it
    // is kept whole and none of them can be seen.
    void finish_line();
    void count_line(const Extent& extent, bool has_glyphs);
    void clipping_report(TextLayout& out);

    TextMeasurer& m_;
    const TextComponent& c_;
    wxRect rect_;
    std::u32string_view text_;
    std::int64_t paint_right_;
    std::int64_t paint_bottom_;
    CharMemo& memo_;
    std::optional<StopBelow> stop_;
    bool stopped_ = false;

    bool selected_ = false;
    const TextStyleSpan* selected_span_ = nullptr;
    // Pieces are ordered visually a whole line at a time, so such a text keeps whole lines until
    // the order is known.
    bool whole_lines_ = false;

    std::int64_t x0_ = 0;
    std::int64_t content_right_ = 0;
    std::int64_t line_top_ = 0;
    std::int64_t x_ = 0;
    int line_index_ = 0;
    std::int64_t max_right_ = 0;
    std::int64_t max_bottom_ = 0;
    std::int64_t ag_height_ = 0;
    std::int64_t base_line_height_ = 0;
    std::int64_t line_height_ = 0;
    std::vector<GlyphLayout> glyphs_;
    bool has_last_placed_ = false;
    const TextStyleSpan* last_placed_span_ = nullptr;

    // The line being laid out.
    bool line_has_glyphs_ = false;
    Extent line_extent_{0, 0};
    std::size_t line_first_kept_ = 0;
    bool line_reaches_rect_ = false;
    std::int64_t line_horizontal_ = 0;
    // Every glyph placed, kept or not.
    std::size_t placed_ = 0;
    // Line 0 without glyphs is judged at the end: by its "Ag" height when the text has no
    // glyph at all, by its top when it has.
    std::optional<std::int64_t> bare_first_line_top_;

    // The clipping figures, line by line in order.
    std::int64_t horizontal_ = 0;
    int visible_lines_ = 0;
    std::int64_t vertical_ = 0;
    std::optional<int> first_clipped_index_;
    Extent first_clipped_{0, 0};
};

void TextLayouter::place(std::size_t position, std::size_t end, const Measured& g) {
    const std::int64_t x = sat(x_);
    const std::int64_t y = sat(line_top_);
    const std::int64_t width = sat(g.width);
    const std::int64_t height = sat(g.height);
    ++placed_;
    has_last_placed_ = true;
    last_placed_span_ = g.span;
    line_horizontal_ = std::max(line_horizontal_, x + width - paint_right_);
    const std::int64_t bottom = y + height;
    if (!line_has_glyphs_) {
        line_extent_ = Extent{y, bottom};
        line_has_glyphs_ = true;
    } else {
        line_extent_.top = std::min(line_extent_.top, y);
        line_extent_.bottom = std::max(line_extent_.bottom, bottom);
    }
    const bool reaches = reaches_rect(x, y, height);
    line_reaches_rect_ = line_reaches_rect_ || reaches;
    if (!whole_lines_ && !reaches) {
        return;
    }
    glyphs_.push_back(GlyphLayout{
        static_cast<std::int64_t>(position),
        end - position == 1 ? text::to_utf8(text_[position])
                            : text::to_utf8(std::u32string_view(text_).substr(position, end - position)),
        static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
        static_cast<int>(height), line_index_,
        g.span ? std::optional<TextStyleSpan>(*g.span) : std::nullopt,
        static_cast<std::int64_t>(end - position)});
}

void TextLayouter::count_line(const Extent& extent, bool has_glyphs) {
    if (extent.bottom <= paint_bottom_) {
        ++visible_lines_;
    }
    if (!has_glyphs) {
        return;
    }
    vertical_ = std::max(vertical_, extent.bottom - paint_bottom_);
    if (!first_clipped_index_ && extent.bottom - paint_bottom_ > 2) {
        first_clipped_index_ = line_index_;
        first_clipped_ = extent;
    }
}

void TextLayouter::finish_line() {
    if (line_has_glyphs_) {
        count_line(line_extent_, true);
    } else if (line_index_ == 0) {
        bare_first_line_top_ = line_top_;
    } else {
        count_line(Extent{line_top_, line_top_}, false);
    }
    if (whole_lines_) {
        // The visual order can move a piece anywhere on its line, so a line is kept whole until
        // it is ordered: when any of its glyphs can be seen, or when its right end passes the
        // int range, where the ordered positions saturate differently.
        const bool saturates = x_ > std::numeric_limits<int>::max();
        if (!line_reaches_rect_ && !saturates) {
            glyphs_.resize(line_first_kept_);
            horizontal_ = std::max(horizontal_, line_horizontal_);
        }
        line_first_kept_ = glyphs_.size();
    } else {
        horizontal_ = std::max(horizontal_, line_horizontal_);
    }
    line_has_glyphs_ = false;
    line_reaches_rect_ = false;
    line_horizontal_ = 0;
}

void TextLayouter::begin() {
    const std::int64_t rx = rect_.x;
    const std::int64_t ry = rect_.y;
    x0_ = rx + TEXT_PADDING;
    content_right_ = rx + rect_.width - TEXT_PADDING;
    line_top_ = ry + TEXT_PADDING;
    x_ = x0_;
    max_right_ = x0_;
    max_bottom_ = line_top_;

    select(nullptr);
    ag_height_ = m_.text_extent(AG).GetHeight();
    base_line_height_ = std::max(ag_height_ + 5, sat_add(c_.font_size, 6));
    line_height_ = base_line_height_;
}

TextLayout TextLayouter::run() {
    begin();
    const std::int64_t rx = rect_.x;
    const std::int64_t ry = rect_.y;
    const bool wrap = c_.wrap_mode == "wrap";
    const std::size_t n = text_.size();
    const TextPieces pieces(text_, [this](std::size_t i) {
        return c_.style_at(static_cast<std::int64_t>(i)) !=
               c_.style_at(static_cast<std::int64_t>(i) - 1);
    });
    const bool simple = pieces.simple();
    whole_lines_ = pieces.bidirectional();
    const std::int64_t line_room = content_right_ - x0_;
    // Inside a shaped word too wide for any line, its clusters are placed one by one up to here.
    std::size_t split_until = 0;
    for (std::size_t i = 0; i < n;) {
        // Every later piece lies on this line or below it.
        if (stop_ && sat(line_top_) - stop_->tallest >= paint_bottom_) {
            stopped_ = true;
            break;
        }
        if (const std::size_t breaks = line_break_length(text_, i); breaks != 0) {
            new_line();
            i += breaks;
            continue;
        }
        if (wrap && pieces.starts_word(i)) {
            std::int64_t word_width = 0;
            for (std::size_t j = i; j < n && !text::is_space(text_[j]);) {
                // Inside a word there is no line break, so a simple text's pieces are single.
                const std::size_t end = simple ? j + 1 : pieces.end_of(j);
                word_width = sat_add(word_width, measure_piece(j, end).width);
                j = end;
            }
            if (x_ > x0_ && sat_add(x_, word_width) > content_right_) {
                new_line();
            }
        }
        std::size_t end = simple            ? i + 1
                          : i < split_until ? pieces.cluster_end(i)
                                            : pieces.end_of(i);
        Measured g = measure_piece(i, end);
        if (!simple && wrap && g.width > line_room && pieces.cluster_end(i) < end) {
            split_until = end;
            end = pieces.cluster_end(i);
            g = measure_piece(i, end);
        }
        if (wrap && x_ > x0_ && sat_add(x_, g.width) > content_right_) {
            new_line();
        }
        line_height_ = std::max(line_height_, g.glyph_height);
        place(i, end, g);
        x_ = sat_add(x_, g.width);
        max_right_ = std::max(max_right_, x_);
        max_bottom_ = std::max(max_bottom_, sat_add(line_top_, line_height_));
        i = end;
    }
    finish_line();
    // The measurer is left holding the font of the last piece placed, as if every piece had
    // been measured in turn.
    if (stopped_) {
        select(stop_->has_last ? stop_->last_span : nullptr);
    } else {
        select(has_last_placed_ ? last_placed_span_ : nullptr);
    }
    if (whole_lines_) {
        order_lines_visually(text_, glyphs_);
        for (const auto& g : glyphs_) {
            horizontal_ = std::max(horizontal_, static_cast<std::int64_t>(g.x) + g.width - paint_right_);
        }
        std::erase_if(glyphs_, [this](const GlyphLayout& g) {
            return !reaches_rect(g.x, g.y, g.height);
        });
    }

    TextLayout out{};
    out.rect = rect_;
    out.line_count = line_index_ + 1;
    if (text_.empty()) {
        max_bottom_ = sat_add(line_top_, base_line_height_);
    }
    out.required_width = sat(std::max<std::int64_t>(0, sat_add(max_right_, TEXT_PADDING - rx)));
    out.required_height = sat(std::max<std::int64_t>(0, sat_add(max_bottom_, TEXT_PADDING - ry)));
    clipping_report(out);
    out.glyphs = std::move(glyphs_);
    return out;
}

void TextLayouter::clipping_report(TextLayout& out) {
    out.horizontal_overflow_pixels = sat(horizontal_);
    out.clipped_horizontally = horizontal_ > 2;

    if (bare_first_line_top_) {
        // Line 0 comes before every other line, so counting it last changes no figure but the
        // first clipped line, which only it can be when the text has no glyph.
        const std::int64_t top = *bare_first_line_top_;
        if (placed_ == 0) {
            const int index = line_index_;
            line_index_ = 0;
            count_line(Extent{top, sat_add(top, ag_height_)}, true);
            line_index_ = index;
        } else {
            count_line(Extent{top, top}, false);
        }
    }
    out.visible_line_count = std::min(out.line_count, visible_lines_);
    out.vertical_overflow_pixels = sat(vertical_);
    out.clipped_vertically = first_clipped_index_.has_value();
    out.clipped_line_index = first_clipped_index_;
    if (first_clipped_index_) {
        const std::int64_t total =
            std::max<std::int64_t>(1, first_clipped_.bottom - first_clipped_.top);
        const std::int64_t visible_height =
            std::max<std::int64_t>(0, std::min(total, paint_bottom_ - first_clipped_.top));
        out.clipped_line_visible_fraction = std::max(
            0.0, std::min(1.0, static_cast<double>(visible_height) / static_cast<double>(total)));
    }
}

}  // namespace

TextLayout layout_text(TextMeasurer& measurer, const TextComponent& component, const wxRect& rect) {
    const std::u32string text = text::to_u32(component.text);
    CharMemo memo;
    return TextLayouter(measurer, component, rect, text, memo).run();
}

std::vector<GlyphLayout> shown_glyphs(TextMeasurer& measurer, const TextComponent& component,
                                      const wxRect& rect) {
    const std::string_view utf8 = component.text;
    CharMemo memo;
    // One pass over the text finds the tallest piece and the last piece's style. A text that
    // needs shaping or reordering is laid out whole.
    StopBelow stop;
    {
        TextLayouter probe(measurer, component, rect, {}, memo);
        probe.begin();
        std::int64_t index = 0;
        for (std::size_t i = 0; i < utf8.size(); ++index) {
            const char32_t cp = text::next_code_point(utf8, i);
            if (!lone(cp)) {
                return layout_text(measurer, component, rect).glyphs;
            }
            if (cp == U'\n' || cp == U'\r') {
                continue;
            }
            const TextStyleSpan* span = component.style_at(index);
            stop.tallest = std::max<std::int64_t>(stop.tallest,
                                                  sat(probe.measure_code_point(span, cp).height));
            stop.last_span = span;
            stop.has_last = true;
        }
    }
    // Then ever longer starts of the text, until one holds the stop. A start ends after a blank
    // that is no carriage return, so that every word and line break in it is whole and it is
    // laid out as the whole text is.
    constexpr std::size_t FIRST_START = 1 << 14;
    std::u32string start;
    std::size_t read = 0;
    std::size_t wanted = FIRST_START;
    while (true) {
        while (read < utf8.size() &&
               (start.size() < wanted || !text::is_space(start.back()) || start.back() == U'\r')) {
            start.push_back(text::next_code_point(utf8, read));
        }
        TextLayouter layouter(measurer, component, rect, start, memo, stop);
        TextLayout out = layouter.run();
        if (layouter.stopped() || read == utf8.size()) {
            return std::move(out.glyphs);
        }
        wanted = start.size() * 4;
    }
}

TextLayout layout_text(wxDC& dc, const TextComponent& component, const wxRect& rect) {
    DcMeasurer measurer(dc);
    return layout_text(measurer, component, rect);
}

// ---- Table layout -----------------------------------------------------------------------------

namespace {

std::vector<std::u32string> split_at(const std::u32string& s, char32_t sep) {
    std::vector<std::u32string> pieces(1);
    for (char32_t ch : s) {
        if (ch == sep) {
            pieces.emplace_back();
        } else {
            pieces.back().push_back(ch);
        }
    }
    return pieces;
}

// The paragraphs of cell text: a line feed, a carriage return or the two together end one.
std::vector<std::u32string> paragraphs_of(const std::u32string& s) {
    std::vector<std::u32string> pieces(1);
    for (std::size_t i = 0; i < s.size();) {
        if (const std::size_t breaks = line_break_length(s, i); breaks != 0) {
            pieces.emplace_back();
            i += breaks;
        } else {
            pieces.back().push_back(s[i++]);
        }
    }
    return pieces;
}

std::vector<std::u32string> wrap_u32(TextMeasurer& m, const std::u32string& text,
                                     std::int64_t max_width) {
    if (text.empty()) {
        return {std::u32string()};
    }
    max_width = std::max<std::int64_t>(1, max_width);
    auto width = [&](const std::u32string& s) {
        return static_cast<std::int64_t>(m.text_extent(s).GetWidth());
    };
    std::vector<std::u32string> lines;
    for (const auto& paragraph : paragraphs_of(text)) {
        if (paragraph.empty()) {
            lines.emplace_back();
            continue;
        }
        std::u32string current;
        for (const auto& word : split_at(paragraph, U' ')) {
            std::u32string candidate = current.empty() ? word : current + U' ' + word;
            if (width(candidate) <= max_width) {
                current = std::move(candidate);
                continue;
            }
            if (!current.empty()) {
                lines.push_back(current);
            }
            // A word too wide is broken between grapheme clusters, never inside one.
            std::u32string chunk;
            const TextPieces pieces(word, [](std::size_t) { return false; });
            for (std::size_t i = 0; i < word.size();) {
                const std::size_t end = pieces.cluster_end(i);
                const std::u32string_view cluster = std::u32string_view(word).substr(i, end - i);
                std::u32string candidate_chunk = chunk;
                candidate_chunk += cluster;
                if (!chunk.empty() && width(candidate_chunk) > max_width) {
                    lines.push_back(chunk);
                    chunk = std::u32string(cluster);
                } else {
                    chunk = std::move(candidate_chunk);
                }
                i = end;
            }
            current = std::move(chunk);
        }
        if (!current.empty() || lines.empty()) {
            lines.push_back(current);
        }
    }
    return lines;
}

}  // namespace

namespace detail {

std::vector<std::string> wrap_plain_text(TextMeasurer& measurer, std::string_view text,
                                         std::int64_t max_width) {
    std::vector<std::string> out;
    for (const auto& line : wrap_u32(measurer, text::to_u32(text), max_width)) {
        out.push_back(text::to_utf8(line));
    }
    return out;
}

}  // namespace detail

TableLayout layout_table(TextMeasurer& measurer, const TableComponent& component,
                         const wxRect& rect) {
    const auto& rows = component.rows;
    TableLayout out{};
    out.rect = rect;
    out.row_count = sat(component.row_count());
    out.column_count = sat(component.column_count());
    if (out.row_count == 0 || out.column_count == 0) {
        return out;
    }
    const std::size_t columns = static_cast<std::size_t>(out.column_count);

    measurer.set_font(plain_font(component.font_size));
    const std::int64_t line_height = std::max(1, measurer.text_extent(AG).GetHeight());
    const std::int64_t minimum_row_height = line_height + 2 * TABLE_CELL_PADDING_Y;
    const std::int64_t column_width =
        std::max<std::int64_t>(1, floor_div(rect.width, out.column_count));
    const std::int64_t text_width_limit =
        std::max<std::int64_t>(1, column_width - 2 * TABLE_CELL_PADDING_X);

    auto cell_text = [&](const std::vector<std::string>& row,
                         std::size_t column) -> const std::string& {
        static const std::string empty;
        return column < row.size() ? row[column] : empty;
    };
    // Columns start every column_width pixels; those starting at or past the right edge are
    // never seen, however narrow.
    const std::size_t shown_columns = static_cast<std::size_t>(std::min<std::int64_t>(
        out.column_count, std::max<std::int64_t>(1, (static_cast<std::int64_t>(rect.width) + column_width - 1) / column_width)));

    // Rows in order, each wrapped once, until one does not fit: it is the last that can show
    // (in part), since no later row is visible. The rows after it are only counted, so a table
    // costs what its box can show. A row is as tall as its tallest cell, hidden columns
    // included, and the clipped cells of a visible row are counted in every column.
    std::int64_t y = rect.y;
    int visible_rows = 0;
    for (std::size_t row_index = 0; row_index < rows.size(); ++row_index) {
        if (y - rect.y >= rect.height) {
            break;  // the rows above fill the box: no later row reaches it
        }
        const auto& row = rows[row_index];
        std::vector<std::vector<std::u32string>> wrapped_row;
        wrapped_row.reserve(columns);
        std::vector<std::int64_t> widest_row;
        widest_row.reserve(columns);
        std::size_t max_lines = 1;
        for (std::size_t column = 0; column < columns; ++column) {
            auto lines = wrap_u32(measurer, text::to_u32(cell_text(row, column)), text_width_limit);
            std::int64_t widest = 0;
            for (const auto& line : lines) {
                widest = std::max<std::int64_t>(widest, measurer.text_extent(line).GetWidth());
            }
            max_lines = std::max(max_lines, lines.size());
            wrapped_row.push_back(std::move(lines));
            widest_row.push_back(widest);
        }
        const std::int64_t lines_height = sat_add(
            sat_mul(static_cast<std::int64_t>(max_lines), line_height), 2 * TABLE_CELL_PADDING_Y);
        const std::int64_t rh = std::max(minimum_row_height, lines_height);
        const bool visible = sat_add(y - rect.y, rh) <= rect.height;
        for (std::size_t column = 0; column < columns; ++column) {
            const bool clipped = widest_row[column] > text_width_limit;
            if (clipped && visible) {
                ++out.clipped_cells;
            }
            if (column >= shown_columns) {
                continue;
            }
            const auto& lines = wrapped_row[column];
            std::vector<std::string> wrapped;
            wrapped.reserve(lines.size());
            for (const auto& line : lines) {
                wrapped.push_back(text::to_utf8(line));
            }
            const std::int64_t x = rect.x + static_cast<std::int64_t>(column) * column_width;
            out.cells.push_back(
                TableCellLayout{static_cast<int>(row_index), static_cast<int>(column),
                                wxRect(sat(x), sat(y), sat(column_width), sat(rh)),
                                cell_text(row, column), sat(widest_row[column]),
                                sat(sat_mul(static_cast<std::int64_t>(lines.size()), line_height)),
                                std::move(wrapped), clipped});
        }
        out.row_heights.push_back(sat(rh));
        y = sat_add(y, rh);
        if (!visible) {
            break;
        }
        ++visible_rows;
    }

    out.row_height = sat(minimum_row_height);
    out.column_width = sat(column_width);
    out.visible_row_count = visible_rows;
    out.clipped_rows = std::max(0, out.row_count - visible_rows);
    return out;
}

TableLayout layout_table(wxDC& dc, const TableComponent& component, const wxRect& rect) {
    DcMeasurer measurer(dc);
    return layout_table(measurer, component, rect);
}

}  // namespace lumora
