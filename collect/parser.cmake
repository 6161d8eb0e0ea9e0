target_sources(tarvocore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PageFile.h
    ${CMAKE_CURRENT_LIST_DIR}/PageFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StatsPage.h
    ${CMAKE_CURRENT_LIST_DIR}/StatsPage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DayRecord.h
    ${CMAKE_CURRENT_LIST_DIR}/DayRecord.cpp)
