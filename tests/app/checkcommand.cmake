tarvo_add_test(tst_CheckCommand SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_CheckCommand.cpp DBUS LABELS app
    TIMEOUT 300)
# A second window in a process of its own, beside the test's window.
add_executable(tarvo-window-check-helper ${CMAKE_CURRENT_LIST_DIR}/window-check-helper.cpp)
target_link_libraries(tarvo-window-check-helper PRIVATE tarvoui)
add_dependencies(tst_CheckCommand tarvo-window-check-helper)
target_compile_definitions(tst_CheckCommand PRIVATE
    TARVO_WINDOW_CHECK_HELPER="$<TARGET_FILE:tarvo-window-check-helper>")
# The systemd user units the README installs for --check.
add_test(NAME systemd_units COMMAND ${CMAKE_CURRENT_LIST_DIR}/systemd-units.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(systemd_units PROPERTIES TIMEOUT 60 LABELS app)
