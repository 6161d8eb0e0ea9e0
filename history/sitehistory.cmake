target_sources(tarvocore PRIVATE ${CMAKE_CURRENT_LIST_DIR}/SiteHistory.cpp)
