foreach(name DayReport SiteFigures MonthGraph)
    tarvo_add_test(tst_${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_${name}.cpp LABELS history)
endforeach()
tarvo_add_test(tst_frmCalendar SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_frmCalendar.cpp
    LABELS history)
tarvo_add_test(tst_frmGraph SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_frmGraph.cpp LABELS history)
