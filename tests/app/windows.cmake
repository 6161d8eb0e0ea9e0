# Every window under each font setting a desktop may have: a fontconfig that offers only
# DejaVu, at its default size, at 11 and at 14 points, and at scale factors 1.5 and 2. One
# program, one test per setting; the program's rows are the windows.
add_library(tarvo_windowtable STATIC ${CMAKE_CURRENT_LIST_DIR}/WindowTable.cpp)
target_link_libraries(tarvo_windowtable PUBLIC tarvoui tarvo_testsupport Qt6::Test)
target_include_directories(tarvo_windowtable PUBLIC ${CMAKE_CURRENT_LIST_DIR})

set(font_cache ${CMAKE_CURRENT_BINARY_DIR}/fontconfig-cache)
set(FONT_CACHE ${font_cache})
configure_file(${CMAKE_CURRENT_LIST_DIR}/dejavu-only.conf.in
    ${CMAKE_CURRENT_BINARY_DIR}/dejavu-only.conf @ONLY)

add_executable(tst_WindowLayout ${CMAKE_CURRENT_LIST_DIR}/tst_WindowLayout.cpp)
target_link_libraries(tst_WindowLayout PRIVATE tarvo_windowtable)
# name, points (empty: the desktop's default), scale factor
set(font_settings
    "dejavu||1"
    "dejavu-11pt|11|1"
    "dejavu-14pt|14|1"
    "dejavu-scale-1.5||1.5"
    "dejavu-scale-2||2")
foreach(setting IN LISTS font_settings)
    string(REPLACE "|" ";" parts "${setting}")
    list(GET parts 0 name)
    list(GET parts 1 points)
    list(GET parts 2 scale)
    set(test tst_WindowLayout_${name})
    # A screen large enough for the largest window at twice the scale.
    add_test(NAME ${test} COMMAND xvfb-run -a -s "-screen 0 2560x1600x24"
        $<TARGET_FILE:tst_WindowLayout>)
    set(env "TARVO_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "TARVO_BUILD_DIR=${CMAKE_BINARY_DIR}"
        "FONTCONFIG_FILE=${CMAKE_CURRENT_BINARY_DIR}/dejavu-only.conf" "QT_SCALE_FACTOR=${scale}")
    if(points)
        list(APPEND env "TARVO_TEST_FONT_POINTS=${points}")
    endif()
    set(timeout 120)
    if(TARVO_SANITIZE)
        set(timeout 360)
    endif()
    set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${env}"
        LABELS "app;layout")
endforeach()

tarvo_add_test(tst_WindowAccessibility SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_WindowAccessibility.cpp
    LIBS tarvo_windowtable LABELS app)
