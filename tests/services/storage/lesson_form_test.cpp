/*
 * Tests a form of a lesson in which image text is replaced by empty strings while its buffers stay
 * reachable through the form. One test compares the form's fields with the lesson's and looks up
 * the held buffers, before and after a move. The other runs a series of edits through two
 * histories and a saved-state check, working from the form and from the lesson side by side.
 */
#include "services/storage/lesson_form.h"

#include <gtest/gtest.h>

#include <functional>

#include "components/components.h"
#include "services/storage/document_state.h"
#include "services/storage/history.h"

namespace lumora {
namespace {

TEST(LessonForm, LeavesOutImageTextAndHoldsItsBuffer) {
    Lesson lesson;
    auto image = std::make_shared<ImageComponent>(std::string("YWI="));
    auto blank = std::make_shared<ImageComponent>(std::string(""));
    lesson.boards[0]->add(std::make_shared<TextComponent>("x"));
    lesson.boards[0]->add(image);
    lesson.boards[0]->add(blank);
    lesson.boards[static_cast<std::size_t>(lesson.add_board())]->add(
        std::make_shared<ImageComponent>(std::string("Yw==")));
    // Taken before the form exists, so the later comparisons show that the lesson and the form
    // share this same buffer, not an equal copy.
    const auto buffer = image->data_base64.buffer();

    const LessonForm form(lesson);
    // The lesson keeps its text while the form lives.
    EXPECT_EQ(image->data_base64.buffer(), buffer);
    const Fields& first = form.fields()["boards"][0]["components"];
    // The blank image's field is an empty string too, yet it finds no text below: the lookup
    // depends on which field is handed in, not on its value.
    EXPECT_EQ(first[1]["data_base64"], "");
    ASSERT_NE(form.image_text(first[1]["data_base64"]), nullptr);
    EXPECT_EQ(*form.image_text(first[1]["data_base64"]), buffer);
    EXPECT_EQ(form.image_text(first[2]["data_base64"]), nullptr);  // no text to hold
    EXPECT_EQ(form.image_text(first[0]["text"]), nullptr);
    const Fields& second = form.fields()["boards"][1]["components"][0]["data_base64"];
    ASSERT_NE(form.image_text(second), nullptr);
    EXPECT_EQ(**form.image_text(second), "Yw==");

    // Only the two images with text are emptied by hand; the blank one already matches. Equality
    // then proves that nothing else was left out.
    Fields full = lesson.to_dict();
    full["boards"][0]["components"][1]["data_base64"] = "";
    full["boards"][1]["components"][0]["data_base64"] = "";
    EXPECT_EQ(full, form.fields());

    // Moved, it still finds its text.
    LessonForm taken(lesson);
    const LessonForm moved(std::move(taken));
    EXPECT_EQ(**moved.image_text(moved.fields()["boards"][1]["components"][0]["data_base64"]),
              "Yw==");
}

// A command takes the form once and hands it to both; their answers are those for the lesson.
TEST(LessonForm, OneFormServesTheHistoryAndTheTracker) {
    Lesson lesson;
    auto text = std::make_shared<TextComponent>("Start");
    auto image = std::make_shared<ImageComponent>(std::string(5000, 'A'));
    lesson.boards[0]->add(text);
    lesson.boards[0]->add(image);
    lesson.add_board();
    LessonHistory by_form(lesson), by_lesson(lesson);
    const DocumentState state(lesson);

    // The fourth edit puts both values back to their start. The two image texts have equal length,
    // so only their content tells them apart.
    const std::function<void()> edits[] = {
        [&] { text->text = "Changed"; },
        [&] { lesson.go(0); },
        [&] { image->data_base64 = std::string(5000, 'B'); },
        [&] { image->data_base64 = std::string(5000, 'A'); text->text = "Start"; },
        [&] { lesson.boards[1]->teacher_notes = "Plenary"; },
    };
    for (const auto& edit : edits) {
        edit();
        const LessonForm form(lesson);
        EXPECT_EQ(state.is_dirty(form), state.is_dirty(lesson));
        by_form.record(form);
        by_lesson.record(lesson);
    }
    while (by_lesson.can_undo()) {
        ASSERT_TRUE(by_form.can_undo());
        EXPECT_EQ(by_form.undo()->to_dict(), by_lesson.undo()->to_dict());
    }
    EXPECT_FALSE(by_form.can_undo());
}

}  // namespace
}  // namespace lumora
