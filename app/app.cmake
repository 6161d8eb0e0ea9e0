target_sources(tarvocore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Clock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/modTarvo.cpp)
target_sources(tarvoui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Dialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImageList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UrlOpener.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TarvoApplication.cpp)
