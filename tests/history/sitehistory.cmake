tarvo_add_test(tst_SiteHistory SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_SiteHistory.cpp
    LABELS history)
