/*
 * Pins down how the image, question and list components turn loosely typed input into fields, and
 * those fields into labels and dictionary forms. Most cases build a component from a Fields map,
 * sometimes with leading arguments, then compare a field, label() or to_dict() with a literal.
 * Forms are often read back through the constructor, which shows that writing and reading agree.
 * Two image tests compare buffer addresses rather than text, because sharing and moving cannot be
 * seen in the values. The last test goes through Board::from_dict, where the kind entry selects
 * the record to build.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "components/components.h"
#include "core/errors.h"

namespace lumora {
namespace {

using Fit = ImageComponent::FitMode;
using Strings = std::vector<std::string>;

// Names come back in the map's own iteration order, so comparing the result with a vector checks
// the order of the fields as well as their presence.
Strings keys(const Fields& map) {
    Strings out;
    for (const auto& item : map.items()) {
        out.push_back(item.key());
    }
    return out;
}

// The shared fields come first and the component's own follow, so a field written in the wrong
// place fails the comparison just as a missing one does.
Strings with_base_keys(Strings own) {
    Strings out{"kind", "x", "y", "width", "height", "id"};
    out.insert(out.end(), own.begin(), own.end());
    return out;
}

// Counts pieces, not bytes: repeat("é", 70) is 70 characters but 140 bytes in UTF-8, which lets
// the label tests tell a cut by character from a cut by byte. Zero or a negative n gives empty
// text.
std::string repeat(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += piece;
    }
    return out;
}

// ---- image ------------------------------------------------------------------------------------

TEST(ImageComponent, DefaultsAndDictionaryForm) {
    ImageComponent image;
    EXPECT_EQ(image.kind, "image");
    EXPECT_TRUE(image.data_base64.empty());
    EXPECT_EQ(image.alt_text, "Image");
    EXPECT_EQ(image.source_name, "image");
    EXPECT_EQ(image.fit_mode, Fit::contain);
    EXPECT_EQ(image.label(), "Image: Image");

    // The fit mode is given in capitals to show that it is matched without regard to case and
    // written back in lower case.
    ImageComponent cat("iVBORw0KGgo=", "A cat", Fields{{"fit_mode", "COVER"}, {"id", "i1"}});
    const Fields form = cat.to_dict();
    EXPECT_EQ(keys(form), with_base_keys({"data_base64", "alt_text", "source_name", "fit_mode"}));
    EXPECT_EQ(form["data_base64"], "iVBORw0KGgo=");
    EXPECT_EQ(form["alt_text"], "A cat");
    EXPECT_EQ(form["source_name"], "image");
    EXPECT_EQ(form["fit_mode"], "cover");
    // The kind is implied by the class, so it is taken out before the form is used as named
    // values. The id stays in, and that is what lets the two complete forms compare equal.
    Fields named = form;
    named.erase("kind");
    EXPECT_EQ(ImageComponent(named).to_dict(), form);
}

TEST(ImageComponent, ConstructorConversions) {
    // An unknown mode falls back to contain instead of throwing, while "Stretch" is recognised
    // whatever its case.
    EXPECT_EQ(ImageComponent(Fields{{"fit_mode", "fill"}}).fit_mode, Fit::contain);
    EXPECT_EQ(ImageComponent(Fields{{"fit_mode", "Stretch"}}).fit_mode, Fit::stretch);
    // Null, empty text, false and zero all count as not given, so each field takes its own
    // default. Zero therefore does not become the text "0", although 7 below becomes "7".
    for (const Fields& none : {Fields(nullptr), Fields(""), Fields(false), Fields(0)}) {
        const ImageComponent image(
            Fields{{"data_base64", none}, {"alt_text", none}, {"source_name", none}});
        EXPECT_TRUE(image.data_base64.empty()) << none;
        EXPECT_EQ(image.alt_text, "Image") << none;
        EXPECT_EQ(image.source_name, "image") << none;
    }
    EXPECT_EQ(ImageComponent("", "").alt_text, "Image");
    EXPECT_EQ(ImageComponent(Fields{{"source_name", 7}}).source_name, "7");
    // Lists and maps have no text reading here and are refused, unlike numbers.
    EXPECT_THROW(ImageComponent(Fields{{"alt_text", {"a", "b"}}}), TypeError);
    EXPECT_THROW(ImageComponent(Fields{{"data_base64", Fields{{"a", 1}}}}), TypeError);
    // A leading parameter given both ways is refused like a doubled keyword.
    EXPECT_THROW(ImageComponent("QUJD", Fields{{"data_base64", "REVG"}}), TypeError);
    EXPECT_THROW(ImageComponent("QUJD", "cat", Fields{{"alt_text", "dog"}}), TypeError);
    // Mixing the two ways is fine as long as each parameter is given once.
    EXPECT_EQ(ImageComponent("QUJD", Fields{{"alt_text", "dog"}}).alt_text, "dog");
}

TEST(ImageComponent, LabelPreviewsTheDescription) {
    // Line feeds become blanks, the ends are trimmed, and at most 60 characters are kept. A
    // description that is blank after trimming gives way to the source name. In the last case
    // trimming leaves 59 letters, a blank and "b", 61 characters in all, so the cut drops only the
    // "b".
    const struct {
        std::string alt;
        std::string label;
    } cases[] = {
        {"  Cat\nsleeping  ", "Image: Cat sleeping"},
        {"   ", "Image: cat.png"},
        {"\n", "Image: cat.png"},
        {repeat("é", 70), "Image: " + repeat("é", 60)},
        // Cut after trimming, so the preview may end in a blank.
        {" " + repeat("a", 59) + " b", "Image: " + repeat("a", 59) + " "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImageComponent("", c.alt, Fields{{"source_name", "cat.png"}}).label(), c.label);
    }
}

TEST(ImageComponent, CopiesShareTheImageText) {
    ImageComponent source(std::string(1 << 20, 'A'), "Big");
    // The address identifies the buffer. Equal text would prove nothing, since a full copy has
    // equal text too.
    const auto* bytes = source.data_base64.buffer().get();
    ASSERT_NE(bytes, nullptr);

    // Passing the shared text itself, not a plain string, is what lets the second component hold
    // the same buffer.
    ImageComponent copy(source.data_base64, source.alt_text);
    EXPECT_EQ(copy.data_base64.buffer().get(), bytes);
    const SharedText kept = source.data_base64;
    EXPECT_EQ(kept.buffer().get(), bytes);

    // New text replaces the buffer of one holder only.
    copy.data_base64 = "QUJD";
    EXPECT_EQ(copy.data_base64, "QUJD");
    EXPECT_EQ(source.data_base64.buffer().get(), bytes);
    EXPECT_EQ(source.data_base64.size(), std::size_t{1} << 20);
    // The dictionary form carries the full text of 1,048,576 characters, not a shortened one.
    EXPECT_EQ(source.to_dict()["data_base64"].get_ref<const std::string&>().size(),
              std::size_t{1} << 20);
}


// A dictionary form handed over whole gives its image text to the component without a copy;
// the result is the one the copying road gives.
TEST(ImageComponent, AFormHandedOverGivesUpItsImageText) {
    // The text is 4096 characters long so that it lives on the heap, where a move keeps its
    // address. A very short string may be stored inside the string object and would change address
    // even when moved.
    const Fields image = {{"kind", "image"}, {"id", "i1"}, {"alt_text", "Map"},
                          {"data_base64", std::string(4096, 'B')}};
    // One form lists its boards, the other has components at the top level and is read as a lesson
    // with a single board. Both roads must hand the text on.
    const Fields forms[] = {
        {{"boards", {{{"name", "One"}, {"components", {image, {{"kind", "clock"}, {"id", "c1"}}}}}}}},
        {{"name", "Legacy"}, {"components", {image}}},
    };
    for (const Fields& form : forms) {
        // Only this copy is given away; the original form is needed intact for the comparison
        // below.
        Fields handed = form;
        Fields& text = handed.contains("boards") ? handed["boards"][0]["components"][0]["data_base64"]
                                                 : handed["components"][0]["data_base64"];
        // The address has to be taken before the move, as the reference must not be used once the
        // form has been handed over.
        const char* bytes = text.get_ref<const std::string&>().data();
        const LessonPtr taken = Lesson::from_dict(std::move(handed));
        // Casting to a reference throws if the first component is not an image, so the lines below
        // cannot read the wrong type.
        const auto& held = dynamic_cast<ImageComponent&>(*taken->boards[0]->components[0]);
        EXPECT_EQ(held.data_base64.str().data(), bytes);
        EXPECT_EQ(taken->to_dict(), Lesson::from_dict(form)->to_dict());
        // The form with boards has no name of its own at the top level, so the lesson gets the
        // default; the board's name "One" is not used for it.
        EXPECT_EQ(taken->name, form.contains("boards") ? "Untitled lesson" : "Legacy");
    }
    // Text that is not a non-empty string takes the converting road.
    EXPECT_EQ(ImageComponent(Fields{{"data_base64", 7}}).data_base64, "7");
    EXPECT_EQ(ImageComponent(Fields{{"data_base64", ""}}).data_base64, "");
    EXPECT_THROW(ImageComponent(Fields{{"data_base64", {1}}}), TypeError);
}
// ---- question ---------------------------------------------------------------------------------

TEST(QuestionComponent, DefaultsConversionsAndDictionaryForm) {
    QuestionComponent q;
    EXPECT_EQ(q.kind, "question");
    EXPECT_EQ(q.text, "Question");
    EXPECT_EQ(q.font_size, 36);
    EXPECT_EQ(q.label(), "Question: Question");
    EXPECT_EQ(QuestionComponent(Fields{{"text", 7}}).text, "7");
    EXPECT_EQ(QuestionComponent(Fields{{"font_size", "-4"}}).font_size, -4);
    // Null is refused here, whereas the image's text fields take their defaults for it.
    EXPECT_THROW(QuestionComponent(Fields{{"text", nullptr}}), TypeError);
    // Unreadable text, NaN and a number far beyond the integer range are value errors: the type is
    // acceptable but no integer can be made of it. A negative size such as "-4" passes unchanged.
    EXPECT_THROW(QuestionComponent(Fields{{"font_size", "big"}}), ValueError);
    EXPECT_THROW(QuestionComponent(Fields{{"font_size", std::nan("")}}), ValueError);
    EXPECT_THROW(QuestionComponent(Fields{{"font_size", 1e300}}), ValueError);
    EXPECT_THROW(QuestionComponent("Why?", Fields{{"text", "How?"}}), TypeError);

    const Fields form = QuestionComponent("Why?", Fields{{"font_size", 40}}).to_dict();
    EXPECT_EQ(keys(form), with_base_keys({"text", "font_size"}));
    EXPECT_EQ(form["text"], "Why?");
    EXPECT_EQ(form["font_size"], 40);
}

TEST(QuestionComponent, LabelCutsWithoutTrimming) {
    // Line feeds turn into blanks but the ends stay, so two leading blanks show up after the
    // prefix's own. The cut is at 45 characters: 46 two-byte letters lose one whole letter. Empty
    // text stays empty rather than becoming the default.
    const struct {
        std::string text;
        std::string label;
    } cases[] = {
        {repeat("x", 50), "Question: " + repeat("x", 45)},
        {"  Why?\nBecause\n", "Question:   Why? Because "},
        {"", "Question: "},
        {repeat("ß", 46), "Question: " + repeat("ß", 45)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuestionComponent(c.text).label(), c.label);
    }
}

// ---- list -------------------------------------------------------------------------------------

TEST(ListComponent, EntriesDefaultsAndConversions) {
    const Strings defaults{"Item 1", "Item 2"};
    ListComponent list;
    EXPECT_EQ(list.kind, "list");
    EXPECT_EQ(list.items, defaults);
    EXPECT_EQ(list.font_size, 28);
    EXPECT_FALSE(list.ordered);
    for (const Fields& none : {Fields(nullptr), Fields(0), Fields(""), Fields::object()}) {
        EXPECT_EQ(ListComponent(Fields{{"items", none}}).items, defaults) << none;
    }
    // A list given empty is kept empty; a constructor given no entries gets the defaults.
    EXPECT_EQ(ListComponent(Fields{{"items", Fields::array()}}).items, Strings{});
    EXPECT_EQ(ListComponent(Strings{}).items, defaults);
    // Even an empty leading list counts as given, so naming the items as well is a doubled
    // parameter.
    EXPECT_THROW(ListComponent(Strings{}, Fields{{"items", {"b"}}}), TypeError);
    EXPECT_EQ(ListComponent(Strings{"a"}).items, Strings{"a"});
    // Entries become text one by one: true reads as "True", and an empty entry is kept, not
    // dropped.
    EXPECT_EQ(ListComponent(Fields{{"items", {1, 2.5, true, "", "x"}}}).items,
              (Strings{"1", "2.5", "True", "", "x"}));
    // A scalar is not a list, and text is not a list of characters.
    for (const Fields& bad : {Fields(5), Fields("abc"), Fields(Fields{{"a", 1}})}) {
        EXPECT_THROW(ListComponent(Fields{{"items", bad}}), TypeError) << bad;
    }
    // A null entry fails the whole construction, as does a nested list.
    EXPECT_THROW(ListComponent(Fields{{"items", {"a", nullptr}}}), TypeError);
    EXPECT_THROW(ListComponent(Fields{{"items", {"a", {"b"}}}}), TypeError);
    // The size is read as integer text, so exponent notation is refused even though it denotes a
    // whole number.
    EXPECT_THROW(ListComponent(Fields{{"font_size", "1e3"}}), ValueError);
    EXPECT_THROW(ListComponent(Strings{"a"}, Fields{{"items", {"b"}}}), TypeError);
    // The flag follows whether the value is empty, not what it says: "no" is non-empty text and so
    // counts as true.
    EXPECT_TRUE(ListComponent(Fields{{"ordered", "no"}}).ordered);
}

TEST(ListComponent, LabelsCountEntries) {
    EXPECT_EQ(ListComponent(Strings{"a", "b", "c"}, Fields{{"ordered", true}}).label(),
              "Numbered list: 3 items");
    EXPECT_EQ(ListComponent(Strings{"a"}).label(), "Bullet list: 1 items");
    // The entries are cleared after construction because a constructor given none would fill in
    // the two defaults.
    ListComponent emptied;
    emptied.items.clear();
    EXPECT_EQ(emptied.label(), "Bullet list: 0 items");
    // Its dictionary form reads back as emptied, and a form without items gets the defaults.
    Fields named = emptied.to_dict();
    named.erase("kind");
    EXPECT_EQ(named["items"], Fields::array());
    EXPECT_EQ(ListComponent(named).items, Strings{});
    EXPECT_EQ(ListComponent(named).label(), "Bullet list: 0 items");
    // Without the entry the constructor cannot tell that the list was emptied, so the defaults
    // return.
    named.erase("items");
    EXPECT_EQ(ListComponent(named).items, (Strings{"Item 1", "Item 2"}));
}

TEST(ListComponent, DictionaryFormIsACopy) {
    ListComponent list(Strings{"a", "b"}, Fields{{"font_size", 30}, {"ordered", true}});
    Fields form = list.to_dict();
    EXPECT_EQ(keys(form), with_base_keys({"items", "font_size", "ordered"}));
    EXPECT_EQ(form["items"], Fields::array({"a", "b"}));
    EXPECT_EQ(form["font_size"], 30);
    EXPECT_EQ(form["ordered"], true);
    // Changing the form both by appending and by overwriting shows that it shares no entries with
    // the component.
    form["items"].push_back("c");
    form["items"][0] = "z";
    EXPECT_EQ(list.items, (Strings{"a", "b"}));
}

// ---- the kind table ---------------------------------------------------------------------------

TEST(MediaKinds, BoardReadsEachKindAsItsRecord) {
    const Fields board{{"components",
                        {{{"kind", "image"}, {"alt_text", "Map"}},
                         {{"kind", "question"}, {"text", "Why?"}},
                         {{"kind", "list"}, {"items", {"a"}}}}}};
    const auto b = Board::from_dict(board);
    // Stops the test on a wrong count, since the lines below index into the vector.
    ASSERT_EQ(b->components.size(), 3u);
    // The pointer cast gives null for another type, so this checks the class that was built and
    // not just its kind text.
    EXPECT_NE(dynamic_cast<ImageComponent*>(b->components[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<QuestionComponent*>(b->components[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<ListComponent*>(b->components[2].get()), nullptr);
    EXPECT_EQ(b->components[0]->label(), "Image: Map");
    EXPECT_EQ(b->components[1]->label(), "Question: Why?");
    EXPECT_EQ(b->components[2]->label(), "Bullet list: 1 items");
}

}  // namespace
}  // namespace lumora
