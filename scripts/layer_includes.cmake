# Fails when a lower folder of src/ includes a header of a higher one.
set(rules
  "core:components|platform|services|app|ui"
  "components:platform|services|app|ui"
  "platform:components|services|app|ui"
  "services:ui"
  "app:ui"
  # Inside the window layer: the accessibility helpers sit under everything, the pop-up menus
  # and the questions under the windows that use them.
  "ui/access:ui/dialogs|ui/main_frame|ui/menus|ui/presentation|ui/prompts|ui/table_grid"
  "ui/menus:ui/dialogs|ui/main_frame|ui/presentation|ui/prompts|ui/table_grid"
  "ui/prompts:ui/main_frame|ui/menus|ui/presentation|ui/table_grid")
foreach(rule IN LISTS rules)
  string(REPLACE ":" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 above)
  file(GLOB_RECURSE files ${SRC}/${folder}/*.h ${SRC}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} found REGEX "^#include \"(${above})/")
    if(found)
      message(FATAL_ERROR "${file} includes a higher layer: ${found}")
    endif()
  endforeach()
endforeach()
