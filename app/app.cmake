target_sources(tarvocore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/modTarvo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProgramTexts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HelpFiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SessionAutostart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StoredPreferences.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowPlacement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SiteStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeyCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TempFolder.cpp)
target_sources(tarvoui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SiteListView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmPopulate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DatabaseSetup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BuiltInKeyOffer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmMain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frmMain.ui
    ${CMAKE_CURRENT_LIST_DIR}/frmHelp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TarvoApplication.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/HelpFiles.cpp DIRECTORY ${CMAKE_SOURCE_DIR}
    PROPERTIES COMPILE_DEFINITIONS TARVO_DOC_FROM_BIN="${TARVO_DOC_FROM_BIN}")
# Windows laid out in Qt Designer forms.
set_property(TARGET tarvoui PROPERTY AUTOUIC ON)
