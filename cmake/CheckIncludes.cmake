# Checks that the source folders form layers without cycles: a file may include a folder only
# when that folder comes at or before its own in the order below. tools/, bench/ and tests/
# may include anything and are not read.
#   cmake -DROOT=<source folder> -P CheckIncludes.cmake
if(NOT ROOT)
    message(FATAL_ERROR "check-includes: set ROOT to the source folder")
endif()
set(layers base db net ui collect history tray app)
set(free tools bench tests)

set(wrong 0)
set(read 0)
foreach(layer IN LISTS layers)
    list(FIND layers ${layer} own)
    file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE ${ROOT}
        ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
    foreach(source IN LISTS sources)
        math(EXPR read "${read} + 1")
        file(STRINGS ${ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" path "${line}")
            string(REGEX REPLACE "/.*" "" folder "${path}")
            list(FIND layers ${folder} target)
            list(FIND free ${folder} tool)
            if(target GREATER own OR tool GREATER -1)
                message("${source}: #include \"${path}\" goes up from ${layer}/ to ${folder}/")
                math(EXPR wrong "${wrong} + 1")
            endif()
        endforeach()
    endforeach()
endforeach()

if(read EQUAL 0)
    message(FATAL_ERROR "check-includes: no sources found under ${ROOT}")
endif()
if(wrong GREATER 0)
    message(FATAL_ERROR "${wrong} includes against the layer order ${layers}")
endif()
message(STATUS "check-includes: ${read} files, every include goes down the layers")
