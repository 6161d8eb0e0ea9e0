target_sources(tarvocore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Scheduler.h
    ${CMAKE_CURRENT_LIST_DIR}/Scheduler.cpp)
