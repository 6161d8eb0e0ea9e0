target_sources(tarvoui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Dialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImageList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UrlOpener.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowSize.cpp)
# The windows are Qt Designer forms beside their classes, in every folder of this library; uic
# turns each form.ui into ui_form.h when a source includes it.
set_property(TARGET tarvoui PROPERTY AUTOUIC ON)
