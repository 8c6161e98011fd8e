/*
 * Checks the built-in board templates against a table written out by hand. Each expected template
 * is matched by its position with an entry of TEMPLATES, built, and compared through the
 * dictionary form of its components. Further tests cover fields the table leaves out, the
 * independence of boards built one after another, and lookup by key. A new or reordered template
 * therefore needs the same change in CASES.
 */
#include "services/storage/templates.h"

#include <gtest/gtest.h>

#include <set>

#include "components/components.h"

namespace lumora {
namespace {

// What each template must hold, in stacking order: kind, content, geometry, then the kind's
// one other field.
struct Expected {
    const char* kind;
    Fields content;  // text, duration or rows
    double x, y, width, height;
    // The key varies with the kind: font_size for a text or a table, visual_style for a timer.
    const char* other_key;
    Fields other;
};

struct TemplateCase {
    const char* key;
    const char* board_name;
    std::vector<Expected> components;
};

const std::vector<TemplateCase> CASES{
    {"blank", "Blank board", {}},
    {"starter", "Starter",
     {{"text", "Starter question", 0.05, 0.05, 0.7, 0.22, "font_size", 38},
      {"timer", 300, 0.78, 0.05, 0.17, 0.28, "visual_style", "sand"},
      {"text", "Instructions", 0.05, 0.34, 0.9, 0.56, "font_size", 28}}},
    {"independent", "Independent work",
     {{"text", "Independent work", 0.05, 0.05, 0.62, 0.15, "font_size", 38},
      {"text", "1. Task\n2. Success criteria\n3. What to do when finished", 0.05, 0.24, 0.66,
       0.68, "font_size", 28},
      {"timer", 1200, 0.75, 0.24, 0.2, 0.3, "visual_style", "bar"}}},
    {"discussion", "Discussion",
     {{"text", "Big Question: What do you think?", 0.05, 0.05, 0.9, 0.18, "font_size", 38},
      {"text", "Class notes", 0.05, 0.28, 0.55, 0.64, "font_size", 28},
      {"table", Fields::parse(R"([["Key word","Meaning"],["",""],["",""],["",""]])"), 0.63,
       0.28, 0.32, 0.64, "font_size", 20}}},
    {"plenary", "Plenary",
     {{"text", "What did you learn today?", 0.05, 0.05, 0.9, 0.22, "font_size", 40},
      {"text", "One thing I understand now...\nOne question I still have...", 0.05, 0.34, 0.7,
       0.55, "font_size", 30},
      {"timer", 180, 0.78, 0.56, 0.17, 0.3, "visual_style", "circle"}}},
};

// Taking the kind as std::string makes == compare the characters; two const char* would be
// compared by address. A kind other than timer or table falls through to "text".
const char* content_key(const std::string& kind) {
    if (kind == "timer") return "duration_seconds";
    if (kind == "table") return "rows";
    return "text";
}

TEST(Templates, EachTemplateBuildsItsTable) {
    // Must stop the test on a mismatch, since the loop indexes TEMPLATES by positions in CASES.
    ASSERT_EQ(TEMPLATES.size(), CASES.size());
    for (std::size_t i = 0; i < CASES.size(); ++i) {
        const TemplateCase& c = CASES[i];
        SCOPED_TRACE(c.key);
        EXPECT_EQ(TEMPLATES[i].key, c.key);  // menu order
        BoardPtr board = TEMPLATES[i].build();
        EXPECT_EQ(board->name, c.board_name);
        EXPECT_EQ(board->teacher_notes, "");
        // Also fatal, as components[k] below relies on equal lengths. For the blank board both are
        // 0 and the inner loop does not run.
        ASSERT_EQ(board->components.size(), c.components.size());
        for (std::size_t k = 0; k < c.components.size(); ++k) {
            const Expected& e = c.components[k];
            const Fields d = board->components[k]->to_dict();
            EXPECT_EQ(d["kind"], e.kind);
            EXPECT_EQ(d[content_key(e.kind)], e.content);
            // Geometry is compared exactly, without a tolerance, so a template must hold the same
            // value as the table.
            EXPECT_EQ(d["x"], e.x);
            EXPECT_EQ(d["y"], e.y);
            EXPECT_EQ(d["width"], e.width);
            EXPECT_EQ(d["height"], e.height);
            EXPECT_EQ(d[e.other_key], e.other);
        }
    }
}

TEST(Templates, UnlistedFieldsKeepTheirDefaults) {
    BoardPtr board = starter_board();
    const Fields text = board->components[0]->to_dict();
    EXPECT_EQ(text["bold"], false);
    EXPECT_EQ(text["underline"], false);
    EXPECT_EQ(text["spans"], Fields::array());
    EXPECT_EQ(text["wrap_mode"], "wrap");
    const Fields timer = board->components[1]->to_dict();
    EXPECT_EQ(timer["running"], false);
    // A new timer starts with its whole duration left: the starter's 300 seconds.
    EXPECT_EQ(timer["remaining_seconds"], 300.0);
    EXPECT_EQ(timer["teacher_alerts"], false);
    // The board has to stay in a variable, because the table pointer taken from it does not keep
    // the component alive.
    const BoardPtr discussion = discussion_board();
    const auto* table = dynamic_cast<TableComponent*>(discussion->components[2].get());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->heading_rows, 1);
}

TEST(Templates, EveryCallBuildsANewBoardWithFreshIds) {
    std::set<std::string> ids;
    std::size_t count = 0;
    for (const BoardTemplate& t : TEMPLATES) {
        for (int call = 0; call < 2; ++call) {
            const BoardPtr board = t.build();
            for (const ComponentPtr& c : board->components) {
                // The set drops repeats, so its size equals the count only if no id occurs twice.
                // With the components in CASES that is 12 for each round of builds, 24 in all.
                ids.insert(c->id);
                ++count;
            }
        }
    }
    EXPECT_EQ(ids.size(), count);

    BoardPtr a = discussion_board();
    BoardPtr b = discussion_board();
    auto& table_a = dynamic_cast<TableComponent&>(*a->components[2]);
    auto& table_b = dynamic_cast<TableComponent&>(*b->components[2]);
    // Row 1, column 0 is the first empty cell under the headings. Were the rows shared between
    // builds, the word would show up in the second board too.
    table_a.set_cell(1, 0, "photosynthesis");
    EXPECT_EQ(table_b.get_cell(1, 0), "");
}

TEST(Templates, BlankBoardTakesAName) {
    BoardPtr named = blank_board("Quiet reading");
    EXPECT_EQ(named->name, "Quiet reading");
    EXPECT_TRUE(named->components.empty());
    // Building with a name of its own must not change what the template gives afterwards.
    EXPECT_EQ(find_template("blank")->build()->name, "Blank board");
    EXPECT_EQ(find_template("nothing"), nullptr);
}

}  // namespace
}  // namespace lumora
