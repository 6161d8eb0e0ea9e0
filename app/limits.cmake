target_sources(tarvoui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/LimitWatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LimitAlerts.cpp)
