// The table that ties each kind text to its record type; the dictionary-form reader uses it.
#include <utility>

#include "components/components.h"

namespace lumora {

namespace {

using Factory = ComponentPtr (*)(Fields&&);

template <typename T>
ComponentPtr make(Fields&& named) {
    return std::make_shared<T>(std::move(named));
}

const std::pair<std::string_view, Factory> KIND_TABLE[] = {
    {"text", make<TextComponent>},
    {"table", make<TableComponent>},
    {"image", make<ImageComponent>},
    {"timer", make<TimerComponent>},
    {"question", make<QuestionComponent>},
    {"list", make<ListComponent>},
    {"clock", make<ClockComponent>},
    {"date", make<DateComponent>},
    {"traffic_light", make<TrafficLightComponent>},
    {"progress", make<ProgressComponent>},
    {"reveal", make<RevealComponent>},
    {"scoreboard", make<ScoreboardComponent>},
    {"random_picker", make<RandomPickerComponent>},
};

}  // namespace

ComponentPtr make_component(std::string_view kind, const Fields& named) {
    return make_component(kind, Fields(named));
}

ComponentPtr make_component(std::string_view kind, Fields&& named) {
    for (const auto& [text, factory] : KIND_TABLE) {
        if (text == kind) {
            return factory(std::move(named));
        }
    }
    return nullptr;
}

}  // namespace lumora
