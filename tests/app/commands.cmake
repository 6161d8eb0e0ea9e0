tarvo_add_test(tst_SiteListCommands SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_SiteListCommands.cpp
    LABELS app)
