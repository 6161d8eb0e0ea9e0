tarvo_add_test(tst_DatabaseSetup SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_DatabaseSetup.cpp LABELS app)
tarvo_add_test(tst_SessionAutostart SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_SessionAutostart.cpp
    LABELS app)
tarvo_add_test(tst_SiteListKeyboard SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_SiteListKeyboard.cpp
    LABELS app)
