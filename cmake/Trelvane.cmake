# Helpers that keep every folder's CMakeLists.txt a few lines long.

# The Qt and standard headers most sources read, precompiled once for the libraries of logic and
# once for the libraries of windows (the *_ui ones), each by a target of its own that the libraries
# of its kind reuse: the headers are parsed twice per build, not once per batch of sources.
if(TRELVANE_PCH)
  set(trelvane_pch_core <algorithm> <functional> <memory> <optional> <vector> <QByteArray> <QDateTime> <QDir> <QFile>
      <QFileInfo> <QHash> <QList> <QObject> <QString> <QStringList> <QVariant>)
  set(trelvane_pch_widgets ${trelvane_pch_core} <QApplication> <QComboBox> <QDialog> <QGroupBox> <QHBoxLayout> <QKeyEvent>
      <QLabel> <QLineEdit> <QListWidget> <QPushButton> <QVBoxLayout> <QWidget>)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/trelvane_pch.cpp CONTENT "// The precompiled headers' owner: nothing of its own.\n")
  foreach(kind core widgets)
    add_library(trelvane_pch_${kind} OBJECT ${CMAKE_BINARY_DIR}/trelvane_pch.cpp)
    set_target_properties(trelvane_pch_${kind} PROPERTIES AUTOMOC OFF)
    target_precompile_headers(trelvane_pch_${kind} PRIVATE ${trelvane_pch_${kind}})
  endforeach()
  target_link_libraries(trelvane_pch_core PRIVATE Qt6::Core Qt6::Gui)
  target_link_libraries(trelvane_pch_widgets PRIVATE Qt6::Widgets)
endif()

# trelvane_library(<name> [DIRS dir...] [DEPS target...])
# A static library trelvane_<name> from the .cpp/.h files directly in the listed folders
# (default: the current one). Headers are included as "folder/File.h" from src/.
function(trelvane_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  if(NOT ARG_DIRS)
    set(ARG_DIRS .)
  endif()
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  # The headers that declare QObject classes get their moc sources here rather than from AUTOMOC:
  # AUTOMOC would wait for every library this one links before it starts, which makes the
  # libraries build one after another.
  set(mocHeaders)
  foreach(file IN LISTS sources)
    if(file MATCHES "\\.h$")
      # A header that gains a QObject class is seen at the next build.
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
      file(STRINGS ${file} declares REGEX "Q_OBJECT|Q_GADGET" LIMIT_COUNT 1)
      if(declares)
        list(APPEND mocHeaders ${file})
      endif()
    endif()
  endforeach()
  add_library(trelvane_${name} STATIC ${sources})
  set_target_properties(trelvane_${name} PROPERTIES AUTOMOC OFF)
  if(mocHeaders)
    qt_wrap_cpp(mocSources ${mocHeaders} TARGET trelvane_${name})
    target_sources(trelvane_${name} PRIVATE ${mocSources})
  endif()
  # A few sources compiled as one: the Qt headers are read once per batch, not once per file.
  set_target_properties(trelvane_${name} PROPERTIES UNITY_BUILD ${TRELVANE_UNITY} UNITY_BUILD_BATCH_SIZE ${TRELVANE_UNITY_BATCH})
  if(TRELVANE_PCH)
    if(name MATCHES "_ui$")
      target_precompile_headers(trelvane_${name} REUSE_FROM trelvane_pch_widgets)
    else()
      target_precompile_headers(trelvane_${name} REUSE_FROM trelvane_pch_core)
    endif()
  endif()
  target_include_directories(trelvane_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(trelvane_${name} PUBLIC ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY TRELVANE_LIBRARIES trelvane_${name})
endfunction()

# trelvane_test(<name> [LIBS target...])
# A GoogleTest program test_<name> from the .cpp files of the current folder, registered with CTest.
# Tests run on Qt's offscreen platform, with their own settings and data folders, so they never
# touch the user's real ones and never open a window.
function(trelvane_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} trelvane_testsupport GTest::gmock GTest::gtest)
  target_compile_definitions(test_${name} PRIVATE
    TRELVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TRELVANE_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  set(home ${CMAKE_BINARY_DIR}/testhome/${name})
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_CACHE_HOME=${home}/cache;XDG_RUNTIME_DIR=${home}/run;TRELVANE_HOME=${TRELVANE_DATA_DIR};ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1")
  file(MAKE_DIRECTORY ${home}/config ${home}/data ${home}/cache ${home}/run)
endfunction()

# trelvane_xvfb_test(<ctest name> <test program target> <gtest filter>)
# Runs the filtered tests of a test program once more on a real X server (Xvfb, 1366 x 768) with a
# window manager (openbox), where the focus is handed out and the middle button pastes the X
# selection as on a desktop; nothing when xvfb-run is missing.
function(trelvane_xvfb_test name program filter)
  find_program(XVFB_RUN xvfb-run)
  if(NOT XVFB_RUN)
    return()
  endif()
  set(xhome ${CMAKE_BINARY_DIR}/testhome/${program}_x11)
  file(MAKE_DIRECTORY ${xhome}/config ${xhome}/data ${xhome}/cache ${xhome}/run)
  add_test(NAME ${name}
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1366x768x24" ${PROJECT_SOURCE_DIR}/tests/forms/with-window-manager.sh
                   $<TARGET_FILE:${program}> --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;HOME=${xhome};XDG_CONFIG_HOME=${xhome}/config;XDG_DATA_HOME=${xhome}/data;XDG_CACHE_HOME=${xhome}/cache;XDG_RUNTIME_DIR=${xhome}/run;TRELVANE_HOME=${TRELVANE_DATA_DIR};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
