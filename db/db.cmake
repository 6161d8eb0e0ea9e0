target_sources(tarvocore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/EngineError.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Database.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileLock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DataControl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SiteDatabase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModRegistry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppSettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DatabaseLocation.cpp)
