tarvo_add_test(tst_Dialling SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_Dialling.cpp DBUS TIMEOUT 180
    LABELS app)
tarvo_add_test(tst_ScheduleBoxes SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ScheduleBoxes.cpp
    LABELS app)
tarvo_add_test(tst_ScheduledRun SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ScheduledRun.cpp
    TIMEOUT 300 LABELS app)
set_property(TEST tst_ScheduledRun APPEND PROPERTY ENVIRONMENT "TZ=America/New_York")
tarvo_add_test(tst_DialEndToEnd SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_DialEndToEnd.cpp XVFB DBUS
    TIMEOUT 180 LABELS app)
