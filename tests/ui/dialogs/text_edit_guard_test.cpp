// The text editor's overflow guard and live preview: the cut, the policies, the styled restore
// and the debounce.
#include <set>
#include <string>
#include <vector>

#include <wx/checkbox.h>

#include "support/gdk_keys.h"
#include "support/settle.h"
#include "text_edit_fixture.h"

namespace lumora::testing {
namespace {

// Letters everywhere but blanks at 3 and 9: "abc defgh ijklmnopq".
const std::string NINETEEN = "abc defgh ijklmnopq";

// ---- The cut, without a control -------------------------------------------------------------------

TEST(LargestFittingPrefix, FindsTheLongestFittingPrefixWithoutTryingTheEmptyOne) {
    // Lengths count characters. The limit can lie beyond the length, as in 19 and 40, where the
    // whole text fits and 19 is expected.
    struct Case {
        std::size_t length;
        std::size_t limit;  // prefixes up to this length fit
        std::size_t expected;
    };
    // The pairs around 2000 put the answer at either end of the search range, 1 and 1999, where a
    // bisection that is off by one would go wrong. Length 0 still calls the predicate once, with
    // 0.
    const Case cases[] = {{19, 12, 12}, {19, 19, 19}, {19, 40, 19}, {19, 0, 0},
                          {1, 0, 0},    {1, 1, 1},    {0, 0, 0},    {2000, 1, 1},
                          {2000, 1999, 1999}};
    for (const auto& c : cases) {
        std::vector<std::size_t> tried;
        const std::size_t got = largest_fitting_prefix(c.length, [&](std::size_t n) {
            // Recording each length tried lets the test judge the search itself as well as its
            // result. The predicate is monotone, which a bisection needs: once a prefix fits, the
            // shorter ones fit too.
            tried.push_back(n);
            return n <= c.limit;
        });
        EXPECT_EQ(got, c.expected) << c.length << " / " << c.limit;
        ASSERT_FALSE(tried.empty());
        EXPECT_EQ(tried.front(), c.length);  // the whole text first
        // For an empty text the whole text is the empty prefix, so 0 is rightly tried there. For
        // the other lengths a result of 0 has to be concluded from prefix 1 failing.
        if (c.length > 0) {
            EXPECT_EQ(std::count(tried.begin(), tried.end(), 0u), 0) << "the empty prefix was tried";
        }
        // For 2000 characters, the failed first check leaves 2000 possible answers, 0 to 1999.
        // Since 2^11 is 2048, halving settles them in 11 more checks, 12 in all, so 13 leaves one
        // to spare while a linear search fails at once.
        EXPECT_LE(tried.size(), 13u);  // about log2(n) checks after the first
    }
}

TEST(PullBackToWordBoundary, MovesOnlyInsideAWordAndOnlyToABlankLineFeedOrTab) {
    // The only blank is at index 2, so the word starts at 3 and a cut of 2 + n lies n characters
    // past the blank. That makes the distance limit easy to read off the cases below.
    const std::u32string far_word = U"ab " + std::u32string(100, U'x');
    struct Case {
        const char* name;
        std::u32string text;
        // The cut is the number of characters kept, so text[cut] is the first one left out. In the
        // nineteen characters, cut 12 falls after "ij"; the blank at 9 is the nearest before it,
        // and the result 10 keeps that blank.
        std::size_t cut;
        std::size_t expected;
    };
    // The search back is bounded: a blank 79 before the cut is used, one 80 before leaves the cut
    // alone. A no-break space plays two parts. A cut right beside one stays put, as if at the end
    // of a word, but the search passes over it: in "ab cdef", no-break space, "ghijk", cut 10
    // skips index 7 and lands at 3, after the ordinary blank.
    const std::vector<Case> cases = {
        {"the nineteen characters", text::to_u32(NINETEEN), 12, 10},
        {"boundary 79 back", far_word, 2 + 79, 3},
        {"boundary 80 back", far_word, 2 + 80, 82},
        {"position 0 is never a boundary", U" abcdefghij", 6, 6},
        {"cut just after a blank", U"abc defgh", 4, 4},
        {"cut just before a line break", U"abc def\nghi", 7, 7},
        {"cut just before a no-break space", U"abc def\u00A0ghi", 7, 7},
        {"cut just after a no-break space", U"abc def\u00A0ghi", 8, 8},
        {"a no-break space is no boundary", U"ab cdef\u00A0ghijk", 10, 3},
        {"line feed", U"abc\ndefghij", 8, 4},
        {"tab", U"abc\tdefghij", 8, 4},
        {"no boundary at all", U"abcdefghij", 5, 5},
        {"nothing fits", U"abc def", 0, 0},
        {"everything fits", U"abc def", 7, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pull_back_to_word_boundary(c.text, c.cut), c.expected) << c.name;
    }
}

// ---- Prevent ------------------------------------------------------------------------------------

using TextEditGuardTest = TextEditFixture;

// Typing into an empty component makes the whole text the overflowing edit, so kept and handed_on
// together must give back exactly what was typed.
TEST_F(TextEditGuardTest, ContinueKeepsTheLargestPartEndingAtAWordAndHandsOnTheRest) {
    struct Case {
        const char* name;
        std::string typed;
        std::size_t max_chars;
        std::string kept;
        std::string handed_on;
    };
    // With the no-break space at index 9, a cut of 12 falls back beyond it to the blank at 3, so
    // "defgh" moves on together with the word joined to it. With a limit of 0 nothing is kept and
    // the full text is handed on.
    const std::vector<Case> cases = {
        {"nineteen characters", NINETEEN, 12, "abc defgh ", "ijklmnopq"},
        {"no-break space", "abc defgh\u00A0ijklmnopq", 12, "abc ", "defgh\u00A0ijklmnopq"},
        {"nothing fits", NINETEEN, 0, "", NINETEEN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make_component("", {{"font_size", 32}});
        checker.max_chars = c.max_chars;
        // Cleared at the start of a round, not at its end, so that the question of the last round
        // is still there to be examined after the loop.
        prompter.asked.clear();
        TextEditDialog& d = open();
        // The answer has to be queued before typing, because the flush inside type() runs the
        // check, and the question is asked and answered before type() returns.
        prompter.answer_overflow("continue");
        type(c.typed);
        // Continue ends the dialog as OK does. The fixture never shows it modally, so the return
        // code is how a test sees that it has ended.
        EXPECT_EQ(d.GetReturnCode(), wxID_OK);
        EXPECT_EQ(value(), c.kept);
        EXPECT_EQ(d.continuation_text, c.handed_on);
        EXPECT_FALSE(d.properties_requested);
        EXPECT_FALSE(d.live_preview_scheduled());
        // The component is compared only after apply(), which writes the kept part into it; the
        // rest stays in continuation_text.
        d.apply();
        EXPECT_EQ(component().text, c.kept);
    }
    ASSERT_EQ(prompter.asked.size(), 1u);
    const Ask& ask = prompter.asked[0];
    EXPECT_EQ(ask.caption, "Text is about to overflow");
    EXPECT_EQ(ask.text, OVERFLOW_MESSAGE);
    EXPECT_EQ(ask.safe_action, "stop");
    const std::vector<std::vector<std::string>> buttons = {
        {"continue", "Continue on next board",
         "Keep the largest amount that fits here and move the remaining text to the next board."},
        {"stop", "Stop and keep current text",
         "Reject the edit that caused overflow and keep the last fully visible text."},
        {"properties", "Edit properties",
         "Keep the last fully visible text, close the editor, and open this component's "
         "Properties."},
    };
    ASSERT_EQ(ask.actions.size(), buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(ask.actions[i].key, buttons[i][0]);
        EXPECT_EQ(ask.actions[i].label, buttons[i][1]);
        EXPECT_EQ(ask.actions[i].help_text, buttons[i][2]);
    }
}

// The keys typed while the question was open were typed for the text, whether the question
// refused them or they reached the text before the question had the keyboard: Continue carries
// their characters on after the rest, in the order typed, the blanks at the break stay behind,
// and whatever could not be kept is counted in one sentence.
TEST_F(TextEditGuardTest, WhatWasTypedWhileTheQuestionWasOpenGoesOnOrIsCounted) {
    // A marker outside the range of real caret positions, which start at 0; the lambda below turns
    // it into a move to the end of the text.
    constexpr long AT_END = -1;
    struct Case {
        const char* name;
        std::size_t max_chars;
        // For example "Seeds" and " gree" make 10 characters against a limit of 9. The cut at 9 is
        // inside "gree", so it moves back to 6: "Seeds " is kept and "gree" is the rest, to which
        // a typed "n" is added to give "green".
        std::string typed;           // after "Seeds", overflowing
        std::string action;
        std::string into_text;       // reached the text while the question was asked
        long into_at;                // where the caret then was
        std::string typed_while_open;
        // Keys that yield no character. They cannot be carried on, so even Continue counts them as
        // not kept, while the characters typed beside them still go on.
        std::size_t other_keys;
        std::string kept;
        std::string handed_on;
        std::string last_said;
    };
    const std::string NOTHING_SAID;
    // Blanks and line breaks dropped at the break are not counted as lost, so those rows say
    // nothing. The "x" put at caret 2 lands inside the kept "Seeds": it is neither kept nor handed
    // on, and counts as one key. Stop and Properties count every key, blanks included, so "n l"
    // makes three, and a letter that reached the text is added to those the question refused.
    const std::vector<Case> cases = {
        {"in mid-word", 9, " gree", "continue", "", AT_END, "n", 0, "Seeds ", "green",
         NOTHING_SAID},
        {"at a blank", 5, " ", "continue", "", AT_END, "green", 0, "Seeds", "green",
         NOTHING_SAID},
        {"at a blank, nothing typed", 5, " ", "continue", "", AT_END, "", 0, "Seeds", "",
         NOTHING_SAID},
        {"blanks and breaks typed", 5, " \n", "continue", "", AT_END, " \n ", 0, "Seeds", "",
         NOTHING_SAID},
        {"a key without a character", 9, " gree", "continue", "", AT_END, "n", 2, "Seeds ",
         "green", "2 keys typed while the question was open were not kept."},
        {"letters into the text first", 9, " gree", "continue", "n", AT_END, "s", 0, "Seeds ",
         "greens", NOTHING_SAID},
        {"at a blank, letters into the text", 5, " ", "continue", "gr", AT_END, "een", 0,
         "Seeds", "green", NOTHING_SAID},
        {"a letter into the kept part", 9, " gree", "continue", "x", 2, "n", 0, "Seeds ",
         "green", "1 key typed while the question was open was not kept."},
        {"Stop keeps none", 9, " gree", "stop", "", AT_END, "n l", 0, "Seeds", "",
         "3 keys typed while the question was open were not kept."},
        {"Stop keeps none of the text's either", 9, " gree", "stop", "n", AT_END, "s", 0,
         "Seeds", "", "2 keys typed while the question was open were not kept."},
        {"Properties keeps none", 9, " gree", "properties", "", AT_END, "", 1, "Seeds", "",
         "1 key typed while the question was open was not kept."},
        {"Properties keeps none of the text's either", 9, " gree", "properties", "n", AT_END,
         "", 1, "Seeds", "", "2 keys typed while the question was open were not kept."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make_component("Seeds");
        checker.max_chars = c.max_chars;
        said.clear();
        TextEditDialog& d = open();
        // The lambda runs while the question is being asked, so its edit reaches the control after
        // the overflow was found but before the answer is acted on. The dialog must tell these
        // letters from the text that caused the question.
        prompter.answer_overflow_after(
            [&] {
                if (c.into_text.empty()) {
                    return;
                }
                if (c.into_at == AT_END) {
                    ctrl().SetInsertionPointEnd();
                } else {
                    ctrl().SetInsertionPoint(c.into_at);
                }
                ctrl().WriteText(wxString::FromUTF8(c.into_text));
            },
            c.action, c.typed_while_open, c.other_keys);
        type(c.typed);
        EXPECT_EQ(prompter.asked.size(), 1u);  // the keys in the text ask nothing of their own
        // The fixture lives through all the rounds, so the list is emptied here for the next round
        // to count its own single question.
        prompter.asked.clear();
        EXPECT_EQ(value(), c.kept);
        EXPECT_EQ(d.continuation_text, c.handed_on);
        EXPECT_EQ(d.continue_chosen, c.action == "continue");
        // Stop leaves the dialog open with its return code still 0; Continue and Properties both
        // end it with OK and differ in continue_chosen.
        EXPECT_EQ(d.GetReturnCode(), c.action == "stop" ? 0 : wxID_OK);
        EXPECT_EQ(last_said(), c.action == "stop" && c.last_said.empty() ? LIMIT_REACHED
                                                                         : c.last_said);
        // Stop speaks twice here, and the order counts: first that the edit was refused, then how
        // many keys were lost.
        if (c.action == "stop") {
            ASSERT_GE(said.size(), 2u);
            EXPECT_EQ(said[said.size() - 2], LIMIT_REACHED);
        }
    }
}

TEST_F(TextEditGuardTest, ContinueCutsTheRunsToTheKeptPart) {
    // The run covers 2 to 9, up to the end of the text, so that typing at the end extends it. With
    // the typed tail the text has 19 characters; the limit of 12 cuts inside the last word and
    // falls back to 10, where the run must end too.
    make_component("abc defgh", {{"spans", Fields::array({bold_run(2, 9).to_dict()})}});
    checker.max_chars = 12;
    TextEditDialog& d = open();
    prompter.answer_overflow("continue");
    // Typed after the bold run, the letters are bold too; the run ends where the kept part does.
    type(" ijklmnopq");
    EXPECT_EQ(value(), "abc defgh ");
    EXPECT_EQ(dumps(spans()), dumps({bold_run(2, 10)}));
    // The kept part becomes the new last safe text, so a later restore would not bring back what
    // was handed on.
    EXPECT_EQ(d.last_safe_text(), "abc defgh ");
}

// Both answers restore the text as of the last check that fitted, which is not the text the dialog
// opened with: "Hello world" comes back, not "Hello".
TEST_F(TextEditGuardTest, StopAndPropertiesPutBackTheLastFittingText) {
    for (const std::string action : {"stop", "properties"}) {
        SCOPED_TRACE(action);
        make_component("Hello");
        said.clear();
        checker.max_chars = 12;
        TextEditDialog& d = open();
        type(" world");  // fits
        EXPECT_EQ(d.last_safe_text(), "Hello world");
        prompter.answer_overflow(action);
        type(" and beyond");
        EXPECT_EQ(value(), "Hello world");
        // The caret has to be at the end again after the restore, so that further typing goes on
        // where the user was.
        EXPECT_EQ(ctrl().GetInsertionPoint(), ctrl().GetLastPosition());
        if (action == "stop") {
            EXPECT_EQ(d.GetReturnCode(), 0);  // still open
            EXPECT_EQ(last_said(), LIMIT_REACHED);
            EXPECT_TRUE(d.continuation_text.empty());
        } else {
            EXPECT_EQ(d.GetReturnCode(), wxID_OK);
            EXPECT_TRUE(d.properties_requested);
            // Properties closes the editor, so the sentence about the limit, which Stop needs
            // because the user stays in the text, is not spoken.
            EXPECT_TRUE(said.empty());
        }
    }
}

// A raised default size overflows without any text edit, so there is no text to take back. Stop
// leaves 48 in the control, and the dialog is then in a state that does not fit; OK must check
// again rather than rely on the earlier answer.
TEST_F(TextEditGuardTest, RaisedDefaultSizeAndStopKeepTheSizeAndOkAsksAgain) {
    checker.max_size = 40;
    TextEditDialog& d = open();
    prompter.answer_overflow("stop");
    set_default_size(48);
    EXPECT_EQ(value(), "Hello world");
    EXPECT_EQ(d.font_size->GetValue(), 48);
    EXPECT_EQ(last_said(), LIMIT_REACHED);
    EXPECT_EQ(overflow_asks(), 1u);

    prompter.answer_overflow("stop");
    press(wxID_OK);
    EXPECT_EQ(overflow_asks(), 2u);
    EXPECT_EQ(d.GetReturnCode(), 0);
    EXPECT_EQ(last_said(), LIMIT_REACHED);

    // Back at a size that fits, OK saves.
    set_default_size(40);
    // The checker accepts sizes up to and including 40, so this OK passes and the number of
    // questions stays at two.
    press(wxID_OK);
    EXPECT_EQ(d.GetReturnCode(), wxID_OK);
    EXPECT_EQ(overflow_asks(), 2u);
}

TEST_F(TextEditGuardTest, FormattingSurvivesStopAfterAnOverflowingPaste) {
    component().spans = {bold_run(0, 5), highlight_run(6, 11)};
    checker.max_chars = 20;
    TextEditDialog& d = open();
    // The baseline is read from the control after opening, so both sides of the later comparison
    // come through the same extraction.
    const std::string before = dumps(spans());
    prompter.answer_overflow("stop");
    // 11 characters and 23 pasted ones exceed the limit of 20. Restoring only the plain text would
    // lose the bold and highlighted runs, which is what the comparison of runs would show.
    type(" and a long pasted tail");
    EXPECT_EQ(value(), "Hello world");
    EXPECT_EQ(dumps(spans()), before);
    EXPECT_EQ(d.last_safe_text(), "Hello world");
}

TEST_F(TextEditGuardTest, TypingOverASelectionIsCheckedOnceItIsComplete) {
    checker.max_chars = 12;
    TextEditDialog& d = open();
    prompter.answer_overflow("stop");
    type_over(0, 5, "Greetings");  // the toolkit deletes, then inserts
    EXPECT_EQ(overflow_asks(), 1u);
    ASSERT_FALSE(checker.checked.empty());
    // "Greetings world" has 15 characters against 12. Being the first text checked shows that the
    // check waited in the queue until both the deletion and the insertion were done.
    EXPECT_EQ(checker.checked.front(), "Greetings world");
    // Had the deletion been checked by itself, " world" would have fitted and become the last safe
    // text, and Stop would then have restored that instead of "Hello world".
    const std::set<std::string> checked(checker.checked.begin(), checker.checked.end());
    EXPECT_FALSE(checked.contains(" world")) << "the half-done replace was checked";
    EXPECT_EQ(value(), "Hello world");
    EXPECT_EQ(d.last_safe_text(), "Hello world");
}

// Keys that come faster than the toolkit gets idle (a braille keyboard, a text expander, a
// loaded machine): each keystroke is still checked before the next one acts, so Stop keeps
// every character typed before the one that overflowed. The key whose arrival ran that check
// types nothing into the text the answer left: Continue carries it on with the rest, Stop and
// Properties count it as not kept.
TEST_F(TextEditGuardTest, ABurstFasterThanIdleKeepsEverythingTypedBeforeTheOverflow) {
    struct Case {
        std::string action;
        std::string handed_on;
        // The last sentences spoken, in order. An empty list stands for no sentence about lost
        // keys, which is checked separately below.
        std::vector<std::string> said_last;
    };
    const std::string NOT_KEPT = "1 key typed while the question was open was not kept.";
    const std::vector<Case> cases = {
        {"stop", "", {LIMIT_REACHED, NOT_KEPT}},
        {"continue", "x", {}},
        {"properties", "", {NOT_KEPT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        make_component("Hi");
        checker.max_chars = 12;
        said.clear();
        TextEditDialog& d = open();
        // Real key events need a shown window with the focus in the control, unlike the other
        // tests, which write into the control directly.
        d.Show();
        ctrl().SetFocus();
        ctrl().SetInsertionPointEnd();
        settle();
        prompter.answer_overflow(c.action);
        // "Hi there all" is exactly 12 characters. The blank overflows, and the arrival of "x"
        // runs its check. With Continue the cut falls at the end of a word, the blank is dropped
        // at the break, and "x" alone is handed on.
        put_typed(d, " there all x");  // the blank after "all" is the 13th character
        settle();
        flush();
        EXPECT_EQ(overflow_asks(), 1u);
        prompter.asked.clear();
        EXPECT_EQ(value(), "Hi there all");
        EXPECT_EQ(d.last_safe_text(), "Hi there all");
        EXPECT_EQ(d.continuation_text, c.handed_on);
        // Guards the iterator arithmetic below, which would reach before the start of the list if
        // too little had been said.
        ASSERT_GE(said.size(), c.said_last.size());
        EXPECT_EQ(std::vector<std::string>(said.end() - static_cast<long>(c.said_last.size()),
                                           said.end()),
                  c.said_last);
        if (c.said_last.empty()) {
            for (const std::string& sentence : said) {
                EXPECT_EQ(sentence.find("not kept"), std::string::npos) << sentence;
            }
        }
        d.Hide();
    }
}

TEST_F(TextEditGuardTest, FormattingThatOverflowsBringsTheChoiceAndStopPutsItBack) {
    checker.max_size = 40;
    component().spans = {bold_run(0, 5)};
    TextEditDialog& d = open();
    const std::string before = dumps(spans());
    // Setting the control does not format anything yet; on_selection_size() applies the 60 to the
    // selected "world". The checker looks at the sizes of runs as well as the default, so a single
    // run above 40 overflows.
    d.selection_size->SetValue(60);
    ctrl().SetSelection(6, 11);
    prompter.answer_overflow("stop");
    d.on_selection_size();
    // No flush comes before this: a formatting command is checked as part of the command, unlike
    // typing, whose check is queued.
    EXPECT_EQ(overflow_asks(), 1u);
    EXPECT_EQ(dumps(spans()), before);
    // The refusal is the only thing said. Announcing the new size as well would tell the user of a
    // change that was taken back.
    EXPECT_EQ(said, std::vector<std::string>{LIMIT_REACHED});

    // A command that still fits is said and previewed; nothing is asked.
    ctrl().SetSelection(6, 11);
    d.format("italic");
    EXPECT_EQ(last_said(), "Italic on for selection.");
    EXPECT_EQ(overflow_asks(), 1u);
    EXPECT_TRUE(d.live_preview_scheduled());
}

TEST_F(TextEditGuardTest, OkChecksAPendingEditFirst) {
    checker.max_chars = 12;
    TextEditDialog& d = open();
    ctrl().SetInsertionPointEnd();
    // Written without the fixture's type(), which would flush. OK must run the check itself, or it
    // would accept 22 characters against a limit of 12.
    ctrl().WriteText(" and beyond");  // its check is still queued
    prompter.answer_overflow("stop");
    press(wxID_OK);
    EXPECT_EQ(d.GetReturnCode(), 0);
    EXPECT_EQ(value(), "Hello world");

    prompter.answer_overflow("continue");
    // This goes in at the caret, which Stop left at the end of "Hello world". The cut at 12 falls
    // just after the blank, so it stays there: "Hello world " is kept and "more words" handed on.
    ctrl().WriteText(" more words");
    press(wxID_OK);
    EXPECT_EQ(d.GetReturnCode(), wxID_OK);
    EXPECT_EQ(value(), "Hello world ");
    EXPECT_EQ(d.continuation_text, "more words");
    flush();  // the queued check finds the dialog ended
    EXPECT_EQ(overflow_asks(), 2u);
}

TEST_F(TextEditGuardTest, AQueuedCheckAfterTheEndDoesNothing) {
    checker.max_chars = 12;
    open();
    ctrl().SetInsertionPointEnd();
    ctrl().WriteText(" and beyond");
    press(wxID_CANCEL);
    flush();
    // The checker records each text it is asked about, so an empty list shows that neither
    // opening, cancelling nor the queued check used it.
    EXPECT_TRUE(checker.checked.empty());
    EXPECT_EQ(overflow_asks(), 0u);
}

// ---- Warn and allow -----------------------------------------------------------------------------

TEST_F(TextEditGuardTest, WarnSpeaksOncePerOverflowAndKeepsTheEdit) {
    checker.max_chars = 12;
    TextEditDialog& d = open("warn");
    const std::string warning = "Warning: " + OVERFLOW_MESSAGE;
    type(" and beyond");
    EXPECT_EQ(said, std::vector<std::string>{warning});
    EXPECT_EQ(value(), "Hello world and beyond");
    EXPECT_TRUE(d.live_preview_scheduled());
    // Still over the limit, so the warning is not repeated with each edit; only a fitting text in
    // between arms it again.
    type(" again");
    EXPECT_EQ(said.size(), 1u);
    // SetValue sends a text event, as typing does, so the flush checks the short text and ends the
    // overflow. The next edit makes 22 characters and is warned about anew.
    ctrl().SetValue("Hello");  // fits again
    flush();
    type(" world, once more");
    EXPECT_EQ(said, (std::vector<std::string>{warning, warning}));
    EXPECT_EQ(overflow_asks(), 0u);
    // With "warn" an overflowing text can be saved: OK asks nothing and ends the dialog.
    press(wxID_OK);
    EXPECT_EQ(d.GetReturnCode(), wxID_OK);
}

TEST_F(TextEditGuardTest, AllowAndNoCheckerNeverCheck) {
    // Two ways to have no guard: the "allow" policy with a checker at hand, and "prevent" without
    // one. The limits of 1 would refuse nearly everything, so any check made would show up as a
    // question or a record.
    for (const bool with_checker : {true, false}) {
        SCOPED_TRACE(with_checker);
        checker.max_chars = 1;
        checker.max_size = 1;
        TextEditDialog& d = open(with_checker ? "allow" : "prevent", with_checker);
        type(" and a great deal more");
        set_default_size(90);
        ctrl().SetSelection(0, 5);
        d.format("bold");
        EXPECT_TRUE(d.live_preview_scheduled());
        press(wxID_OK);
        EXPECT_EQ(d.GetReturnCode(), wxID_OK);
        EXPECT_TRUE(checker.checked.empty());
        EXPECT_EQ(overflow_asks(), 0u);
    }
}

// ---- Live preview -------------------------------------------------------------------------------

TEST_F(TextEditGuardTest, FittingEditsScheduleAPreviewAndPreventOutcomesNone) {
    checker.max_chars = 12;
    TextEditDialog& d = open();
    // Opening the dialog schedules no preview, so the later results come from the edits alone.
    EXPECT_FALSE(d.live_preview_scheduled());
    prompter.answer_overflow("stop");
    type(" and beyond");
    EXPECT_FALSE(d.live_preview_scheduled());
    // Twelve characters fit exactly. This also shows that a refused edit does not block previews
    // for the edits after it.
    type("!");
    EXPECT_TRUE(d.live_preview_scheduled());
    EXPECT_EQ(d.last_safe_text(), "Hello world!");
}

TEST_F(TextEditGuardTest, ABurstOfChangesGivesOnePreviewOfTheLatestState) {
    component().spans = {bold_run(0, 5)};
    TextEditDialog& d = open();
    type(" a");
    type("b");
    // Setting the box from code sends no event, so the test builds the event a click would send
    // and passes it to the handlers itself.
    d.wrap_text->SetValue(false);
    wxCommandEvent toggled(wxEVT_CHECKBOX, d.wrap_text->GetId());
    toggled.SetEventObject(d.wrap_text);
    d.wrap_text->ProcessWindowEvent(toggled);
    flush();
    EXPECT_TRUE(previews.empty()) << "a preview came before the pause";
    // The preview waits on a pause, which a flush of the pending events does not bring about; the
    // toolkit's loop has to run until it is over.
    ASSERT_TRUE(pump_until([&] { return !previews.empty(); }));
    // A second preview would still be scheduled: it has come once nothing is.
    ASSERT_TRUE(pump_until([&] { return !d.live_preview_scheduled(); }));
    ASSERT_EQ(previews.size(), 1u);
    const TextComponent& candidate = *previews[0];
    EXPECT_EQ(candidate.text, "Hello world ab");
    EXPECT_EQ(candidate.id, component().id);
    EXPECT_EQ(candidate.wrap_mode, "clip");
    // The text typed at the end is away from the bold run, so the run stays at 0 to 5. The clip
    // mode above shows that the change of the check box is in the same preview as the typing.
    EXPECT_EQ(dumps(candidate.spans), dumps({bold_run(0, 5)}));
    EXPECT_EQ(component().text, "Hello world");  // the lesson's component is untouched
}

TEST_F(TextEditGuardTest, OkBeforeThePauseGivesNoPreviewAfterTheEnd) {
    TextEditDialog& d = open();
    type(" again");
    EXPECT_TRUE(d.live_preview_scheduled());
    // OK comes while the preview is still waiting. The loop then runs until nothing is scheduled,
    // so the empty list is not merely the result of looking too early.
    press(wxID_OK);
    // A preview still scheduled after the end would come once it fires.
    ASSERT_TRUE(pump_until([&] { return !d.live_preview_scheduled(); }));
    flush();
    EXPECT_TRUE(previews.empty());
}

}  // namespace
}  // namespace lumora::testing
