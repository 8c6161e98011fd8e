#include "services/access/announcer.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lumora {
namespace {

// Records what would have been spoken; throws for the messages it is told to refuse.
struct SpeechLog {
    std::vector<std::string> spoken;
    std::vector<std::string> refused;
    int opened = 0;
};

// Matches refused texts by whole-string equality and throws before the text is stored, so a
// refused message leaves no trace in the spoken list.
class RecordingOutput : public screen_reader::Output {
public:
    explicit RecordingOutput(std::shared_ptr<SpeechLog> log) : log_(std::move(log)) {}
    void output(const std::string& text) override {
        for (const auto& bad : log_->refused) {
            if (text == bad) {
                throw std::runtime_error("speech failed");
            }
        }
        log_->spoken.push_back(text);
    }

private:
    std::shared_ptr<SpeechLog> log_;
};

struct AnnouncerTest : ::testing::Test {
    std::shared_ptr<SpeechLog> log = std::make_shared<SpeechLog>();
    std::vector<std::string> status;

    Announcer::OutputFactory recording() {
        // The factory holds its own shared pointer to the log and counts each call, so opened
        // tells whether a channel was built once or again.
        return [log = log] {
            ++log->opened;
            return std::make_unique<RecordingOutput>(log);
        };
    }
    Announcer::StatusCallback status_bar() {
        return [this](const std::string& text) { status.push_back(text); };
    }
};

TEST_F(AnnouncerTest, StatusFirstThenSpeechUnchanged) {
    const std::string added = "Text added. Big Question: What did you learn today? 36 point.";
    // How much had been spoken when each status text was written.
    std::vector<std::size_t> spoken_before_status;
    // The status callback notes the length of the spoken list at the moment it runs, which turns
    // the order of the two outputs into numbers that can be compared.
    Announcer a(
        true,
        [&, log = log](const std::string& t) {
            status.push_back(t);
            spoken_before_status.push_back(log->spoken.size());
        },
        recording());
    a.announce(added);
    a.announce("");
    EXPECT_EQ(status, (std::vector<std::string>{added, ""}));
    // The first status text was written with 0 messages spoken and the second with 1, so each
    // status came before its own speech. The empty message counts as spoken too.
    EXPECT_EQ(spoken_before_status, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(log->spoken, (std::vector<std::string>{added, ""}));
}

TEST_F(AnnouncerTest, DisabledWritesStatusOnlyAndSwitchingTakesEffectNextMessage) {
    Announcer a(false, status_bar(), recording());
    EXPECT_EQ(log->opened, 1);  // the channel opens even while speech is off
    a.announce("one");
    a.set_enabled(true);
    a.announce("two");
    a.set_enabled(false);
    a.announce("three");
    EXPECT_EQ(status, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(log->spoken, (std::vector<std::string>{"two"}));
    // Turning speech on and off reuses the channel opened by the constructor.
    EXPECT_EQ(log->opened, 1);
}

TEST_F(AnnouncerTest, ShowWritesTheStatusTextOnlyAndInterruptReachesTheChannel) {
    struct Channel : screen_reader::Output {
        std::vector<std::string>* log;
        explicit Channel(std::vector<std::string>* l) : log(l) {}
        void output(const std::string& text) override { log->push_back(text); }
        void interrupt() override { log->push_back("<interrupt>"); }
    };
    std::vector<std::string> channel;
    // The channel keeps a raw pointer to this vector, so the vector has to be declared before the
    // Announcer and outlive it.
    Announcer a(true, status_bar(), [&] { return std::make_unique<Channel>(&channel); });
    a.announce("Table added. Five rows by three columns.");
    a.show("Row 1 of 5, column 2 of 3, Idea. Idea. Heading cell.");
    a.interrupt();
    EXPECT_EQ(status, (std::vector<std::string>{"Table added. Five rows by three columns.",
                                                "Row 1 of 5, column 2 of 3, Idea. Idea. Heading cell."}));
    EXPECT_EQ(channel, (std::vector<std::string>{"Table added. Five rows by three columns.",
                                                 "<interrupt>"}));
}

TEST_F(AnnouncerTest, NoCallbackOnlySpeaks) {
    Announcer a(true, {}, recording());
    a.announce("Lumora ready.");
    EXPECT_EQ(log->spoken, (std::vector<std::string>{"Lumora ready."}));
}

TEST_F(AnnouncerTest, KitThatFailsToLoadStaysSilentForGood) {
    int attempts = 0;
    Announcer a(false, status_bar(), [&]() -> std::unique_ptr<screen_reader::Output> {
        // Counted before the throw, so a failed opening is included in the total.
        ++attempts;
        throw screen_reader::ScreenReaderError("no speech service");
    });
    // Speech starts switched off and is turned on after the opening has failed, which shows that
    // enabling it does not call the factory again.
    a.set_enabled(true);
    a.announce("Board added.");
    a.announce("Board removed.");
    EXPECT_EQ(status, (std::vector<std::string>{"Board added.", "Board removed."}));
    EXPECT_EQ(attempts, 1);  // never reopened
}

TEST_F(AnnouncerTest, KitThatThrowsOnOneMessageStillGetsTheNext) {
    log->refused = {"bad"};
    Announcer a(true, status_bar(), recording());
    // The speech error is swallowed inside announce, and the same channel then receives the next
    // message, as the single opening confirms.
    EXPECT_NO_THROW(a.announce("bad"));
    a.announce("good");
    EXPECT_EQ(status, (std::vector<std::string>{"bad", "good"}));
    EXPECT_EQ(log->spoken, (std::vector<std::string>{"good"}));
    EXPECT_EQ(log->opened, 1);
}

TEST_F(AnnouncerTest, ThrowingStatusCallbackStopsSpeechAndReachesCaller) {
    Announcer a(true, [](const std::string&) { throw std::logic_error("status bar gone"); },
                recording());
    // Unlike a speech error, an error from the status callback is passed on. As the status is
    // written first, the throw leaves announce before anything is spoken.
    EXPECT_THROW(a.announce("Lesson saved. 3 boards."), std::logic_error);
    EXPECT_TRUE(log->spoken.empty());
}

}  // namespace
}  // namespace lumora
