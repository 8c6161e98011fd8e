#pragma once
// The main window: the one open lesson and everything the teacher works with. One class whose
// methods are split by concern over the files of this folder (startup, command_table and the
// menu_bar, accelerators, keyboard_help and context_menus built from it, layout, board_list,
// board_commands, component_list, component_commands, arrange_commands, teacher_tools,
// visibility_commands, presenting, lesson_files, editing, ...). A method is defined in the file
// of its concern; nothing calls or binds a method before its file exists, so the program links
// without stubs.
//
// Methods without a leading underscore in the design are public; the internal helpers are
// protected, so that tests reach them through a subclass and nothing else does.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <wx/dcclient.h>
#include <wx/event.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "app/settings.h"
#include "components/components.h"
#include "core/fields.h"
#include "platform/displays.h"
#include "services/access/announcer.h"
#include "services/access/visibility.h"
#include "services/layout/measure.h"
#include "services/layout/overflow_guard.h"
#include "services/storage/component_library.h"
#include "ui/main_frame/command_ids.h"
#include "ui/main_frame/component_work_state.h"
#include "ui/main_frame/lesson_change.h"
#include "ui/main_frame/open_lesson.h"
#include "ui/main_frame/presenting_state.h"
#include "ui/main_frame/recovery_state.h"
#include "ui/main_frame/teacher_timers_state.h"
#include "ui/main_frame/window_controls.h"
#include "ui/menus/popup_menus.h"
#include "ui/prompts/prompter.h"
#include "ui/access/typing_guard.h"

namespace lumora {

class KeyPressSilencer;

class PresentationFrame;
struct CommandTable;
struct ContextMenuTables;

// What a test replaces: every modal question, where speech goes, the displays, and how a popup
// menu is shown. The default is the real thing.
struct MainFrameSeams {
    std::shared_ptr<Prompter> prompter = std::make_shared<DialogPrompter>();
    Announcer::OutputFactory speech_output = Announcer::default_output;
    std::shared_ptr<Displays> displays = system_displays();
    std::shared_ptr<PopupMenus> popup_menus = std::make_shared<PopupMenus>();
    // Runs on the autosave's writer before each recovery copy is written, and on Open's
    // reading thread before the chosen file is read.
    std::function<void()> before_recovery_write;
    std::function<void()> before_lesson_read;
};

// The surface pupils see: a client drawing context on the chosen canvas, the size measured at
// (the canvas's client size, or the pupil canvas's to be), and a measurer on that context whose
// cache lasts as long as the command. Built in place, made fresh for each command and dropped
// when it ends.
struct AnalysisSurface {
    explicit AnalysisSurface(wxWindow& canvas);
    // Measured with the window's context at a size it does not have: the pupil canvas to be.
    AnalysisSurface(wxWindow& canvas, const wxSize& pupil_size);
    AnalysisSurface(const AnalysisSurface&) = delete;
    AnalysisSurface& operator=(const AnalysisSurface&) = delete;

    wxClientDC dc;
    wxSize size;
    DcMeasurer measurer;
};

// The window's state is cut by job, each part in the header named for it (the open lesson, the
// recovery copy, presenting, the teacher's timers, the work on components, the controls, the
// command ids); the parts are bases, so that a field keeps one name in the window's code and
// its tests wherever it lives.
class MainFrame : public wxFrame,
                  public OpenLesson,
                  public RecoveryState,
                  public PresentingState,
                  public TeacherTimersState,
                  public ComponentWorkState,
                  public WindowControls,
                  public CommandIds {
public:
    // The real seams.
    MainFrame();
    explicit MainFrame(MainFrameSeams seams);
    ~MainFrame() override;

    // ---- Start-up, recovery, autosave, close, menu bar (startup.cpp, menu_bar.cpp) ----
protected:
    void setup_autosave();
    void offer_recovery();
    // Without a data folder: the box that says which folder, why and what is not kept, and each
    // autosave tick's new try, which says once when the folder can be used.
    void report_data_folder_problem();
    void retry_data_folder();
    // Before the recovery copy is written: a slot whose lock went with its folder is given up
    // for a new one, which no other copy holds.
    void keep_recovery_slot();
    // The lesson read back from a recovery copy, installed unsaved and announced.
    void install_recovered(std::pair<LessonPtr, std::optional<std::string>> recovered);

    // The autosave's outcome, back on the window's thread: said as the rules of on_autosave say.
    void on_recovery_written(const RecoveryWriter::Outcome& outcome);
    void report_autosave_failure(const std::string& what);

public:
    void on_autosave(wxTimerEvent& event);
    // Whether a recovery copy handed to the writer has not yet been reported back.
    bool recovery_copy_pending() const { return recovery_copies_unreported > 0; }

protected:
    bool confirm_close_if_dirty();

public:
    void on_close(wxCloseEvent& event);

protected:
    void build_menu();

    // ---- Layout, accelerators, title (layout.cpp, accelerators.cpp, startup.cpp) ----
    void build_ui();
    bool enter_passes_list_guard();
    void bind_shortcuts();
    void update_window_title();

public:
    // ---- Board list and switching (board_list.cpp) ----
    // The board list and the title as the lesson is now (see show_change).
    void refresh_boards();
    void switch_board(std::int64_t index, bool announce = true);
    void on_board_list_selected(wxCommandEvent& event);
    void on_board_list_key(wxKeyEvent& event);

    // ---- Board commands (board_commands.cpp) ----
    void on_new_board();
    void on_duplicate_board();
    void on_delete_board();
    void on_rename_board();
    void on_move_board(int delta);
    void on_add_template(const std::string& key);

    // ---- Component commands ----
protected:
    void clear_component_selection();
    void keep_cursor_on_selection();
    void refresh_timer_rows();

public:
    std::vector<ComponentPtr> selected_components() const;
    // Null when no row is selected.
    ComponentPtr selected_component() const;
    // What a key for one component acts on: the row the screen reader read (the cursor's) when
    // it is selected, or the one selected row; none when several are selected and the cursor
    // is on none of them.
    ComponentPtr heard_component() const;
    // The title, the component list, the preview, the pupil canvas and the console as the
    // board is now (see show_change). The rows keep the logical selection by component id, not
    // by row: after a delete, a reorder, an undo or a redo a row may hold another component.
    void refresh_components(bool select_last = true, bool focus = false,
                            std::optional<std::vector<std::string>> selected_ids = std::nullopt);
    void on_layer_order(const std::string& action);
    void on_align_selected(const std::string& edge);
    void on_same_size_selected(const std::string& dimension);
    void on_distribute_selected(const std::string& axis);
    void on_save_component_preset();
    void on_insert_component_preset();

protected:
    std::string safe_export_name() const;

public:
    void on_export_board(const std::string& kind);
    void on_export_outline();

protected:
    void duplicate_component(const ComponentPtr& component);
    void delete_component(const ComponentPtr& component);

public:
    void on_copy_component();
    void on_paste_component();
    void on_add_text(wxCommandEvent& event);
    void on_add_text();
    void on_add_table(wxCommandEvent& event);
    void on_add_table();
    void on_add_timer(wxCommandEvent& event);
    void on_add_timer();
    void on_teacher_timer_poll(wxTimerEvent& event);

protected:
    // A change of the current board's timers by hand. The checkpoints running time crossed up to
    // now are spoken first; those the change itself skipped are never spoken.
    void retime_timers(const std::function<void()>& change);
    void speak_timer_checkpoints();

public:
    void on_teacher_notes();
    void on_teacher_summary();
    void on_find_lesson();
    void on_auto_fit_selected();
    void on_toggle_wrap_selected();
    void on_add_image(wxCommandEvent& event);
    void on_add_image();
    void on_toggle_sr_mode();
    void on_component_key(wxKeyEvent& event);
    void on_place_selected(const std::string& position);
    void on_full_width();
    void on_component_selected(wxCommandEvent& event);
    // Speaks "N components selected" when the teacher's change left several selected, once for
    // each new set, and the count left when it ends a selection of several.
    void speak_selection_count();
    void note_selection_count();
    void on_canvas_select(const ComponentPtr& component);
    void on_canvas_geometry_changed(const ComponentPtr& component);

protected:
    void select_component_object(const ComponentPtr& component);

public:
    void on_component_list_context_menu(wxContextMenuEvent& event);
    // Right press on the preview: the component under the pointer (or null), the pointer and
    // that component's pixel rectangle (none when no component was hit).
    void on_canvas_context(const ComponentPtr& component, const wxPoint& point,
                           const std::optional<wxRect>& rect);
    void show_board_context_menu();

protected:
    void context_move(double dx = 0.0, double dy = 0.0);
    void context_resize(double dw = 0.0, double dh = 0.0);
    void context_timer_action(const std::shared_ptr<TimerComponent>& c, const std::string& action);
    // One change of the component from the menu, which gives the sentence it says, or none
    // when it changed nothing; the visibility warning follows unless the change cannot move
    // or hide anything.
    void context_change(const BoardComponent& component,
                        const std::function<std::optional<std::string>()>& change,
                        bool warn = true);

public:
    // The key handler of the component list passes its key event on.
    void on_describe_selected(wxEvent& event);
    void on_describe_selected();
    void on_component_properties(const ComponentPtr& component);
    void show_component_context_menu(const ComponentPtr& component);

protected:
    // The arrangements of several selected components share one road: the engine's refusal is
    // spoken as it is; otherwise the change is recorded, the sentence spoken and the board
    // checked.
    using ArrangeStep = void (*)(std::span<const ComponentPtr>, std::string_view);
    using ArrangeSentence = std::string (*)(std::size_t count, const std::string& key);
    void arrange_selected(ArrangeStep step, const std::string& key, ArrangeSentence sentence);

    void table_quick_action(const std::shared_ptr<TableComponent>& table,
                            const std::string& action, std::int64_t row, std::int64_t column);

public:
    // ---- Editing flows (editing.cpp, edit_checks.cpp, table_editing.cpp, keyboard_help.cpp) ----
    void on_set_overflow_policy(const std::string& policy);

protected:
    // Lay the candidate out on the surface pupils see, a fresh context and measurer per call.
    OverflowResult check_text_candidate(const TextComponent& candidate);
    OverflowResult check_table_candidate(const TableComponent& candidate);
    void continue_text_on_next_board(const std::shared_ptr<TextComponent>& source,
                                     const std::string& continuation_text);
    // Show a copy of the board holding the candidate on the editor preview and the pupil
    // canvas; the lesson is never changed, so Cancel in an editor stays a true cancel.
    void preview_table_edit_live(const std::shared_ptr<TableComponent>& candidate);
    void preview_text_edit_live(const std::shared_ptr<TextComponent>& candidate);
    void show_preview_board(const ComponentPtr& candidate);
    // The real current board back on the editor preview and, when it exists, the pupil canvas.
    void show_real_board();
    // The split of on_split_table; false when it split nothing (and said why).
    bool split_table(const std::shared_ptr<TableComponent>& table);

public:
    void on_edit_table_grid(const std::shared_ptr<TableComponent>& table);
    void on_edit_table_legacy(const std::shared_ptr<TableComponent>& table);
    void on_split_table(const std::shared_ptr<TableComponent>& table);
    void on_keyboard_help();

    // Reached from a double click (command event) and from the component list's keys.
    void on_edit_selected(wxEvent& event);
    void on_edit_selected();

protected:
    void edit_text(const std::shared_ptr<TextComponent>& component);
    // An editor that takes only the component: after OK, `apply` (which gives the sentence),
    // then the command road with the component selected.
    void run_plain_editor(wxDialog* editor, const BoardComponent& component,
                          const std::function<std::string(wxDialog&)>& apply);

public:
    // ---- Lesson commands ----
protected:
    // The pupil window's canvas while it is shown; otherwise the canvas the pupil window will
    // have on the pupil display, measured with the editor preview's context.
    AnalysisSurface analysis_surface();
    wxSize pupil_canvas_size();
    void announce_visibility_if_broken();
    // The same warning for another board, one a command made beside the current one.
    // `opening` begins the warning; it names the board when that is not the current one.
    void announce_visibility_if_broken(const Board& checked,
                                       const std::string& opening = "Warning: ");

public:
    void on_check_visibility();
    void on_describe();

protected:
    void present_next();
    void present_previous();
    void present_describe();
    void present_teacher_summary();
    void present_first();
    void present_last();

public:
    void on_set_nudge_step(double value);

protected:
    void register_global_hotkey();

public:
    void on_global_timer_query(wxKeyEvent& event);
    void on_add_classroom_component(const std::string& kind);
    void on_import_table_file(const std::shared_ptr<TableComponent>& table);
    void on_export_table_file(const std::shared_ptr<TableComponent>& table);

protected:
    // The notes as typed and the board they were loaded for.
    void save_presenter_notes(const std::string& notes, const BoardPtr& notes_board);
    // Notes typed in the console and not yet saved go into the lesson now, before the board
    // they were typed beside changes or the lesson is closed or replaced.
    void keep_console_notes();

public:
    void on_presenter_console();

protected:
    int current_display_index();
    int presentation_display_index();

public:
    void on_choose_presentation_display();
    void on_toggle_adapt_display();

protected:
    PresentationFrame* ensure_presentation();
    // The pupil canvas and the presenter console, where they exist, show the current board.
    void update_pupil_views();
    // After a presenting command: the main window in front, the keys in the component list.
    void return_to_teacher();

public:
    void on_present(wxCommandEvent& event);
    void on_present();
    void on_hide_presentation();
    void on_window_presentation();
    void on_maximize_presentation();

protected:
    // The one road that replaces the open lesson (New lesson, Open, Undo, Redo): the lesson
    // and its current board, the views that exist, the board list, then the component list.
    // The caller has set the path, the history and the dirty tracker first.
    void install_lesson(LessonPtr replacement, bool focus);
    // The history and the dirty tracker of a lesson about to replace the open one: its first
    // snapshot is the clean state.
    void start_history(const Lesson& replacement);
    void replace_lesson_from_history(const LessonPtr& lesson, const std::string& action);

public:
    void on_undo();
    void on_redo();
    void on_new_lesson();

protected:
    bool confirm_replace_dirty(const std::string& message);

public:
    void on_save_as();
    void on_integrity_check();

protected:
    bool save_current_lesson();
    // Save As: the chosen path becomes the lesson's when the lesson is written there.
    bool save_lesson_as();
    // Writes the lesson to current_path, announces it and makes that file the one seen.
    bool write_lesson_file();
    // Before Save writes over current_path: true when it may, after asking where the file on
    // the disk is not the one this window last saw or its folder is gone (the lesson may then
    // have been saved elsewhere, which `saved` tells).
    bool may_write_over_lesson_file(bool& saved);

public:
    void on_save();
    void on_open(wxCommandEvent& event);
    void on_open();

    // ---- Fields; the start-up sets them in the order of its steps ----
    std::unique_ptr<Settings> settings;
    std::unique_ptr<ComponentLibrary> component_library;
    std::unique_ptr<Announcer> announcer;
    std::unique_ptr<KeyPressSilencer> key_press_silencer;  // after the announcer it uses

protected:
    // Every modal question goes through here.
    Prompter& prompter() { return *seams_.prompter; }

    // The one road of a command, from what its change states, in this order: record the lesson
    // in the history (unless nothing changed or a later step records it), the views that the
    // change concerns (show_change), then the sentence, with the visibility warning after it
    // or before it when asked.
    void finish_command(const LessonChange& change);
    // The views learn of a change, in this order: the board list, the title, the component
    // list's rows and selection, the preview, the pupil canvas, the presenter console, and the
    // focus in the component list when asked. Only those that show what was touched.
    void show_change(const LessonChange& change);
    void show_board_rows();
    void show_component_rows(bool select_last,
                             const std::optional<std::vector<std::string>>& selected_ids);
    // The whole lesson compared with the last record.
    void record_lesson();
    // Only what the change names (and what it added, removed or moved) compared.
    void record_lesson(const LessonChange& change);
    // The components of the current board changed: it and the board the window showed.
    LessonChange board_change() const;
    // The same, or nothing when the command found nothing to change.
    LessonChange board_change_if(bool changed) const {
        return changed ? board_change() : LessonChange::nothing();
    }
    // Boards added, removed or moved, or another board current: the board list changed too.
    LessonChange board_list_change() const;
    void announce(const std::string& sentence);

    // After a setter whose flush failed: the notice follows the command's announcement.
    void report_settings_flush(bool flushed);

    wxStatusBar* OnCreateStatusBar(int number, long style, wxWindowID id,
                                   const wxString& name) override;

    PopupMenus& popup_menus() { return *seams_.popup_menus; }

private:
    // The context menus' tables reach the commands their entries run.
    friend struct ContextMenuTables;
    // The command table's rows run protected commands too.
    friend struct CommandTable;

    MainFrameSeams seams_;
    // The last board's visibility results, so a check after a change measures only what changed.
    VisibilityMemo visibility_memo_;
    // An editor closed by an overflow question's answer hands the focus to the component list
    // while the teacher may still be typing; those keys are not commands for the list.
    TypingGuard list_typing_guard_;
    // The several components whose count was spoken last, and whether a count is due.
    std::vector<std::string> selection_counted_;
    bool selection_count_due_ = false;
};

}  // namespace lumora
