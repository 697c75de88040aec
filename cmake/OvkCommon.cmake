# Settings shared by every target of the project.
include_guard(GLOBAL)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

# Line tables are enough for the backtraces of a failed test or a sanitizer
# report, and full debug information costs a third of the build's time;
# -DOVK_DEBUG_INFO=full for a debugging session, =none where nothing reads
# them (the test command's plain build: a failed check names its own line).
set(OVK_DEBUG_INFO lines CACHE STRING "Debug information in RelWithDebInfo builds: full, lines or none")
set_property(CACHE OVK_DEBUG_INFO PROPERTY STRINGS full lines none)
if(OVK_DEBUG_INFO STREQUAL "lines")
  add_compile_options("$<$<CONFIG:RelWithDebInfo>:-g1>")
elseif(OVK_DEBUG_INFO STREQUAL "none")
  add_compile_options("$<$<CONFIG:RelWithDebInfo>:-g0>")
elseif(NOT OVK_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "OVK_DEBUG_INFO is full, lines or none, not ${OVK_DEBUG_INFO}")
endif()

# Every statically linked test program carries the debug information of the
# whole application; compressed, a build takes a third of the disk.
add_link_options("$<$<CONFIG:RelWithDebInfo,Debug>:LINKER:--compress-debug-sections=zlib>")

find_program(OVK_CCACHE ccache)
find_program(OVK_ENV env)
if(OVK_CCACHE AND OVK_ENV AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  # ccache caches a source that uses a precompiled header only when told that
  # no source reads __DATE__/__TIME__ or defines a macro before the header; the
  # header is made just before its sources, so its age is not checked either.
  # The inode cache hashes each precompiled header (a few hundred MB) once
  # instead of once per source that uses it.
  set(CMAKE_CXX_COMPILER_LAUNCHER ${OVK_ENV}
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime CCACHE_INODECACHE=true
      ${OVK_CCACHE})
endif()

# lld links the statically linked test programs in a fraction of ld's time.
find_program(OVK_LLD ld.lld)
if(OVK_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Warnings for our own code only; third-party headers come in as SYSTEM.
if(NOT TARGET ovk_warnings)
  add_library(ovk_warnings INTERFACE)
  target_compile_options(ovk_warnings INTERFACE -Wall -Wextra -Wpedantic)
  target_compile_features(ovk_warnings INTERFACE cxx_std_20)
  # CI builds turn them into errors so that none creeps back in.
  option(OVK_WARNINGS_AS_ERRORS "Treat warnings in our own code as errors" OFF)
  if(OVK_WARNINGS_AS_ERRORS)
    target_compile_options(ovk_warnings INTERFACE -Werror)
  endif()
endif()

# -DOVK_SANITIZE=address,undefined or =thread instruments every target of a
# build folder of its own (scripts/test builds one for each).
set(OVK_SANITIZE "" CACHE STRING "Sanitizers for every target (address,undefined or thread)")
# Our libraries (the type their add_library calls take) are static, but in a
# sanitizer folder: there each test program would carry its own copy of the
# instrumented app (160 MB and 20 CPU-s of linking each), so they are shared
# ones.
set(OVK_LIBRARY_TYPE STATIC)
if(OVK_SANITIZE)
  set(OVK_LIBRARY_TYPE SHARED)
  # -O1 as the sanitizers' own guides advise: a quarter less compile time
  # than -O2 for an instrumented source, and reports closer to the code.
  add_compile_options(-fsanitize=${OVK_SANITIZE} -fno-omit-frame-pointer "$<$<CONFIG:RelWithDebInfo>:-O1>")
  add_link_options(-fsanitize=${OVK_SANITIZE})
  if(OVK_SANITIZE MATCHES "undefined")
    # A report fails the test instead of scrolling past.
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()

# A build folder that runs only part of the suite (the TSan one, with
# "threads") defines only the test programs that carry one of these labels:
# its tests are exactly what it builds. The checks over the whole tree run
# only in a folder without the list.
set(OVK_TEST_LABELS "" CACHE STRING "Define only the test programs carrying one of these labels; empty for all")

# ovk_test_selected(<out> <label>...): whether a test program with these
# labels belongs in this folder.
function(ovk_test_selected out)
  set(selected FALSE)
  if(NOT OVK_TEST_LABELS)
    set(selected TRUE)
  endif()
  foreach(label IN LISTS ARGN)
    if(label IN_LIST OVK_TEST_LABELS)
      set(selected TRUE)
    endif()
  endforeach()
  set(${out} ${selected} PARENT_SCOPE)
endfunction()

# Every test program the folder defines, for a build of them all and no more
# (`cmake --build <folder> --target ovk_test_programs`).
add_custom_target(ovk_test_programs)

# ovk_add_gtest(<name> SOURCES ... LIBS ... [LABELS <label>])
# One test executable, each of its tests a CTest test of its own. Under the
# sanitizers a test program takes over a second of CPU to start, more than
# most of its tests take to run, so there the whole program is one CTest test
# (the plain build still runs each test in a process of its own).
function(ovk_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  # The tests found in a program take their properties as one flat list, in
  # which a second label would read as a property's name.
  list(LENGTH T_LABELS label_count)
  if(label_count GREATER 1)
    message(FATAL_ERROR "${name}: one label a test program, not ${T_LABELS}")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ovk_warnings)
  add_dependencies(ovk_test_programs ${name})
  set(props "")
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  if(T_ENVIRONMENT)
    list(APPEND props ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  if(props)
    set(props PROPERTIES ${props})
  endif()
  if(OVK_SANITIZE)
    add_test(NAME ${name} COMMAND ${name})
    if(props)
      set_tests_properties(${name} ${props})
    endif()
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${props})
  endif()
endfunction()

# ovk_precompile(<target> [CORE|WIDGETS|TESTS]) or
# ovk_precompile(<target> REUSE_FROM <other>): the heavy third-party headers
# (the standard library and JSON; with CORE Qt and QCoro, WIDGETS adds Qt's
# widgets, TESTS GoogleTest and QTest) parsed once per target instead of
# once per source; they are most of a source's compile time. Only third-party
# headers: a change to one of ours rebuilds no more than it did.
option(OVK_PCH "Precompiled headers for the large targets" ON)
function(ovk_precompile target)
  if(NOT OVK_PCH)
    return()
  endif()
  cmake_parse_arguments(P "CORE;WIDGETS;TESTS" "REUSE_FROM" "" ${ARGN})
  # g++ 12 reports its false -Warray-bounds on std::string's inlined code when
  # that comes from a precompiled header (parsed as text it does not): still
  # shown, not an error.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-error=array-bounds>)
  if(P_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${P_REUSE_FROM})
    return()
  endif()
  set(headers <algorithm> <chrono> <functional> <map> <memory> <optional> <string> <utility> <vector>
              <nlohmann/json.hpp>)
  if(P_CORE OR P_WIDGETS OR P_TESTS)
    list(APPEND headers <QObject> <QString> <QStringList> <QByteArray> <QList> <QVariant> <QUrl> <QPointer>
                        <QTimer> <QDateTime> <QDir> <QFile> <QFileInfo> <QNetworkReply> <QCoro/QCoroTask>)
  endif()
  if(P_WIDGETS OR P_TESTS)
    list(APPEND headers <QApplication> <QWidget> <QLabel> <QVBoxLayout> <QHBoxLayout> <QPainter> <QPushButton>
                        <QToolButton> <QFrame> <QScrollArea> <QDialog> <QLineEdit> <QMouseEvent>)
  endif()
  if(P_TESTS)
    list(APPEND headers <gtest/gtest.h> <gmock/gmock.h> <QTest> <QSignalSpy>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# ovk_batch_sources(<target>): the target's sources compiled a
# few at a time, each batch one translation unit that includes them. The Qt,
# QCoro and JSON templates every source instantiates are then parsed,
# instantiated and optimised once per batch instead of once per source: a
# cold build takes half the CPU time. A batch holds neighbouring files, and
# starts anew at a top folder once it is half full, so a new file moves few
# batches. Its includes are relative to the build folder's place in the tree:
# another clone laid out alike hits the compiler cache. A source with compile
# settings of its own, or that includes its own moc output, is compiled alone.
# A change to one file rebuilds its batch (-DOVK_BATCH_SOURCES=OFF compiles
# each source alone).
option(OVK_BATCH_SOURCES "Compile the large targets' sources in batches" ON)
function(ovk_batch_sources target)
  if(NOT OVK_BATCH_SOURCES)
    return()
  endif()
  set(size 16)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  get_target_property(sources ${target} SOURCES)
  set(candidates "")
  foreach(f IN LISTS sources)
    if(NOT f MATCHES "\\.cpp$" OR f MATCHES "\\$<")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${f}")
      set(f "${source_dir}/${f}")
    endif()
    get_source_file_property(defs "${f}" COMPILE_DEFINITIONS)
    get_source_file_property(opts "${f}" COMPILE_OPTIONS)
    get_source_file_property(generated "${f}" GENERATED)
    if(defs OR opts OR generated)
      continue()
    endif()
    file(STRINGS "${f}" own_moc REGEX "#include \"[^\"]*\\.moc\"")
    if(own_moc)
      continue()
    endif()
    list(APPEND candidates "${f}")
  endforeach()
  list(SORT candidates)
  list(LENGTH candidates count)
  if(count LESS 2)
    return()
  endif()

  # The folder the sources share: batches start anew at its subfolders.
  list(GET candidates 0 root)
  get_filename_component(root "${root}" DIRECTORY)
  foreach(f IN LISTS candidates)
    string(FIND "${f}" "${root}/" at)
    while(NOT at EQUAL 0)
      get_filename_component(root "${root}" DIRECTORY)
      string(FIND "${f}" "${root}/" at)
    endwhile()
  endforeach()

  set(batch_dir "${binary_dir}/batches")
  math(EXPR half "${size} / 2")
  set(index 0)
  set(batch "")
  set(batch_folder "")
  set(batched "")
  set(batch_files "")
  # The trailing empty entry closes the last batch.
  foreach(f IN LISTS candidates ITEMS "")
    set(folder "")
    if(f)
      file(RELATIVE_PATH rel "${root}" "${f}")
      string(REGEX REPLACE "/.*" "" folder "${rel}")
    endif()
    list(LENGTH batch n)
    if(n GREATER 0 AND (NOT f OR n EQUAL size OR (n GREATER_EQUAL half AND NOT folder STREQUAL batch_folder)))
      if(n GREATER 1)
        set(content "// Generated by the build: one translation unit for these sources.\n")
        foreach(member IN LISTS batch)
          file(RELATIVE_PATH include "${batch_dir}" "${member}")
          string(APPEND content "#include \"${include}\"\n")
        endforeach()
        set(batch_file "${batch_dir}/${target}_${index}.cpp")
        file(CONFIGURE OUTPUT "${batch_file}" CONTENT "${content}" @ONLY)
        list(APPEND batch_files "${batch_file}")
        list(APPEND batched ${batch})
        math(EXPR index "${index} + 1")
      endif()
      set(batch "")
    endif()
    if(f)
      list(APPEND batch "${f}")
      set(batch_folder "${folder}")
    endif()
  endforeach()
  # Batches of an earlier configuration that are gone now.
  file(GLOB stale "${batch_dir}/${target}_*.cpp")
  if(batch_files)
    list(REMOVE_ITEM stale ${batch_files})
  endif()
  if(stale)
    file(REMOVE ${stale})
  endif()
  if(batched)
    set_source_files_properties(${batched} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${batch_files})
    # g++ takes an included source for a header and warns on its file-local
    # types inside coroutine frames and lambdas; they are still file-local.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()
