target_sources(tarvocore PRIVATE ${CMAKE_CURRENT_LIST_DIR}/LimitAlerts.cpp)
target_sources(tarvoui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/LimitWatch.cpp)
