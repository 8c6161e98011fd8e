// What the menu bar shows a screen reader: each item's key is the one its label gives, or none.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/menu.h>

#include "support/main_frame_fixture.h"

namespace lumora::testing {
namespace {

using MenuKeysShownTest = MainFrameTest;

// The keys the toolkit attached to the item, which its label shows beside the text, as "Ctrl+Q".
std::string shown_key(const wxMenuItem& item) {
    std::string shown;
    GList* closures = gtk_widget_list_accel_closures(item.GetMenuItem());
    for (GList* each = closures; each; each = each->next) {
        auto* closure = static_cast<GClosure*>(each->data);
        GtkAccelGroup* group = gtk_accel_group_from_accel_closure(closure);
        GtkAccelKey* key = group ? gtk_accel_group_find(
                                       group,
                                       [](GtkAccelKey*, GClosure* found, gpointer wanted) -> gboolean {
                                           return found == static_cast<GClosure*>(wanted);
                                       },
                                       closure)
                                 : nullptr;
        if (key) {
            gchar* text = gtk_accelerator_get_label(key->accel_key, key->accel_mods);
            shown += (shown.empty() ? "" : " ") + std::string(text);
            g_free(text);
        }
    }
    g_list_free(closures);
    return shown;
}

void collect(const wxMenu& menu, std::vector<std::string>& unasked) {
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSubMenu()) {
            collect(*item->GetSubMenu(), unasked);
        } else if (!item->IsSeparator() && !item->GetItemLabel().Contains("\t") &&
                   !shown_key(*item).empty()) {
            unasked.push_back(item->GetItemLabelText().utf8_string() + " " + shown_key(*item));
        }
    }
}

TEST_F(MenuKeysShownTest, NoItemShowsAKeyItsLabelDoesNotGive) {
    TestMainFrame& f = make_frame();
    std::vector<std::string> unasked;
    wxMenuBar& bar = *f.GetMenuBar();
    for (size_t i = 0; i < bar.GetMenuCount(); ++i) {
        collect(*bar.GetMenu(i), unasked);
    }
    EXPECT_EQ(unasked, std::vector<std::string>{});
    // The items that give a key still show it.
    const wxMenuItem* save = bar.FindItem(wxID_SAVE);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(shown_key(*save), "Ctrl+S");
}

}  // namespace
}  // namespace lumora::testing
