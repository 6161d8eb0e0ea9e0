tarvo_add_test(tst_clsSysTray SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_clsSysTray.cpp LABELS tray)
