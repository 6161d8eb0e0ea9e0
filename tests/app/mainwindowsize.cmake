# The main window under a real window manager, and restarted as a second program.
tarvo_add_test(tst_MainWindowSize SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_MainWindowSize.cpp
    XVFB LABELS app TIMEOUT 180)
add_executable(tarvo-window-placement-helper ${CMAKE_CURRENT_LIST_DIR}/window-placement-helper.cpp)
target_link_libraries(tarvo-window-placement-helper PRIVATE tarvoui Qt6::Test)
add_dependencies(tst_MainWindowSize tarvo-window-placement-helper)
# Both ask the X server whether the window manager has framed the window.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(tst_MainWindowSize PRIVATE PkgConfig::XCB)
target_link_libraries(tarvo-window-placement-helper PRIVATE PkgConfig::XCB)
target_compile_definitions(tst_MainWindowSize PRIVATE
    TARVO_WINDOW_PLACEMENT_HELPER="$<TARGET_FILE:tarvo-window-placement-helper>")
