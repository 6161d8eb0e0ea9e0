# The main window's captions with DejaVu as the only font, at larger sizes.
tarvo_add_test(tst_MainWindowFonts SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_MainWindowFonts.cpp
    LABELS app)
set_property(TEST tst_MainWindowFonts APPEND PROPERTY ENVIRONMENT
    "FONTCONFIG_FILE=${CMAKE_CURRENT_LIST_DIR}/dejavu-only-fonts.conf")
