target_sources(tarvoui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/LimitWatch.cpp)
