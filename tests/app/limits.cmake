tarvo_add_test(tst_LimitWatch SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_LimitWatch.cpp DBUS
    LABELS app)
tarvo_add_test(tst_LimitBalloon SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_LimitBalloon.cpp XVFB DBUS
    LABELS app)
