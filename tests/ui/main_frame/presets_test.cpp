/*
 * Runs the save-preset and insert-preset commands on a real main frame and checks what the teacher
 * is asked, what is spoken, and what reaches the board, the undo history and the library file.
 * Answers are queued on the prompter before a command runs and taken in order, and each question
 * is recorded in its asked list. A frame has to be made before anything else in it is touched, and
 * saving also needs a selected component. The damage tests write or block the library file
 * themselves and then go through the same two commands.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/listbox.h>

#include "components/visit.h"
#include "core/sources.h"
#include "services/layout/geometry.h"
#include "services/storage/app_paths.h"
#include "support/frame_commands.h"
#include "support/main_frame_fixture.h"
#include "support/test_env.h"

namespace lumora::testing {
namespace {

namespace fs = std::filesystem;

struct PresetsTest : MainFrameTest {
    // The component on the current board, selected as the teacher would have it.
    template <class T>
    std::shared_ptr<T> selected(std::shared_ptr<T> component) {
        // The component goes straight onto the board, past the frame's commands, so the list
        // learns of it only through the refresh that follows. It also leaves no undo step, which
        // the can_undo() check after a save relies on.
        frame->board->add(component);
        frame->refresh_components(true);
        return component;
    }
    void save_preset() {
        run_command(*frame, "Save selected component as reusable preset");
    }
    void insert_preset() {
        run_command(*frame, "Insert reusable component preset");
    }
    std::vector<std::string> preset_names() const { return frame->component_library->names(); }
    // Positions and sizes are fractions of the board: x 0.7 with width 0.3 ends at 1.0, the right
    // edge.
    static std::shared_ptr<TextComponent> text_at(double x, double y, double width, double height) {
        return std::make_shared<TextComponent>(Fields{
            {"text", "Exit ticket"}, {"x", x}, {"y", y}, {"width", width}, {"height", height}});
    }
};

TEST_F(PresetsTest, SavingOffersTheLabelCutTo60AndStoresTheTrimmedName) {
    auto& f = make_frame();
    auto board_score = selected(std::make_shared<ScoreboardComponent>(
        Fields{{"left_name", "The Remarkable Red Team"}, {"right_name", "The Brilliant Blue Team"}}));
    // Guards the test itself: with a label of 60 or less, substr would return it whole and the cut
    // would go unchecked.
    ASSERT_GT(board_score->label().size(), 60u);
    prompter->answer_text("  Exit ticket \n");
    // Taken after the component was added, so the later comparison shows only what saving the
    // preset does to the lesson: nothing.
    const std::string before = f.lesson->to_dict().dump();
    save_preset();

    ASSERT_EQ(prompter->asked.size(), 1u);
    const Ask& ask = prompter->asked[0];
    EXPECT_EQ(ask.kind, "text");
    EXPECT_EQ(ask.text, "Name this reusable component preset");
    EXPECT_EQ(ask.caption, "Save component preset");
    EXPECT_EQ(ask.default_value, wxString::FromUTF8(board_score->label().substr(0, 60)));
    EXPECT_EQ(preset_names(), std::vector<std::string>{"Exit ticket"});
    EXPECT_EQ(spoken->back(), "Saved reusable component preset Exit ticket.");
    EXPECT_EQ(f.lesson->to_dict().dump(), before);
    EXPECT_FALSE(f.history->can_undo());
}

TEST_F(PresetsTest, ANameDifferingOnlyInCaseReplacesThePresetInItsPlaceWithTheNewSpelling) {
    make_frame();
    selected(text_at(0.1, 0.1, 0.3, 0.2));
    // Four saves leave three presets. The fourth name matches the second apart from case, so it
    // takes over index 1 with its own spelling instead of being appended.
    for (const char* name : {"Starter", "Exit ticket", "Plenary", "EXIT TICKET"}) {
        prompter->answer_text(name);
        save_preset();
    }
    EXPECT_EQ(preset_names(), (std::vector<std::string>{"Starter", "EXIT TICKET", "Plenary"}));
    EXPECT_EQ(spoken->back(), "Saved reusable component preset EXIT TICKET.");
}

TEST_F(PresetsTest, NothingSelectedABlankNameOrCancelSaveNothing) {
    make_frame();
    // Drops what was spoken at start-up, so the whole list can be compared and not just its last
    // sentence.
    spoken->clear();
    save_preset();
    EXPECT_EQ(*spoken, std::vector<std::string>{"Select a component to save as a preset."});
    // The refusal comes before the name question, so no answer is queued for this first save.
    EXPECT_TRUE(prompter->asked.empty());

    selected(text_at(0.1, 0.1, 0.3, 0.2));
    spoken->clear();
    // One answer for each of the two saves below: a name that is blank once trimmed, then a
    // cancelled question. Both end without a word.
    prompter->answer_text(" \t ").cancel_text();
    save_preset();
    save_preset();
    EXPECT_TRUE(spoken->empty());
    // Not even an empty library file may be left behind.
    EXPECT_FALSE(fs::exists(component_library_path()));
}

TEST_F(PresetsTest, AnEmptyLibraryIsSaidWithoutAQuestion) {
    make_frame();
    insert_preset();
    EXPECT_EQ(spoken->back(), "No reusable component presets have been saved yet.");
    EXPECT_TRUE(prompter->asked.empty());
}

TEST_F(PresetsTest, InsertedCopiesMoveWhereTheBoardAllowsAndShareThePositionNotTheId) {
    auto& f = make_frame();
    // Saved directly into the library, without the name question. The order of these three lines
    // fixes the rows of the choice: 0 is Right edge, 1 is Corner, 2 is Free.
    f.component_library->save("Right edge", *text_at(0.7, 0.1, 0.3, 0.2));
    f.component_library->save("Corner", *text_at(0.7, 0.8, 0.3, 0.2));
    f.component_library->save("Free", *text_at(0.2, 0.3, 0.3, 0.2));

    prompter->answer_choice(0);
    insert_preset();
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].text, "Choose a reusable component");
    EXPECT_EQ(prompter->asked[0].caption, "Insert component preset");
    const wxArrayString& rows_asked = prompter->asked[0].rows;
    EXPECT_EQ(std::vector<wxString>(rows_asked.begin(), rows_asked.end()),
              (std::vector<wxString>{"Right edge", "Corner", "Free"}));
    auto right = f.board->components.back();
    // An inserted copy is moved by 0.02 along each axis that has room. Here 0.7 + 0.3 is already
    // 1.0, so x stays, while y goes from 0.1 to 0.12.
    EXPECT_DOUBLE_EQ(right->x, 0.7);
    EXPECT_DOUBLE_EQ(right->y, 0.12);
    EXPECT_EQ(spoken->back(),
              "Inserted reusable component Right edge. " + describe_geometry(*right) + ".");
    EXPECT_TRUE(f.history->can_undo());
    EXPECT_EQ(wxWindow::FindFocus(), f.component_list);

    prompter->answer_choice(1);
    insert_preset();
    auto corner = f.board->components.back();
    // Both axes are full, 0.7 + 0.3 and 0.8 + 0.2, so the copy lies exactly where the preset was
    // saved.
    EXPECT_DOUBLE_EQ(corner->x, 0.7);
    EXPECT_DOUBLE_EQ(corner->y, 0.8);

    prompter->answer_choice(2).answer_choice(2);
    insert_preset();
    insert_preset();
    const auto& components = f.board->components;
    ASSERT_EQ(components.size(), 4u);
    const auto& first = components[2];
    const auto& second = components[3];
    EXPECT_DOUBLE_EQ(first->x, 0.22);
    EXPECT_DOUBLE_EQ(first->y, 0.32);
    // The move starts from the position stored in the preset, not from the previous copy, so both
    // copies land on 0.22 and 0.32. Plain equality holds because the same sum is done twice.
    EXPECT_EQ(second->x, first->x);
    EXPECT_EQ(second->y, first->y);
    EXPECT_NE(second->id, first->id);
    EXPECT_EQ(second->id.size(), 10u);
    // The last inserted is on top, and it is the selected row.
    wxArrayInt rows;
    f.component_list->GetSelections(rows);
    // wxArrayInt(1, 3) is one element of value 3, not the pair 1 and 3: only the last of the four
    // rows is selected.
    EXPECT_EQ(rows, wxArrayInt(1, 3));
    // The overlap of the two copies is warned about after the insert sentence.
    EXPECT_EQ(spoken->at(spoken->size() - 2),
              "Inserted reusable component Free. " + describe_geometry(*second) + ".");
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test.
    EXPECT_EQ(spoken->back().rfind("Warning: ", 0), 0u) << spoken->back();
}

TEST_F(PresetsTest, ATimerPresetComesInStoppedWithTheTimeItHadWhenSaved) {
    ScopedSources restore;
    double now = 10.0;
    // The clock reads the local variable by reference, so moving time on is a plain assignment. It
    // must not stay in place after the test, when that variable is gone.
    sources().monotonic = [&now] { return now; };
    auto& f = make_frame();
    auto timer = selected(std::make_shared<TimerComponent>(Fields{{"duration_seconds", 300}}));
    timer->start();
    // Thirty seconds pass while the timer runs, so the preset is saved with 300 - (40 - 10) = 270
    // seconds left.
    now = 40.0;
    prompter->answer_text("Quiet work").answer_choice(0);
    save_preset();
    insert_preset();
    auto copy = as_kind<TimerComponent>(f.board->components.back());
    ASSERT_TRUE(copy);
    // Compares the pointers: the insert must build a new timer and not put the running one on the
    // board again.
    EXPECT_NE(copy, timer);
    EXPECT_FALSE(copy->running);
    EXPECT_DOUBLE_EQ(copy->current_remaining(), 270.0);
}

TEST_F(PresetsTest, APresetThatCannotBeRebuiltIsShownInThePresetErrorBox) {
    auto& f = make_frame();
    // All three entries are valid JSON with a name, so they are still offered as rows; each fails
    // only when its component is rebuilt. The temporary stream closes at the end of this
    // statement, so the file is complete before the first insert.
    std::ofstream(component_library_path()) << R"([
        {"name": "Damaged", "component": {"kind": "random_picker", "names": "Sam"}},
        {"name": "Bad size", "component": {"kind": "text", "font_size": "huge"}},
        {"name": "Unknown", "component": {"kind": "hologram"}}
    ])";
    spoken->clear();
    for (int row : {0, 1, 2}) {
        prompter->answer_choice(row).answer_message(wxOK);
        insert_preset();
    }
    ASSERT_EQ(prompter->asked.size(), 6u);
    // Each round asks twice, the choice and then the error box, so the choices sit at 0, 2 and 4
    // and the boxes at 1, 3 and 5.
    for (int box : {1, 3, 5}) {
        EXPECT_EQ(prompter->asked[box].caption, "Preset error");
        EXPECT_EQ(prompter->asked[box].style, wxOK | wxICON_ERROR);
        EXPECT_FALSE(prompter->asked[box].text.empty());
    }
    EXPECT_EQ(prompter->asked[5].text, "Preset component could not be restored");
    // A failed insert leaves no trace besides its box: no component, no speech and no undo step.
    EXPECT_TRUE(f.board->components.empty());
    EXPECT_TRUE(spoken->empty());
    EXPECT_FALSE(f.history->can_undo());
}

// A damaged library is said when Insert finds it, before the presets that can still be read
// are offered; the next preset saved says it too, keeping the damaged file under a new name.
TEST_F(PresetsTest, ADamagedLibraryIsSaidAndItsReadablePresetsOffered) {
    auto& f = make_frame();
    // Two kinds of damage. Quiz holds the byte 0xff, which cannot occur in UTF-8, and the text
    // breaks off inside the name Count. The literal is split in three because a raw string would
    // keep \xff as four characters.
    const std::string damaged = R"([
  {"name": "Exit ticket", "component": {"kind": "text", "text": "Exit"}},
  {"name": "Quiz", "component": {"kind": "text", "text": ")" "\xff" R"("}},
  {"name": "Warm up", "component": {"kind": "text", "text": "Warm"}},
  {"name": "Count)";
    std::ofstream(component_library_path(), std::ios::binary) << damaged;
    const std::string said = "The preset library is damaged: the presets Quiz and Count could not "
                             "be read.";
    // The warning box comes first and uses up the OK. Row 1 then counts only the readable presets,
    // so it is Warm up and not Quiz.
    prompter->answer_message(wxOK).answer_choice(1);
    insert_preset();
    ASSERT_EQ(prompter->asked.size(), 2u);
    EXPECT_EQ(prompter->asked[0].text.utf8_string(), said);
    EXPECT_EQ(prompter->asked[0].caption, "Preset library damaged");
    EXPECT_EQ(prompter->asked[0].style, wxOK | wxICON_WARNING);
    EXPECT_EQ(prompter->asked[1].kind, "choice");
    ASSERT_EQ(prompter->asked[1].rows.size(), 2u);
    EXPECT_EQ(prompter->asked[1].rows[0], "Exit ticket");
    EXPECT_EQ(prompter->asked[1].rows[1], "Warm up");
    ASSERT_EQ(f.board->components.size(), 1u);
    EXPECT_EQ(as_kind<TextComponent>(f.board->components[0])->text, "Warm");

    // Saving a preset keeps the damaged file beside, under a name no earlier copy has.
    std::ofstream(component_library_path().string() + ".damaged") << "an earlier damage";
    f.refresh_components(true);
    prompter->answer_text("Plenary");
    save_preset();
    EXPECT_EQ(spoken->back(), "Saved reusable component preset Plenary. " + said +
                                  " The damaged file is kept as component-library.json.damaged-2.");
    EXPECT_EQ(read_file(component_library_path().string() + ".damaged"), "an earlier damage");
    // The kept file must match byte for byte, broken parts included, since the rewritten library
    // no longer holds Quiz or Count.
    EXPECT_EQ(read_file(component_library_path().string() + ".damaged-2"), damaged);
    // The readable presets keep their order and the new one is added at the end.
    EXPECT_EQ(preset_names(), (std::vector<std::string>{"Exit ticket", "Warm up", "Plenary"}));
}

// A folder where the library goes is said in the preset error box and spoken; no crash box.
TEST_F(PresetsTest, AFolderInTheLibrarysPlaceIsRefusedWithASentence) {
    auto& f = make_frame();
    // The inner folder makes the blocking folder non-empty, so the check further down can show
    // that its content was left alone.
    fs::create_directories(component_library_path() / "inside");
    selected(text_at(0.1, 0.1, 0.3, 0.2));
    const std::string refusal = "A folder stands where the preset library goes: " +
                                component_library_path().string() + ". Move it away to keep presets.";
    prompter->answer_text("Exit").answer_message(wxOK).answer_message(wxOK);
    save_preset();
    insert_preset();
    // The name question, the box from the save and the box from the insert. The insert stops there
    // and never offers a choice.
    ASSERT_EQ(prompter->asked.size(), 3u);
    EXPECT_EQ(prompter->asked[1].text.utf8_string(), "Could not save the preset: " + refusal);
    EXPECT_EQ(prompter->asked[1].caption, "Preset error");
    EXPECT_EQ(prompter->asked[2].text.utf8_string(), refusal);
    EXPECT_EQ(spoken->back(), refusal);
    EXPECT_TRUE(fs::is_directory(component_library_path() / "inside"));
    // Only the component selected at the start; the refused insert added nothing.
    EXPECT_EQ(f.board->components.size(), 1u);
}

}  // namespace
}  // namespace lumora::testing
