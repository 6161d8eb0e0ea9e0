# The keys of the site databases: the desktop keyring through QtKeychain, and the key file.
# GLOBAL: every program that links the core library links this too.
find_package(Qt6Keychain REQUIRED GLOBAL)
target_sources(tarvocore PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/KeyStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeyFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Keyring.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DatabaseKeys.cpp)
target_link_libraries(tarvocore PUBLIC Qt6Keychain::Qt6Keychain)
