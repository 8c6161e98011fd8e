// The global shortcut against a real X server. This binary runs on a display of its own: a key
// grab on the shared test display would be held by one test process against all the others.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/utils.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "core/sources.h"
#include "platform/global_hotkey.h"
#include "services/storage/app_paths.h"
#include "support/main_frame_fixture.h"
#include "support/test_env.h"

namespace lumora::testing {
namespace {

// Another program on the same X server, on its own connection: it can hold the focus, hold
// keys and type through XTEST.
class OtherClient {
public:
    OtherClient() : display_(XOpenDisplay(nullptr)) {}
    ~OtherClient() {
        set_locks(false, false);
        XCloseDisplay(display_);
    }

    Display* display() const { return display_; }

    // A window of its own that has the keyboard focus and listens for key presses.
    Window focus_own_window() {
        const Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0,
                                                  200, 100, 0, 0, 0);
        XSelectInput(display_, window, KeyPressMask);
        XMapRaised(display_, window);
        XSync(display_, False);
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XSync(display_, False);
        return window;
    }

    // Grabs Ctrl+Alt+T itself; the X error, 0 when the grab is ours.
    int grab_ctrl_alt_t(unsigned extra = 0) {
        error_ = 0;
        XErrorHandler previous = XSetErrorHandler(&OtherClient::record_error);
        XGrabKey(display_, key(XK_t), ControlMask | Mod1Mask | extra, DefaultRootWindow(display_),
                 False, GrabModeAsync, GrabModeAsync);
        XSync(display_, False);
        XSetErrorHandler(previous);
        return error_;
    }
    void ungrab_ctrl_alt_t(unsigned extra = 0) {
        XUngrabKey(display_, key(XK_t), ControlMask | Mod1Mask | extra, DefaultRootWindow(display_));
        XSync(display_, False);
    }

    void set_locks(bool caps, bool num) {
        const unsigned num_bit = XkbKeysymToModifiers(display_, XK_Num_Lock);
        XkbLockModifiers(display_, XkbUseCoreKbd, LockMask | num_bit,
                         (caps ? LockMask : 0) | (num ? num_bit : 0));
        XSync(display_, False);
    }

    // A real Ctrl+Alt+T through the server's test extension.
    void type_ctrl_alt_t() {
        for (KeySym symbol : {XK_Control_L, XK_Alt_L, XK_t}) {
            XTestFakeKeyEvent(display_, key(symbol), True, CurrentTime);
        }
        for (KeySym symbol : {XK_t, XK_Alt_L, XK_Control_L}) {
            XTestFakeKeyEvent(display_, key(symbol), False, CurrentTime);
        }
        XSync(display_, False);
    }

    // Whether a press of T reached the window.
    bool window_saw_t(Window window) {
        XSync(display_, False);
        XEvent event;
        bool seen = false;
        while (XCheckTypedWindowEvent(display_, window, KeyPress, &event)) {
            seen = seen || event.xkey.keycode == key(XK_t);
        }
        return seen;
    }

private:
    KeyCode key(KeySym symbol) const { return XKeysymToKeycode(display_, symbol); }
    static int record_error(Display*, XErrorEvent* event) {
        error_ = event->error_code;
        return 0;
    }

    Display* display_;
    static inline int error_ = 0;
};

// Runs the toolkit until the condition holds or the time is up; by default the time only ends a
// wait for a key that never comes, however slowly a loaded machine delivers one.
bool pump_until(const std::function<bool()>& done, int milliseconds = 30000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done() && std::chrono::steady_clock::now() < until) {
        wxYield();
        wxTheApp->ProcessPendingEvents();
        wxMilliSleep(5);
    }
    return done();
}

class GlobalHotKeyTest : public ::testing::Test {
protected:
    OtherClient other;
};

TEST_F(GlobalHotKeyTest, ARealKeyPressArrivesWhileAnotherProgramHasTheFocusWhateverTheLocks) {
    ASSERT_NE(other.display(), nullptr);
    int calls = 0;
    GlobalHotKey key;
    ASSERT_TRUE(key.register_key(wxMOD_CONTROL | wxMOD_ALT, 'T', [&] { ++calls; })) << key.failure();
    EXPECT_EQ(key.failure(), "");
    const Window focused = other.focus_own_window();
    const struct {
        bool caps, num;
    } locks[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& lock : locks) {
        other.set_locks(lock.caps, lock.num);
        const int before = calls;
        other.type_ctrl_alt_t();
        EXPECT_TRUE(pump_until([&] { return calls == before + 1; }))
            << "caps " << lock.caps << ", num " << lock.num;
        EXPECT_FALSE(other.window_saw_t(focused));
    }
    pump_until([] { return false; }, 100);
    EXPECT_EQ(calls, 4);  // one call per press
}

TEST_F(GlobalHotKeyTest, TheKeyIsGivenBackWhenTheObjectGoes) {
    {
        GlobalHotKey key;
        ASSERT_TRUE(key.register_key(wxMOD_CONTROL | wxMOD_ALT, 'T', [] {}));
        EXPECT_EQ(other.grab_ctrl_alt_t(), BadAccess);
    }
    EXPECT_EQ(other.grab_ctrl_alt_t(), 0);
    other.ungrab_ctrl_alt_t();
}

TEST_F(GlobalHotKeyTest, AKeyHeldByAnotherProgramFailsAndLeavesNoGrabOfOurs) {
    ASSERT_EQ(other.grab_ctrl_alt_t(), 0);
    GlobalHotKey key;
    EXPECT_FALSE(key.register_key(wxMOD_CONTROL | wxMOD_ALT, 'T', [] {}));
    EXPECT_EQ(key.failure(), "Another program holds the key combination.");
    // The lock variants that may have been taken before the refusal are free again.
    EXPECT_EQ(other.grab_ctrl_alt_t(LockMask), 0);
    other.ungrab_ctrl_alt_t(LockMask);
    other.ungrab_ctrl_alt_t();
}

TEST_F(GlobalHotKeyTest, OnlyLettersAndDigitsCanBeRegistered) {
    GlobalHotKey key;
    EXPECT_FALSE(key.register_key(wxMOD_CONTROL, WXK_F5, [] {}));
    EXPECT_EQ(key.failure(), "The key has no key code on this keyboard.");
}

class MainFrameHotKeyTest : public MainFrameTest {
protected:
    MainFrameHotKeyTest() { sources().monotonic = [] { return 50.0; }; }
    ScopedSources restore;
    OtherClient other;
};

TEST_F(MainFrameHotKeyTest, CtrlAltTFromAnotherProgramSpeaksTheCurrentBoardsTimers) {
    auto& f = make_frame();
    f.board->add(std::make_shared<TimerComponent>(Fields{{"duration_seconds", 600}}));
    auto running = std::make_shared<TimerComponent>(
        Fields{{"duration_seconds", 600}, {"remaining_seconds", 270}});
    running->start();
    f.board->add(running);
    other.focus_own_window();
    other.type_ctrl_alt_t();
    EXPECT_TRUE(pump_until([&] { return spoken->back() == "Running timer 1: 4 minutes 30 seconds."; }))
        << spoken->back();
    EXPECT_EQ(status_text(), "Running timer 1: 4 minutes 30 seconds.");
}

TEST_F(MainFrameHotKeyTest, AKeyHeldElsewhereLeavesANoticeOnTheStatusBarAndTheReasonInTheLog) {
    ASSERT_EQ(other.grab_ctrl_alt_t(), 0);
    auto& f = make_frame();
    EXPECT_FALSE(f.global_hotkey->failure().empty());
    spoken->clear();
    f.register_global_hotkey();  // as start-up did, now where the notice can be read
    EXPECT_EQ(status_text(), "Global timer shortcut Ctrl+Alt+T could not be registered.");
    EXPECT_TRUE(spoken->empty());
    const std::string log = read_file(logs_dir() / "lumora.log");
    EXPECT_NE(log.find("WARNING main_frame: Global timer shortcut not registered: Another program "
                       "holds the key combination."),
              std::string::npos)
        << log;
    other.ungrab_ctrl_alt_t();
}

}  // namespace
}  // namespace lumora::testing
