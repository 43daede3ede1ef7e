# Parsing Qt Test's and Qt's headers is most of a test's compile time, so the
# tests share precompiled headers. Qt Test's header takes in its Gui, Widgets
# and Network helpers when a test links those modules, so there is one
# precompiled header for each mix of them, made the first time a test needs it.

# Options every test is compiled with, its precompiled header too. Tests gain
# nothing from optimisation and compile much faster without it. Qt Test
# gives each folder of tests its own source and build paths, which would part
# the folders' headers; they only serve QFINDTESTDATA, which no test uses.
set(veltrane_test_options -O0 -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)

# The modules of Qt Test's helpers (Gui, Widgets, Network) that linking the
# given libraries brings in, sorted.
function(veltrane_test_helper_modules result)
  set(modules "")
  set(visited "")
  set(pending ${ARGN})
  while(pending)
    list(POP_FRONT pending library)
    if(library IN_LIST visited OR NOT TARGET "${library}")
      continue()
    endif()
    list(APPEND visited ${library})
    if(library MATCHES "^Qt6?::(Gui|Widgets|Network)$")
      list(APPEND modules ${CMAKE_MATCH_1})
    endif()
    get_target_property(linked ${library} INTERFACE_LINK_LIBRARIES)
    if(linked)
      list(APPEND pending ${linked})
    endif()
  endwhile()
  list(REMOVE_DUPLICATES modules)
  list(SORT modules)
  set(${result} "${modules}" PARENT_SCOPE)
endfunction()

# Makes `target` use the precompiled header of the tests that link what the
# given libraries bring in.
function(veltrane_use_test_headers target)
  veltrane_test_helper_modules(modules ${ARGN})
  string(JOIN "_" headers veltrane_test_headers ${modules})
  if(NOT TARGET ${headers})
    # The header's own target compiles an empty file, as CMake needs one.
    set(empty ${CMAKE_BINARY_DIR}/tests/${headers}.cpp)
    file(CONFIGURE OUTPUT ${empty} CONTENT "// Compiled only to make the tests' precompiled header.\n")
    add_library(${headers} OBJECT ${empty})
    set_target_properties(${headers} PROPERTIES AUTOMOC OFF)
    list(TRANSFORM modules PREPEND Qt6:: OUTPUT_VARIABLE qt_modules)
    target_link_libraries(${headers} PRIVATE Qt6::Test ${qt_modules})
    target_compile_options(${headers} PRIVATE ${veltrane_test_options})
    target_precompile_headers(${headers} PRIVATE <QTest> <QDir> <QFile> <QFileInfo> <QTemporaryDir> <QMap>
                              <expected>)
    if("Widgets" IN_LIST modules)
      target_precompile_headers(${headers} PRIVATE <QSignalSpy> <QTimer> <QPointer> <QUrl> <QApplication>
                                <QAction> <QCheckBox> <QLabel> <QLineEdit> <QListWidget> <QPushButton> <QMenu>
                                <QMenuBar> <QMessageBox> <QGroupBox>)
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${headers})
  # Each test includes its own moc output, which leaves AUTOMOC's file of
  # them empty: loading the header would only slow it down.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
                              PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
