#pragma once
// The small classroom components: clock, date, traffic light, progress bar, reveal card,
// scoreboard and random pupil picker.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "components/models.h"

namespace lumora {

// Closed value sets are held as enums, so no stored state can fall outside them; the
// dictionary form writes the texts below, and the readers take the choice conversion.
enum class DateFormatStyle { Numeric, Long, Weekday };
enum class TrafficLightState { Red, Amber, Green };

// "numeric", "long", "weekday".
std::string_view format_style_text(DateFormatStyle style);
// "red", "amber", "green".
std::string_view state_text(TrafficLightState state);

// The choice conversion of a value into the set: lower-cased text, the default otherwise.
DateFormatStyle to_format_style(const Fields& value);
TrafficLightState to_traffic_light_state(const Fields& value);

class ClockComponent : public BoardComponent {
public:
    explicit ClockComponent(const Fields& named = Fields::object());

    bool show_seconds = false;
    bool use_24_hour = true;

    std::string label() const override;

protected:
    void write_fields(Fields& out) const override;
};

class DateComponent : public BoardComponent {
public:
    explicit DateComponent(const Fields& named = Fields::object());

    DateFormatStyle format_style = DateFormatStyle::Numeric;
    std::int64_t font_size = 32;

    // Today's local date in the component's style, in English whatever the process locale.
    std::string current_text() const;
    std::string label() const override;

protected:
    void write_fields(Fields& out) const override;
};

class TrafficLightComponent : public BoardComponent {
public:
    explicit TrafficLightComponent(const Fields& named = Fields::object());

    TrafficLightState state = TrafficLightState::Green;

    // Steps green, amber, red, then green again.
    void cycle();
    std::string label() const override;

protected:
    void write_fields(Fields& out) const override;
};

class ProgressComponent : public BoardComponent {
public:
    explicit ProgressComponent(const Fields& named = Fields::object());

    std::int64_t value = 50;  // percent, kept within 0 to 100 by the constructor
    std::string label_text = "Progress";

    std::string label() const override;

protected:
    void write_fields(Fields& out) const override;
};

class RevealComponent : public BoardComponent {
public:
    explicit RevealComponent(const Fields& named = Fields::object());

    std::string prompt = "Reveal";
    std::string answer = "Answer";
    bool revealed = false;
    std::int64_t font_size = 30;

    std::string label() const override;

protected:
    void write_fields(Fields& out) const override;
};

class ScoreboardComponent : public BoardComponent {
public:
    explicit ScoreboardComponent(const Fields& named = Fields::object());

    std::string left_name = "Team A";
    std::string right_name = "Team B";
    std::int64_t left_score = 0;
    std::int64_t right_score = 0;

    std::string label() const override;

protected:
    void write_fields(Fields& out) const override;
};

class RandomPickerComponent : public BoardComponent {
public:
    explicit RandomPickerComponent(const Fields& named = Fields::object());
    RandomPickerComponent(const std::vector<std::string>& names_,
                          const Fields& named = Fields::object());

    std::vector<std::string> names;
    std::string current_choice;

    // Draws one of the names, each entry equally likely, and keeps it as the current choice;
    // with no names the choice becomes empty. Returns the new choice.
    std::string choose();
    std::string label() const override;

protected:
    void write_fields(Fields& out) const override;
};

}  // namespace lumora
