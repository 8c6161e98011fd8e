// The main of every test binary: starts wx without a main loop, turns wx asserts into test
// failures, sends wx log output to stderr and removes the scratch folder at the end.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include "support/test_env.h"

#include <gtk/gtk.h>
#include <unistd.h>

namespace {

// Under heavy load opening the display fails now and then; GTK may be asked again, and wx
// then finds it initialised. A test that has nothing to do with the display should not fail.
void wait_for_display() {
    for (int attempt = 0; attempt < 30; ++attempt) {
        if (gtk_init_check(nullptr, nullptr)) {
            return;
        }
        usleep(200 * 1000);
    }
}

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
    bool OnExceptionInMainLoop() override {
        if (lumora::testing::main_loop_exception_handler) {
            return lumora::testing::main_loop_exception_handler();
        }
        return wxApp::OnExceptionInMainLoop();
    }
};

void fail_on_assert(const wxString& file, int line, const wxString& func, const wxString& cond,
                    const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wx assertion in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
        << msg.utf8_str().data();
}

}  // namespace

int main(int argc, char** argv) {
    setenv("LANG", "C.UTF-8", 0);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GDK_BACKEND", "x11", 0);
    const auto root = lumora::testing::scratch_root();
    ::testing::InitGoogleTest(&argc, argv);

    // Listing tests needs no display.
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }

    // Start-up errors of the toolkit go to stderr too, so a failed start says why.
    delete wxLog::SetActiveTarget(new wxLogStderr());
    wait_for_display();
    wxApp::SetInstance(new TestApp());
    if (!wxEntryStart(argc, argv)) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "could not start wxWidgets on DISPLAY=%s\n", display ? display : "(unset)");
        return 1;
    }
    wxTheApp->CallOnInit();
    wxSetAssertHandler(fail_on_assert);
    wxInitAllImageHandlers();

    const char* mode = std::getenv("LUMORA_TEST_CHILD_MODE");
    int result = 0;
    if (mode && *mode) {
        const lumora::testing::ChildMode run = lumora::testing::child_mode(mode);
        if (!run) {
            std::fprintf(stderr, "no child mode named %s\n", mode);
        }
        result = run ? run() : 2;
    } else {
        result = RUN_ALL_TESTS();
    }

    wxTheApp->OnExit();
    wxEntryCleanup();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return result;
}
