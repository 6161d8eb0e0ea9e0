target_sources(tarvoui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Dialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImageList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Twips.h
    ${CMAKE_CURRENT_LIST_DIR}/UrlOpener.cpp)
