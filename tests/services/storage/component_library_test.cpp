/*
 * Exercises the preset library through its public calls: saving a component under a name, listing
 * the names and making a new component from a listed position. Each test gets its own file path,
 * plants bytes there or saves through the library, then checks both what the library answers and
 * what the file holds. Much of the code concerns files that are damaged, endless, blocking or
 * replaced by a folder: what is still readable is offered, and the next save moves the bad file
 * aside before writing a new one. Reads and writes that could hang or exhaust memory run in a
 * bounded child, which reports back as text and a signal.
 */
#include "services/storage/component_library.h"

#include <gtest/gtest.h>

#include <csignal>

#include "support/bounded_child.h"
#include "support/hostile_files.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include "components/components.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "platform/file_io.h"
#include "support/test_env.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

// The constructor only names a path inside a subfolder "data" and plants nothing, so a test that
// never calls plant starts without a library file.
struct LibraryFixture : ::testing::Test {
    LibraryFixture()
        : file(testing::make_temp_dir("lib") / "data" / "component-library.json"),
          library(file) {}
    void plant(const std::string& bytes) {
        fs::create_directories(file.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the library reads complete bytes. Binary mode keeps them exactly as given.
        std::ofstream(file, std::ios::binary) << bytes;
    }
    Fields stored() const { return Fields::parse(file_io::read_file(file)); }

    // Must stay declared before library: members are initialised in declaration order, and library
    // is built from this path.
    fs::path file;
    ComponentLibrary library;
    TextComponent text{"Big Question"};
};

// Turns the two expected exception types into text, so one comparison checks both type and
// message. Any other exception passes through and fails the test; "(none)" means nothing was
// thrown.
std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const IndexError& e) {
        return std::string("IndexError: ") + e.what();
    } catch (const ValueError& e) {
        return std::string("ValueError: ") + e.what();
    }
    return "(none)";
}

TEST_F(LibraryFixture, WithoutAFileThereAreNoPresets) {
    EXPECT_TRUE(library.names().empty());
    EXPECT_EQ(error_of([&] { library.instantiate(0); }), "IndexError: Preset does not exist");
    library.save("Title", text);
    EXPECT_EQ(library.names(), std::vector<std::string>{"Title"});
    const Fields entries = stored();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].begin().key(), "name");
    EXPECT_EQ(entries[0]["component"], text.to_dict());
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}

// Read as a failed read, at once, in a child bounded in time and memory.
TEST_F(LibraryFixture, ASpecialFileOrOneBeyondTheMemoryListsNoPresets) {
    // Each case defeats a plain read in its own way: opening a pipe blocks until a writer comes,
    // /dev/zero never ends, and the last is a list too large for the child's memory limit.
    const struct {
        const char* name;
        std::function<void()> plant;
    } cases[] = {
        {"a pipe", [&] { testing::plant_fifo(file); }},
        {"a link to /dev/zero", [&] { testing::plant_link_to_zero(file); }},
        {"more than the memory holds", [&] { testing::plant_many_boards(file, 8'000'000, "[", "]"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // From the second round on, the preceding round's saved library stands here. Removing a
        // link removes the link itself, not its target.
        fs::remove(file);
        c.plant();
        const auto outcome = testing::run_bounded(
            [&] { return std::to_string(library.names().size()) + " presets"; },
            std::size_t{192} << 20, 8);
        EXPECT_EQ(outcome.signal, 0);
        EXPECT_EQ(outcome.text, "0 presets");
        // The next save moves it aside, unread, and stores the new preset.
        fs::remove(file.string() + ".damaged");
        // The copy removed just above frees the plain ".damaged" name; otherwise the second round
        // would get a numbered one. The child hands back only the copy's file name, as text.
        const auto saved = testing::run_bounded(
            [&] {
                const auto damage = library.save("New", text);
                return damage ? damage->kept_as.filename().string() : std::string("none");
            },
            std::size_t{192} << 20, 8);
        EXPECT_EQ(saved.signal, 0);
        EXPECT_EQ(saved.text, "component-library.json.damaged");
        // The save ran in the child, so the parent can see "New" only by reading the file again.
        EXPECT_EQ(library.names(), std::vector<std::string>{"New"});
    }
}

TEST_F(LibraryFixture, NamesAreTrimmedAndABlankNameTakesTheLabel) {
    library.save("  Title \t", text);
    library.save("   ", text);
    EXPECT_EQ(library.names(), (std::vector<std::string>{"Title", text.label()}));
}

TEST_F(LibraryFixture, AMatchingNameIsReplacedInPlaceUnderCaseFolding) {
    // Full case folding turns ß into ss, so "Straße" and "STRASSE" both fold to "strasse"; plain
    // lowercasing would keep them apart. The replacement keeps position 0 but takes the new
    // spelling and the new component.
    library.save("Straße", text);
    library.save("Second", text);
    TextComponent other("Other");
    library.save("STRASSE", other);
    EXPECT_EQ(library.names(), (std::vector<std::string>{"STRASSE", "Second"}));
    EXPECT_EQ(stored()[0]["component"]["text"], "Other");
    library.save("second", text);
    EXPECT_EQ(library.names(), (std::vector<std::string>{"STRASSE", "second"}));
}

TEST_F(LibraryFixture, NonAsciiNamesAreWrittenAsUtf8) {
    library.save("Café ☕", text);
    const std::string bytes = file_io::read_file(file);
    EXPECT_NE(bytes.find("\"name\": \"Café ☕\""), std::string::npos);
    // Looks for a literal backslash and u, the start of a JSON escape.
    EXPECT_EQ(bytes.find("\\u"), std::string::npos);
    EXPECT_EQ(bytes, json::dump_utf8(stored()));
}

TEST_F(LibraryFixture, InstantiateGivesAFreshComponentEachTime) {
    library.save("Title", text);
    ComponentPtr a = library.instantiate(0);
    ComponentPtr b = library.instantiate(0);
    EXPECT_NE(a->id, b->id);
    EXPECT_NE(a->id, text.id);
    Fields da = a->to_dict();
    Fields db = b->to_dict();
    Fields dt = text.to_dict();
    // The id differs by design, so it is taken out of all three before the remaining fields are
    // compared.
    da.erase("id");
    db.erase("id");
    dt.erase("id");
    EXPECT_EQ(da, dt);
    EXPECT_EQ(db, dt);
    // With one preset stored, 0 is the only valid position; -1 and 1 test both sides of it.
    EXPECT_EQ(error_of([&] { library.instantiate(-1); }), "IndexError: Preset does not exist");
    EXPECT_EQ(error_of([&] { library.instantiate(1); }), "IndexError: Preset does not exist");
}

TEST_F(LibraryFixture, EntriesThatCannotBeRestoredOrNamed) {
    // Listing and restoring are separate: all five entries are listed, though the first three have
    // no component, no kind, or the kind "Text", which does not match "text". A missing name
    // becomes "Unnamed preset" and the number 5 becomes "5".
    plant(R"([{"name": "no component"}, {"name": "no kind", "component": {"x": 0.1}},
              {"name": "unknown", "component": {"kind": "Text"}}, {"component": {"kind": "text"}},
              {"name": 5, "component": {"kind": "text"}}])");
    EXPECT_EQ(library.names(),
              (std::vector<std::string>{"no component", "no kind", "unknown", "Unnamed preset", "5"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(error_of([&] { library.instantiate(i); }),
                  "ValueError: Preset component could not be restored");
    }
    EXPECT_EQ(library.instantiate(3)->kind, "text");
}

TEST_F(LibraryFixture, ElementsThatAreNotObjectsAreSkippedAndKept) {
    plant(R"([7, {"name": "Title", "component": {"kind": "text"}}, "loose"])");
    EXPECT_EQ(library.names(), std::vector<std::string>{"Title"});
    // Positions count presets, not list elements: preset 0 is element 1 here, after the skipped 7.
    EXPECT_EQ(library.instantiate(0)->kind, "text");
    library.save("New", text);
    const Fields entries = stored();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0], 7);
    EXPECT_EQ(entries[2], "loose");
    EXPECT_EQ(entries[3]["name"], "New");
}

// Each damaged file is kept under a name of its own: a later damage never replaces the copy
// an earlier one left.
TEST_F(LibraryFixture, ADamagedFileIsKeptAsideBeforeTheNextSave) {
    const std::string kept[] = {".damaged", ".damaged-2", ".damaged-3"};
    // Three kinds of damage: a list cut short, valid JSON that is not a list, and a byte that is
    // not valid UTF-8.
    const std::string damaged_files[] = {"[{\"name\": ", "{\"name\": \"x\"}", "[\"\xff\"]"};
    for (std::size_t i = 0; i < std::size(damaged_files); ++i) {
        const std::string& damaged = damaged_files[i];
        SCOPED_TRACE(damaged);
        plant(damaged);
        EXPECT_TRUE(library.names().empty());
        const std::optional<LibraryDamage> damage = library.save("New", text);
        ASSERT_TRUE(damage);
        EXPECT_EQ(damage->kept_as, file.string() + kept[i]);
        // Rereads every copy made so far, so a later round that overwrote an earlier copy would
        // fail here.
        for (std::size_t earlier = 0; earlier <= i; ++earlier) {
            EXPECT_EQ(file_io::read_file(file.string() + kept[earlier]), damaged_files[earlier]);
        }
        const Fields entries = stored();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0]["name"], "New");
        fs::remove(file);
    }
}

const std::string TITLE = R"({"name": "Title", "component": {"kind": "text", "text": "Hi"}})";
// The first 22 characters, used for the cut case below, are {"name": "Timer", "com, so the name is
// complete while the component is lost. That is why Timer can still be named as unreadable.
const std::string TIMER = R"({"name": "Timer", "component": {"kind": "timer"}})";

struct DamagedLibrary {
    const char* name;
    std::string bytes;
    std::vector<std::string> offered;
    std::vector<std::string> unreadable;
    // True where no list could be found at all. It stays false for a list cut after its last
    // complete preset, which is damaged although nothing in it is unreadable.
    bool whole;
};

// GoogleTest finds this through the parameter's namespace and prints the short name instead of the
// raw bytes, so it must stay beside the type.
void PrintTo(const DamagedLibrary& c, std::ostream* out) { *out << c.name; }

class DamagedLibraryTest : public LibraryFixture,
                           public ::testing::WithParamInterface<DamagedLibrary> {};

// What can still be read of a damaged file is offered in its order, each preset instantiable at
// the place it is listed; what cannot is named, by its name where one can be made out.
TEST_P(DamagedLibraryTest, EveryPresetThatCanStillBeReadIsOfferedAndTheRestNamed) {
    const DamagedLibrary& c = GetParam();
    plant(c.bytes);
    const PresetListing listing = library.list();
    EXPECT_EQ(listing.names, c.offered);
    ASSERT_TRUE(listing.damage);
    EXPECT_EQ(listing.damage->unreadable, c.unreadable);
    EXPECT_EQ(listing.damage->whole, c.whole);
    EXPECT_EQ(library.names(), c.offered);
    for (std::size_t i = 0; i < c.offered.size(); ++i) {
        EXPECT_EQ(library.instantiate(static_cast<std::int64_t>(i))->kind,
                  c.offered[i] == "Timer" ? "timer" : "text");
    }
    // Saving keeps them, and the damaged bytes beside.
    library.save("New", text);
    std::vector<std::string> after = c.offered;
    after.push_back("New");
    EXPECT_EQ(library.names(), after);
    EXPECT_FALSE(library.list().damage);
    EXPECT_EQ(file_io::read_file(file.string() + ".damaged"), c.bytes);
}

// An invalid byte inside a name is shown as U+FFFD, the bytes EF BF BD, and a nameless entry is
// called by its place counted from 1, so the second is "preset 2". The closing lambda makes the
// case names part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedLibraryTest,
    ::testing::Values(
        DamagedLibrary{"CutInHalf", "[\n  " + TITLE + ",\n  " + TIMER.substr(0, 22),
                       {"Title"}, {"Timer"}, false},
        DamagedLibrary{"OneInvalidByteInOnePreset",
                       "[" + TITLE + R"(, {"name": "Quiz", "component": {"kind": "text", "text": "a)" +
                           "\xff" + R"("}}, )" + TIMER + "]",
                       {"Title", "Timer"}, {"Quiz"}, false},
        DamagedLibrary{"AnInvalidByteInTheName",
                       "[" + TITLE + R"(, {"name": "Caf)" + "\xe9" + R"(", "component": {}}])",
                       {"Title"}, {"Caf\xEF\xBF\xBD"}, false},
        DamagedLibrary{"ANamelessPresetCut", "[" + TITLE + R"(, {"component": {"kind": "te)",
                       {"Title"}, {"preset 2"}, false},
        DamagedLibrary{"CutBetweenPresets", "[" + TITLE + ", " + TIMER + ",", {"Title", "Timer"},
                       {}, false},
        DamagedLibrary{"NoListAtAll", R"({"name": "x"})", {}, {}, true},
        DamagedLibrary{"NotJsonAtAll", "presets", {}, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LibraryFixture, TheDamageIsSaidInOneSentenceWithTheCopyKept) {
    // Names are joined by commas with "and" before the last. An empty kept path drops the second
    // sentence, and a given one is shortened to its file name.
    const struct {
        LibraryDamage damage;
        std::string sentence;
    } cases[] = {
        {{{"Timer"}, false, {}}, "The preset library is damaged: the preset Timer could not be read."},
        {{{"Quiz", "preset 4", "Timer"}, false, "/data/component-library.json.damaged-2"},
         "The preset library is damaged: the presets Quiz, preset 4 and Timer could not be read. "
         "The damaged file is kept as component-library.json.damaged-2."},
        {{{}, true, {}}, "The preset library is damaged: no preset in it could be read."},
        {{{}, false, {}}, "The preset library was damaged, but every preset in it could be read."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.damage.sentence(), c.sentence);
    }
}

// A folder where the file goes is refused with a sentence, and left as it is.
TEST_F(LibraryFixture, AFolderInTheFilesPlaceIsRefusedWithASentence) {
    // Makes the library's own path a folder with something in it. Unlike a damaged file, it is not
    // moved aside, and listing is refused as well as saving.
    fs::create_directories(file / "inside");
    const std::string refusal = "ValueError: A folder stands where the preset library goes: " +
                                file.string() + ". Move it away to keep presets.";
    EXPECT_EQ(error_of([&] { library.save("New", text); }), refusal);
    EXPECT_EQ(error_of([&] { library.names(); }), refusal);
    EXPECT_TRUE(fs::is_directory(file / "inside"));
    EXPECT_FALSE(fs::exists(file.string() + ".damaged"));
}

TEST_F(LibraryFixture, AFailedWriteLeavesTheFileWhole) {
    library.save("Title", text);
    const std::string before = file_io::read_file(file);
    // Past a file-size limit, with the signal ignored as the program does.
    const auto outcome = testing::run_bounded(
        [&] {
            library.save("Second", text);
            return std::string("saved");
        },
        std::size_t{1} << 30, 8, [] {
            // By default this signal ends the process; ignored, the oversized write fails with an
            // error that the save can report.
            std::signal(SIGXFSZ, SIG_IGN);
            // Sixteen bytes cannot hold even one preset, so a save that wrote straight over the
            // library would leave it cut short.
            const rlimit small{16, 16};
            ::setrlimit(RLIMIT_FSIZE, &small);
        });
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_TRUE(outcome.text.starts_with("error: ")) << outcome.text;
    EXPECT_EQ(file_io::read_file(file), before);
    EXPECT_EQ(library.names(), std::vector<std::string>{"Title"});
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(file.parent_path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);  // no sibling left behind
}

}  // namespace
}  // namespace lumora
