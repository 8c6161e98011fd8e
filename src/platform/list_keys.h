#pragma once
// Keys of list controls as the platform delivers them. On GTK a list box is a tree view: Enter,
// keypad Enter and Space reach the program as the list's activation ("double click") and never
// as key presses, and Ctrl+F opens the tree view's own search instead of the menu's command.
namespace lumora::list_keys {

enum class Activation {
    enter,      // Enter or keypad Enter
    other_key,  // any other key the list took as activation (Space)
    passed_on,  // a key that the list's key handler passed on (mark_passed_on)
    mouse,      // a double click, or a platform that tells nothing more
};

// How the activation being handled now came about.
Activation current_activation();

// Whether the key press behind the activation being handled now repeats a key held down; an
// activation of no key press repeats nothing.
bool activation_repeats();

// Marks the key press being handled now as one the program's key handler passed on to the
// list: an activation the list makes of it is then told apart (Activation::passed_on).
void mark_passed_on();

// Lets Ctrl+F reach the menu while a list has the focus. Once per process is enough; later
// calls change nothing.
void free_find_key();

}  // namespace lumora::list_keys
