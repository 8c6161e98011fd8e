/*
 * Builds the small classroom widgets of a board from named values, gives each a one-line spoken or
 * shown label, and writes its state back out. A constructor passes the named values to the base
 * with its kind, then reads its own keys with a default for each; write_fields puts out the same
 * keys, so a saved component can be rebuilt through the same constructor. A key renamed on one
 * side only would silently fall back to its default on reading. Enum values travel as text through
 * two choice tables. The date and the random draw come from the shared sources() object, not
 * directly from the system.
 */
#include "components/models_classroom.h"

#include <array>
#include <ctime>

#include "components/models_choice.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/pymath.h"
#include "core/pytext.h"
#include "core/sources.h"

namespace lumora {

namespace {

// Serves both directions: format_style_text looks up the text for a style and to_format_style the
// style for a text. Changing a text here therefore changes what is written and what already saved
// data is matched against.
constexpr ChoiceTable<DateFormatStyle, 3> FORMAT_STYLES = {{
    {"numeric", DateFormatStyle::Numeric},
    {"long", DateFormatStyle::Long},
    {"weekday", DateFormatStyle::Weekday},
}};
constexpr ChoiceTable<TrafficLightState, 3> STATES = {{
    {"red", TrafficLightState::Red},
    {"amber", TrafficLightState::Amber},
    {"green", TrafficLightState::Green},
}};

// Dates are spoken and shown in English, so the names come from our own tables and never
// from the C library's locale.
constexpr std::array<std::string_view, 12> MONTH_NAMES = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
// Starts at Sunday because tm_wday counts days from Sunday as 0.
constexpr std::array<std::string_view, 7> WEEKDAY_NAMES = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// strftime prints "?" for a broken-down field outside its range; so do we, without reading
// past a table.
template <std::size_t N>
std::string_view name_at(const std::array<std::string_view, N>& names, int index) {
    // The sign test must come first: a negative index cast to size_t would become a huge number,
    // and only the range test after it keeps the read inside the table.
    return index >= 0 && static_cast<std::size_t>(index) < N ? names[index] : "?";
}

// %d and %m: at least two digits, zero-padded.
std::string two_digits(long long v) {
    // 7 gives "07" and 12 stays "12"; a negative value is left unpadded, so -3 gives "-3".
    std::string out = std::to_string(v);
    return v >= 0 && v < 10 ? "0" + out : out;
}

// %Y: the year in decimal (tm_year counts from 1900; widened so a wild value cannot overflow).
std::string year_text(const std::tm& t) { return std::to_string(1900LL + t.tm_year); }

// Formats one broken-down time without changing or checking it. For Tuesday 5 March 2024 the
// styles give "05/03/2024", "5 March 2024" and "Tuesday 5 March 2024".
std::string date_text(const std::tm& t, DateFormatStyle style) {
    const std::string day = two_digits(t.tm_mday);
    const std::string month = std::string(name_at(MONTH_NAMES, t.tm_mon));
    switch (style) {
        case DateFormatStyle::Long: {
            // "%d %B %Y" with the day's leading zero taken off the front.
            const std::string text = day + " " + month + " " + year_text(t);
            // If nothing but zeros were found the search would return npos, which substr rejects
            // with an exception; taking the smaller of it and the size turns that case into an
            // empty result.
            return text.substr(std::min(text.find_first_not_of('0'), text.size()));
        }
        case DateFormatStyle::Weekday: {
            // "%A %d %B %Y"; only the day can put a zero after a blank.
            const std::string text = std::string(name_at(WEEKDAY_NAMES, t.tm_wday)) + " " + day +
                                     " " + month + " " + year_text(t);
            // Works on the whole text because the weekday stands before the day, so the zero is
            // not at the front: "Tuesday 05 March" becomes "Tuesday 5 March", while "Tuesday 10
            // March" has no blank followed by a zero and is unchanged.
            return text::replace_all(text, " 0", " ");
        }
        case DateFormatStyle::Numeric:
            break;
    }
    // tm_mon counts from 0, so March is 2 and needs the added one to print as "03"; adding it as a
    // long long keeps a wild month from overflowing. The numeric style leaves the switch to arrive
    // here.
    return day + "/" + two_digits(1LL + t.tm_mon) + "/" + year_text(t);
}

// The truth test comes before the type test, so an empty text or a zero counts as no names, while
// a non-empty text or another scalar raises TypeError. Entries keep their order and their
// duplicates; a name listed twice is therefore twice as likely to be drawn by choose().
std::vector<std::string> names_from(const Fields* value) {
    std::vector<std::string> out;
    // Absent, none or empty (any value without truth) means no names.
    if (value == nullptr || !truth(*value)) {
        return out;
    }
    // A text is one value, not a list of one-letter names.
    if (!value->is_array()) {
        throw TypeError(std::string("names must be a list, not ") + type_name(*value));
    }
    out.reserve(value->size());
    for (const Fields& entry : *value) {
        // The second argument names the entry for the conversion.
        out.push_back(to_text_field(entry, "each name"));
    }
    return out;
}

}  // namespace

std::string_view format_style_text(DateFormatStyle style) {
    return choice_text(style, FORMAT_STYLES);
}

std::string_view state_text(TrafficLightState state) { return choice_text(state, STATES); }

// Text that matches no table entry becomes Numeric, the same default the component's field has, so
// an unknown style does not stop a board from loading.
DateFormatStyle to_format_style(const Fields& value) {
    return to_choice_enum(value, FORMAT_STYLES, DateFormatStyle::Numeric);
}

TrafficLightState to_traffic_light_state(const Fields& value) {
    return to_choice_enum(value, STATES, TrafficLightState::Green);
}

// ---- ClockComponent ---------------------------------------------------------------------------

ClockComponent::ClockComponent(const Fields& named) : BoardComponent(ComponentKind::clock, named) {
    // These defaults repeat the field initialisers in the class; keep the two in step.
    show_seconds = bool_field(named, "show_seconds", false);
    use_24_hour = bool_field(named, "use_24_hour", true);
}

std::string ClockComponent::label() const { return "Clock"; }

void ClockComponent::write_fields(Fields& out) const {
    out["show_seconds"] = show_seconds;
    out["use_24_hour"] = use_24_hour;
}

// ---- DateComponent ----------------------------------------------------------------------------

DateComponent::DateComponent(const Fields& named) : BoardComponent(ComponentKind::date, named) {
    // The field is assigned only when the key is present; otherwise the initialiser in the class
    // stands.
    if (const Fields* v = find_field(named, "format_style")) {
        format_style = to_format_style(*v);
    }
    font_size = int_field(named, "font_size", 32);
}

std::string DateComponent::current_text() const {
    // Reads the clock on each call and stores nothing, so the text, and the label built from it,
    // change when the local date does.
    return date_text(sources().local_now(), format_style);
}

std::string DateComponent::label() const { return "Date: " + current_text(); }

void DateComponent::write_fields(Fields& out) const {
    // Written as text, which is the form to_format_style matches on the way back in.
    out["format_style"] = format_style_text(format_style);
    out["font_size"] = font_size;
}

// ---- TrafficLightComponent --------------------------------------------------------------------

TrafficLightComponent::TrafficLightComponent(const Fields& named)
    : BoardComponent(ComponentKind::traffic_light, named) {
    if (const Fields* v = find_field(named, "state")) {
        state = to_traffic_light_state(*v);
    }
}

void TrafficLightComponent::cycle() {
    // One call makes one step, chosen from the current state alone, so three calls return to the
    // starting colour.
    switch (state) {
        case TrafficLightState::Green: state = TrafficLightState::Amber; break;
        case TrafficLightState::Amber: state = TrafficLightState::Red; break;
        case TrafficLightState::Red: state = TrafficLightState::Green; break;
    }
}

std::string TrafficLightComponent::label() const {
    return "Traffic light: " + std::string(state_text(state));
}

void TrafficLightComponent::write_fields(Fields& out) const { out["state"] = state_text(state); }

// ---- ProgressComponent ------------------------------------------------------------------------

ProgressComponent::ProgressComponent(const Fields& named)
    : BoardComponent(ComponentKind::progress, named) {
    // Out-of-range input is pulled to the nearest end instead of refused: 150 becomes 100 and -5
    // becomes 0. The field is public, so code that assigns it later has to keep the range itself.
    value = clamp_value<std::int64_t>(int_field(named, "value", 50), 0, 100);
    label_text = text_field(named, "label_text", "Progress");
}

std::string ProgressComponent::label() const {
    return label_text + ": " + std::to_string(value) + " percent";
}

void ProgressComponent::write_fields(Fields& out) const {
    out["value"] = value;
    out["label_text"] = label_text;
}

// ---- RevealComponent --------------------------------------------------------------------------

RevealComponent::RevealComponent(const Fields& named)
    : BoardComponent(ComponentKind::reveal, named) {
    prompt = text_field(named, "prompt", "Reveal");
    answer = text_field(named, "answer", "Answer");
    revealed = bool_field(named, "revealed", false);
    font_size = int_field(named, "font_size", 30);
}

std::string RevealComponent::label() const {
    // Tells only whether the card is open, so the label does not give away the answer.
    return std::string("Reveal card: ") + (revealed ? "answer shown" : "hidden");
}

void RevealComponent::write_fields(Fields& out) const {
    out["prompt"] = prompt;
    out["answer"] = answer;
    out["revealed"] = revealed;
    out["font_size"] = font_size;
}

// ---- ScoreboardComponent ----------------------------------------------------------------------

ScoreboardComponent::ScoreboardComponent(const Fields& named)
    : BoardComponent(ComponentKind::scoreboard, named) {
    left_name = text_field(named, "left_name", "Team A");
    right_name = text_field(named, "right_name", "Team B");
    // Scores are not clamped, so negative ones are kept.
    left_score = int_field(named, "left_score", 0);
    right_score = int_field(named, "right_score", 0);
}

std::string ScoreboardComponent::label() const {
    return "Scoreboard: " + left_name + " " + std::to_string(left_score) + ", " + right_name +
           " " + std::to_string(right_score);
}

void ScoreboardComponent::write_fields(Fields& out) const {
    out["left_name"] = left_name;
    out["right_name"] = right_name;
    out["left_score"] = left_score;
    out["right_score"] = right_score;
}

// ---- RandomPickerComponent --------------------------------------------------------------------

RandomPickerComponent::RandomPickerComponent(const std::vector<std::string>& names_,
                                             const Fields& named)
    : RandomPickerComponent(with_leading(named, "names", Fields(names_))) {}

// The stored choice is read as it is and is not compared with the names, so it may be a name that
// is no longer in the list.
RandomPickerComponent::RandomPickerComponent(const Fields& named)
    : BoardComponent(ComponentKind::random_picker, named) {
    names = names_from(find_field(named, "names"));
    current_choice = text_field(named, "current_choice", "");
}

std::string RandomPickerComponent::choose() {
    // Handled before the draw, since an empty list has no valid index to ask for.
    if (names.empty()) {
        current_choice.clear();
        return current_choice;
    }
    const std::size_t index = sources().random_index(names.size());
    // The index comes from a replaceable-looking source outside this class, so it is checked
    // before it is used; a throw here leaves the previous choice in place.
    if (index >= names.size()) {
        throw IndexError("random choice outside the list of names");
    }
    // The name is copied, so the choice survives later edits to the list.
    current_choice = names[index];
    return current_choice;
}

std::string RandomPickerComponent::label() const {
    std::string out = "Random pupil picker";
    // An empty choice means nothing has been drawn, and the label then leaves out the colon.
    if (!current_choice.empty()) {
        out += ": " + current_choice;
    }
    return out;
}

void RandomPickerComponent::write_fields(Fields& out) const {
    out["names"] = names;
    out["current_choice"] = current_choice;
}

}  // namespace lumora
