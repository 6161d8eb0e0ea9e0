# The tray menu through a real notification area and the X server's pointer; once more under
# valgrind, which sees a use of freed memory that happens not to crash.
add_test(NAME tray_menu_by_pointer
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/tray-menu-by-pointer.sh ${CMAKE_BINARY_DIR})
set_tests_properties(tray_menu_by_pointer PROPERTIES TIMEOUT 300 LABELS tray)
# AddressSanitizer sees the same in the sanitizer build, where valgrind cannot run.
if(NOT TARVO_SANITIZE)
    add_test(NAME tray_menu_by_pointer_valgrind
        COMMAND ${CMAKE_CURRENT_LIST_DIR}/tray-menu-by-pointer.sh ${CMAKE_BINARY_DIR}
            valgrind -q --error-exitcode=99
            --suppressions=${CMAKE_CURRENT_LIST_DIR}/valgrind-x11.supp)
    set_tests_properties(tray_menu_by_pointer_valgrind PROPERTIES TIMEOUT 300 LABELS tray)
endif()
