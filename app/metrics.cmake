target_sources(tarvocore PRIVATE ${CMAKE_CURRENT_LIST_DIR}/MetricsFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RunMetrics.cpp)
