tarvo_add_test(tst_SiteImport SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_SiteImport.cpp LABELS app
    TIMEOUT 300)
