tarvo_add_test(tst_cLogo SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_cLogo.cpp LABELS tray)
tarvo_add_test(tst_PopupMenu SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_PopupMenu.cpp LABELS tray)
tarvo_add_test(tst_SiteListMenu SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_SiteListMenu.cpp
    LABELS tray)
