tarvo_add_test(tst_modDUN SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_modDUN.cpp DBUS LABELS net)
tarvo_add_test(tst_ickNetDial SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ickNetDial.cpp DBUS
    LABELS net)
