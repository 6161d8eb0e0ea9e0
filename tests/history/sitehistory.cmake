tarvo_add_test(tst_SiteHistory SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_SiteHistory.cpp
    LABELS history)
tarvo_add_test(tst_frmSiteHistory SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_frmSiteHistory.cpp
    LABELS history)
