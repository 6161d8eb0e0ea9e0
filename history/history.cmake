target_sources(tarvocore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SiteFigures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DayReport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MonthGraph.cpp)
target_sources(tarvoui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/HistoryWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MonthChart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmCalendar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmDate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmGraph.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HistoryCommands.cpp)
