tarvo_add_test(tst_ickHTTP
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ickHTTP.cpp
            ${CMAKE_CURRENT_LIST_DIR}/FakeHttpServer.h
            ${CMAKE_CURRENT_LIST_DIR}/FakeHttpServer.cpp
    TIMEOUT 120
    LABELS net)
