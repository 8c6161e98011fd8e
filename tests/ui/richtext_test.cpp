// Style runs on a real rich text control: what is loaded reads back the same, and selection
// commands change exactly what they name.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "components/models_text.h"
#include "core/errors.h"
#include "services/access/richtext.h"
#include "support/style_runs.h"

namespace lumora {
namespace {

using Spans = std::vector<TextStyleSpan>;

}  // namespace

// This sits in lumora itself, between two halves of the unnamed namespace, because GoogleTest
// finds it by argument-dependent lookup, which does not look through to an unnamed namespace.
// Failed comparisons then print a span's fields instead of its raw bytes.
void PrintTo(const TextStyleSpan& span, std::ostream* os) {
    *os << span.to_dict().dump();
}

namespace {

using testing::YELLOW;
// Upper case matters: colours read back in upper-case hex, and the spans are compared as exact
// text.
const std::string RED_HEX = "#FF0000";

// Gives each test a fresh multi-line control in its own frame, so no formatting carries over from
// one test to the next. The frame owns the control and takes it along when destroyed.
class RichTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "rich text");
        ctrl_ = new wxTextCtrl(frame_, wxID_ANY, "", wxDefaultPosition, wxSize(600, 300),
                               wxTE_MULTILINE | wxTE_RICH2);
    }
    void TearDown() override { frame_->Destroy(); }

    // Goes through the component, as its spans and named fields are applied together. The named
    // fields set the look of the whole text, such as bold or font_size, and the spans are laid
    // over it.
    void load(const std::string& text, Spans spans = {}, const Fields& named = Fields::object()) {
        TextComponent component(text, named);
        component.spans = std::move(spans);
        apply_component_to_ctrl(*ctrl_, component);
    }
    // Sizes are read relative to default_size: a run sized 32 shows no size here, while one sized
    // 40 does.
    Spans spans(std::int64_t default_size = 32) { return extract_spans(*ctrl_, default_size); }
    void select(long from, long to) { ctrl_->SetSelection(from, to); }

    wxFrame* frame_ = nullptr;
    wxTextCtrl* ctrl_ = nullptr;
};

using testing::bold_run;
using testing::highlight_run;
using testing::sized_run;

// ---- loading and reading back -----------------------------------------------------------------

struct RoundTrip {
    const char* name;
    std::string text;
    Fields named;
    Spans loaded;
    Spans expected;
};

TEST_F(RichTextTest, LoadedComponentsReadBackAsTheirSpans) {
    // The values stand for start, end (exclusive), bold, italic, underline, text colour, highlight
    // and size. The third run lies over the first, so 0 to 3 reads back with both looks combined
    // and only 3 to 5 stays plain bold.
    const Spans mixed = {bold_run(0, 5), highlight_run(6, 11, YELLOW),
                         {0, 3, false, true, true, RED_HEX, std::nullopt, 40}};
    // In the overlap case the second run's false for bold does not clear the first run's bold: 3
    // to 6 ends up bold, italic and size 40. In the emoji case the emoji is the single character
    // at 3, though it takes four bytes, and the accented word is 5 to 10.
    const std::vector<RoundTrip> cases = {
        {"plain text", "Hello world", Fields::object(), {}, {}},
        {"bold word", "Hello world", Fields::object(), {bold_run(0, 5)}, {bold_run(0, 5)}},
        {"highlight", "Hello world", Fields::object(), {highlight_run(2, 4, YELLOW)},
         {highlight_run(2, 4, YELLOW)}},
        {"lower-case colour text", "Hello world", Fields::object(),
         {highlight_run(0, 5, "#ffff00")}, {highlight_run(0, 5, YELLOW)}},
        {"larger run", "Hello world", Fields::object(), {sized_run(6, 11, 40)},
         {sized_run(6, 11, 40)}},
        {"run at the default size", "Hello world", Fields::object(), {sized_run(6, 11, 32)}, {}},
        {"black text and white highlight are colours", "Hello world", Fields::object(),
         {{0, 5, false, false, false, "#000000", "#FFFFFF"}},
         {{0, 5, false, false, false, "#000000", "#FFFFFF"}}},
        {"neighbours differing in colour meet", "Hello world", Fields::object(),
         {highlight_run(0, 5, YELLOW), highlight_run(5, 11, RED_HEX)},
         {highlight_run(0, 5, YELLOW), highlight_run(5, 11, RED_HEX)}},
        {"overlapping runs: the later wins what it sets, the rest stays", "Hello world",
         Fields::object(),
         {{0, 6, true, false, false, std::nullopt, std::nullopt, 40}, {3, 11, false, true}},
         {{0, 3, true, false, false, std::nullopt, std::nullopt, 40},
          {3, 6, true, true, false, std::nullopt, std::nullopt, 40},
          {6, 11, false, true}}},
        {"several attributes", "Hello world", Fields::object(), mixed,
         {{0, 3, true, true, true, RED_HEX, std::nullopt, 40}, bold_run(3, 5),
          highlight_run(6, 11, YELLOW)}},
        {"empty and reversed runs change nothing", "Hello world", Fields::object(),
         {bold_run(4, 4), bold_run(6, 2), bold_run(20, 30)}, {}},
        {"runs are clipped to the text", "0123456789", Fields::object(), {bold_run(-5, 100)},
         {bold_run(0, 10)}},
        {"an unreadable colour is left out", "Hello world", Fields::object(),
         {highlight_run(0, 5, "not a colour")}, {}},
        {"component-wide bold reads back as one run", "Hello world", Fields{{"bold", true}}, {},
         {bold_run(0, 11)}},
        {"a non-bold run cannot take the base's bold away", "Hello world", Fields{{"bold", true}},
         {{0, 5, false, true}}, {{0, 5, true, true}, bold_run(5, 11)}},
        {"offsets count characters, not bytes or units", "Hi \xF0\x9F\x98\x80 th\xC3\xA9re",
         Fields::object(), {bold_run(3, 4), highlight_run(5, 10, YELLOW)},
         {bold_run(3, 4), highlight_run(5, 10, YELLOW)}},
        {"runs across line feeds", "one\ntwo\nthree", Fields::object(), {bold_run(2, 9)},
         {bold_run(2, 9)}},
    };
    // The cases share one control, so each load must also wipe what the case before it left
    // behind.
    for (const auto& c : cases) {
        load(c.text, c.loaded, c.named);
        EXPECT_EQ(spans(), c.expected) << c.name;
    }
}

TEST_F(RichTextTest, LoadingReplacesTheValueAndItsOldFormatting) {
    load("Hello world", {bold_run(0, 11), highlight_run(0, 11, YELLOW), sized_run(0, 11, 50)});
    // The same text is loaded again without spans, so an unchanged value must not let the old
    // formatting survive.
    load("Hello world");
    EXPECT_EQ(spans(), Spans{});
    load("Fresh text");
    EXPECT_EQ(ctrl_->GetValue(), "Fresh text");
    EXPECT_EQ(spans(), Spans{});
}

TEST_F(RichTextTest, AnEmptyControlHasNoSpans) {
    load("");
    EXPECT_EQ(spans(), Spans{});
    // The size named is the default passed in, as there is no character to read one from.
    EXPECT_EQ(describe_style(*ctrl_, 0, 32), "Empty text. 32 point.");
}

TEST_F(RichTextTest, BaseTextFollowsTheDefaultSizeGiven) {
    // The base size is the component's default, so a new default size carries the plain text
    // with it, while a run sized on purpose keeps its size.
    load("Hello world", {sized_run(0, 5, 40)}, Fields{{"font_size", 28}});
    EXPECT_EQ(spans(28), Spans{sized_run(0, 5, 40)});
    EXPECT_EQ(spans(36), Spans{sized_run(0, 5, 40)});
    // At a default of 40 the sized run matches the default and the rest has no size of its own, so
    // nothing remains to report.
    EXPECT_EQ(spans(40), Spans{});
}

// Colours the control reports without being asked (its own colours, a default style laid over
// typed text) are not formatting.
TEST_F(RichTextTest, ColoursTheControlAddsOnItsOwnReadAsNone) {
    load("Hello world", {highlight_run(0, 2, YELLOW)});
    ctrl_->SetForegroundColour(*wxBLUE);
    ctrl_->SetBackgroundColour(*wxLIGHT_GREY);
    // The default style has to be set before WriteText, since it is what gives the typed text its
    // black on white.
    ctrl_->SetDefaultStyle(wxTextAttr(*wxBLACK, *wxWHITE));
    ctrl_->SetInsertionPointEnd();
    ctrl_->WriteText(" more");
    EXPECT_EQ(ctrl_->GetValue(), "Hello world more");
    EXPECT_EQ(spans(), Spans{highlight_run(0, 2, YELLOW)});
    // Position 13 falls inside the added " more", which covers 11 to 16.
    EXPECT_EQ(describe_style(*ctrl_, 13, 32), "32 point, no additional formatting.");
}

// ---- signatures and descriptions -------------------------------------------------------------

TEST_F(RichTextTest, SignatureReadsEverySetting) {
    load("Hello world", {{0, 5, true, true, true, RED_HEX, YELLOW, 40}});
    // Position 2 lies inside the run and 7 outside it. In the expected values below, fields that
    // are not named keep their defaults, so naming only the size also demands no bold, italic,
    // underline or colours.
    const StyleSignature full{true, true, true, RED_HEX, YELLOW, 40};
    EXPECT_EQ(style_signature(*ctrl_, 2, 32), full);
    EXPECT_EQ(style_signature(*ctrl_, 7, 32), StyleSignature{.size = 32});
    // A position the control cannot report is plain text at the default size.
    EXPECT_EQ(style_signature(*ctrl_, 500, 24), StyleSignature{.size = 24});
}

TEST_F(RichTextTest, OnlyTheExactBoldWeightIsBold) {
    load("abcdef");
    // These weights lie just below and just above bold, so a test for "at least bold" or "heavier
    // than normal" would fail on one or both.
    for (wxFontWeight weight : {wxFONTWEIGHT_SEMIBOLD, wxFONTWEIGHT_EXTRABOLD}) {
        wxTextAttr attr;
        attr.SetFontWeight(weight);
        ctrl_->SetStyle(0, 3, attr);
        EXPECT_FALSE(style_signature(*ctrl_, 1, 32).bold) << weight;
    }
}

TEST_F(RichTextTest, SelectionSignatureIsThatOfTheFirstSelectedCharacter) {
    load("Hello world", {bold_run(0, 3)});
    // A bare caret has no signature at all, rather than that of the character beside it. The
    // selection 1 to 8 starts in the bold run and counts as bold although most of it is plain; 5
    // to 11 starts after the run.
    select(4, 4);
    EXPECT_EQ(selection_signature(*ctrl_, 32), std::nullopt);
    select(1, 8);
    EXPECT_EQ(selection_signature(*ctrl_, 32), (StyleSignature{.bold = true, .size = 32}));
    select(5, 11);
    EXPECT_EQ(selection_signature(*ctrl_, 32), StyleSignature{.size = 32});
}

TEST_F(RichTextTest, DescriptionsNameTheFormattingInOrder) {
    load("Hello world!", {{0, 5, true, true, true, RED_HEX, YELLOW}, sized_run(6, 11, 40),
                          highlight_run(11, 12, "#FFFFFF")});
    // The text has 12 characters, so 11 is the last. Positions from 12 up fall back to it and
    // negative ones to the first character. Position 5 is the plain space between the first two
    // runs.
    const std::vector<std::pair<long, std::string>> cases = {
        {0, "32 point, bold, italic, underlined, text colour #FF0000, highlight #FFFF00."},
        {5, "32 point, no additional formatting."},
        {6, "40 point, no additional formatting."},
        {11, "32 point, highlight #FFFFFF."},
        {12, "32 point, highlight #FFFFFF."},  // the end describes the last character
        {99, "32 point, highlight #FFFFFF."},
        {-3, "32 point, bold, italic, underlined, text colour #FF0000, highlight #FFFF00."},
    };
    for (const auto& [pos, sentence] : cases) {
        EXPECT_EQ(describe_style(*ctrl_, pos, 32), sentence) << pos;
    }
    load("Hello");
    EXPECT_EQ(describe_style(*ctrl_, 0, 28), "28 point, no additional formatting.");
}

TEST(ColourToHtml, GivesUpperCaseHexOrNone) {
    EXPECT_EQ(colour_to_html(wxColour(255, 0, 0)), RED_HEX);
    EXPECT_EQ(colour_to_html(wxColour("#abcdef")), "#ABCDEF");
    EXPECT_EQ(colour_to_html(*wxBLACK), "#000000");
    // A default-constructed wxColour is not valid, and must stay distinct from black, which is a
    // real colour.
    EXPECT_EQ(colour_to_html(wxColour()), std::nullopt);
}

// ---- selection commands ----------------------------------------------------------------------

TEST_F(RichTextTest, BoldOnASelectionGivesOneRun) {
    load("Hello world");
    select(0, 5);
    EXPECT_TRUE(apply_to_selection(*ctrl_, {.bold = true}));
    EXPECT_EQ(spans(), Spans{bold_run(0, 5)});
    // The command leaves the selection as it was. Later tests depend on this when they apply
    // several changes after a single select.
    long from = 0;
    long to = 0;
    ctrl_->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 5);
}

TEST_F(RichTextTest, OneChangeKeepsEveryOtherAttributeOfEachRun) {
    load("Hello world", {{0, 4, false, true, false, std::nullopt, std::nullopt, 40},
                         {4, 8, false, false, true, RED_HEX}});
    // The selection cuts into the first run, covers the second and ends in plain text. Bold has to
    // be merged into each stretch by itself: copying the first selected character's look over the
    // whole selection would spread italic and size 40 up to 10.
    select(2, 10);
    ASSERT_TRUE(apply_to_selection(*ctrl_, {.bold = true}));
    EXPECT_EQ(spans(), (Spans{{0, 2, false, true, false, std::nullopt, std::nullopt, 40},
                              {2, 4, true, true, false, std::nullopt, std::nullopt, 40},
                              {4, 8, true, false, true, RED_HEX},
                              bold_run(8, 10)}));
    // A toggle that turns one style off leaves the others.
    select(0, 11);
    // A false value is a change in its own right, unlike a field left out, which leaves the
    // attribute alone. Here 0 to 2 keeps only its size and 2 to 4 keeps bold and its size.
    ASSERT_TRUE(apply_to_selection(*ctrl_, {.italic = false}));
    EXPECT_EQ(spans(), (Spans{sized_run(0, 2, 40),
                              {2, 4, true, false, false, std::nullopt, std::nullopt, 40},
                              {4, 8, true, false, true, RED_HEX},
                              bold_run(8, 10)}));
}

TEST_F(RichTextTest, ColourAndSizeChanges) {
    load("Hello world", {bold_run(0, 11)});
    select(0, 5);
    ASSERT_TRUE(apply_to_selection(*ctrl_, {.background = YELLOW}));
    EXPECT_EQ(spans(), (Spans{{0, 5, true, false, false, std::nullopt, YELLOW}, bold_run(5, 11)}));
    EXPECT_EQ(describe_style(*ctrl_, 0, 32), "32 point, bold, highlight #FFFF00.");

    // An empty colour asks for the plain look: the highlight goes.
    ASSERT_TRUE(apply_to_selection(*ctrl_, {.background = "", .foreground = RED_HEX}));
    EXPECT_EQ(spans(), (Spans{{0, 5, true, false, false, RED_HEX}, bold_run(5, 11)}));
    // With the text colour gone too, 0 to 5 looks the same as its neighbour, so the two read back
    // as one run.
    ASSERT_TRUE(apply_to_selection(*ctrl_, {.foreground = ""}));
    EXPECT_EQ(spans(), Spans{bold_run(0, 11)});

    select(6, 11);
    // A fractional size is cut down, not rounded: 27.9 becomes 27.
    ASSERT_TRUE(apply_to_selection(*ctrl_, {.font_size = 27.9}));
    EXPECT_EQ(spans(), (Spans{bold_run(0, 6), {6, 11, true, false, false, {}, {}, 27}}));
    // A size of zero sets no size but the other changes still apply.
    ASSERT_TRUE(apply_to_selection(*ctrl_, {.underline = true, .font_size = 0.0}));
    EXPECT_EQ(spans(), (Spans{bold_run(0, 6), {6, 11, true, false, true, {}, {}, 27}}));
}

TEST_F(RichTextTest, AnUnreadableColourIsRefused) {
    load("Hello world");
    select(0, 5);
    // Bold is valid by itself, but it travels with the bad colour. The check after this shows that
    // the request is refused before any part of it is applied.
    EXPECT_THROW(apply_to_selection(*ctrl_, {.bold = true, .background = "sunshine"}), ValueError);
    EXPECT_EQ(spans(), Spans{});
}

TEST_F(RichTextTest, EmptySelectionsChangeNothing) {
    load("Hello world", {bold_run(0, 5)});
    // The caret sits inside the bold run, so a command that widened an empty selection to the run
    // or word would show up in the spans.
    select(3, 3);
    EXPECT_FALSE(apply_to_selection(*ctrl_, {.italic = true, .background = YELLOW}));
    EXPECT_FALSE(clear_selection_formatting(*ctrl_, 32));
    EXPECT_EQ(spans(), Spans{bold_run(0, 5)});
    long from = 0;
    long to = 0;
    ctrl_->GetSelection(&from, &to);
    EXPECT_EQ(from, 3);
    EXPECT_EQ(to, 3);
}

TEST_F(RichTextTest, ClearingASelectionRemovesItsRunsAndNothingElse) {
    load("Hello world", {{0, 5, true, true, false, RED_HEX, std::nullopt, 40},
                         highlight_run(6, 11, YELLOW)});
    // The selection takes the end of the first run and the start of the highlight. What lies
    // outside it, 0 to 3 and 8 to 11, must keep its full look.
    select(3, 8);
    EXPECT_TRUE(clear_selection_formatting(*ctrl_, 32));
    EXPECT_EQ(spans(), (Spans{{0, 3, true, true, false, RED_HEX, std::nullopt, 40},
                              highlight_run(8, 11, YELLOW)}));
    select(0, 11);
    EXPECT_TRUE(clear_selection_formatting(*ctrl_, 32));
    EXPECT_EQ(spans(), Spans{});
}

TEST_F(RichTextTest, CommandsKeepCharacterOffsetsPastAnEmoji) {
    // Each emoji counts as one offset. Counted in UTF-16 units, "smile" would start at 3 and
    // "again" at 12; the second emoji makes such a drift grow, so the later run would miss by
    // more.
    load("\xF0\x9F\x98\x80 smile \xF0\x9F\x98\x80 again");
    select(2, 7);  // "smile"
    ASSERT_TRUE(apply_to_selection(*ctrl_, {.bold = true}));
    select(10, 15);  // "again"
    ASSERT_TRUE(apply_to_selection(*ctrl_, {.background = YELLOW}));
    EXPECT_EQ(spans(), (Spans{bold_run(2, 7), highlight_run(10, 15, YELLOW)}));
}

}  // namespace
}  // namespace lumora
