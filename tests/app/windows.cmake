# Every window under each font setting a desktop may have: a fontconfig that offers only
# DejaVu, at its default size, at 11 and at 14 points, and at scale factors 1.5 and 2; one that
# offers only Liberation Sans. One program, one test per setting; its rows are the windows.
add_library(tarvo_windowtable STATIC ${CMAKE_CURRENT_LIST_DIR}/WindowTable.cpp)
target_link_libraries(tarvo_windowtable PUBLIC tarvoui tarvo_testsupport Qt6::Test)
target_include_directories(tarvo_windowtable PUBLIC ${CMAKE_CURRENT_LIST_DIR})

set(FONT_CACHE ${CMAKE_CURRENT_BINARY_DIR}/fontconfig-cache)
foreach(font "dejavu|DejaVu Sans|/usr/share/fonts/truetype/dejavu"
             "liberation|Liberation Sans|/usr/share/fonts/truetype/liberation")
    string(REPLACE "|" ";" parts "${font}")
    list(GET parts 0 key)
    list(GET parts 1 FONT_FAMILY)
    list(GET parts 2 FONT_DIR)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/only-one-font.conf.in
        ${CMAKE_CURRENT_BINARY_DIR}/${key}-only.conf @ONLY)
endforeach()

add_executable(tst_WindowLayout ${CMAKE_CURRENT_LIST_DIR}/tst_WindowLayout.cpp)
target_link_libraries(tst_WindowLayout PRIVATE tarvo_windowtable)
# name, fonts, family, points (empty: the desktop's default), scale factor
set(font_settings
    "dejavu|dejavu|DejaVu Sans||1"
    "dejavu-11pt|dejavu|DejaVu Sans|11|1"
    "dejavu-14pt|dejavu|DejaVu Sans|14|1"
    "dejavu-scale-1.5|dejavu|DejaVu Sans||1.5"
    "dejavu-scale-2|dejavu|DejaVu Sans||2"
    "liberation|liberation|Liberation Sans||1")
foreach(setting IN LISTS font_settings)
    string(REPLACE "|" ";" parts "${setting}")
    list(GET parts 0 name)
    list(GET parts 1 fonts)
    list(GET parts 2 family)
    list(GET parts 3 points)
    list(GET parts 4 scale)
    set(test tst_WindowLayout_${name})
    # A screen large enough for the largest window at twice the scale.
    add_test(NAME ${test} COMMAND xvfb-run -a -s "-screen 0 2560x1600x24"
        $<TARGET_FILE:tst_WindowLayout>)
    set(env "TARVO_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "TARVO_BUILD_DIR=${CMAKE_BINARY_DIR}"
        "FONTCONFIG_FILE=${CMAKE_CURRENT_BINARY_DIR}/${fonts}-only.conf"
        "TARVO_TEST_FONT_FAMILY=${family}" "QT_SCALE_FACTOR=${scale}")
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
