target_sources(tarvoui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/frmPhoneBook.h
    ${CMAKE_CURRENT_LIST_DIR}/frmPhoneBook.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DialControl.h
    ${CMAKE_CURRENT_LIST_DIR}/DialControl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScheduleControl.h
    ${CMAKE_CURRENT_LIST_DIR}/ScheduleControl.cpp)
