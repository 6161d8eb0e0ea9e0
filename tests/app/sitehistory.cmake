tarvo_add_test(tst_SiteHistoryMenu SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_SiteHistoryMenu.cpp XVFB
    LABELS app TIMEOUT 120)
