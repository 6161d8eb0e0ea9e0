target_sources(tarvocore PRIVATE ${CMAKE_CURRENT_LIST_DIR}/SiteHistory.cpp)
target_sources(tarvoui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ChartTools.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SiteHistoryChart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmSiteHistory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SiteHistoryWindows.cpp)
