tarvo_add_test(tst_DataControl SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_DataControl.cpp LABELS db)
tarvo_add_test(tst_SiteDatabase SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_SiteDatabase.cpp LABELS db)
tarvo_add_test(tst_ModRegistry SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ModRegistry.cpp LABELS db)
add_dependencies(tst_SiteDatabase tarvo-setup)
