tarvo_add_test(tst_Scheduler SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_Scheduler.cpp LABELS collect)
set_property(TEST tst_Scheduler APPEND PROPERTY ENVIRONMENT "TZ=America/New_York")
