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
# -DOVK_FULL_DEBUG_INFO=ON for a debugging session.
option(OVK_FULL_DEBUG_INFO "Full debug information in RelWithDebInfo builds" OFF)
if(NOT OVK_FULL_DEBUG_INFO)
  add_compile_options("$<$<CONFIG:RelWithDebInfo>:-g1>")
endif()

# About 20 statically linked test programs carry the debug information of the
# whole application each; compressed, a build takes a third of the disk.
add_link_options("$<$<CONFIG:RelWithDebInfo,Debug>:LINKER:--compress-debug-sections=zlib>")

find_program(OVK_CCACHE ccache)
if(OVK_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${OVK_CCACHE})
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
if(OVK_SANITIZE)
  add_compile_options(-fsanitize=${OVK_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${OVK_SANITIZE})
  if(OVK_SANITIZE MATCHES "undefined")
    # A report fails the test instead of scrolling past.
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()

# ovk_add_gtest(<name> SOURCES ... LIBS ... [LABELS ...])
# One test executable, its tests discovered into CTest.
function(ovk_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ovk_warnings)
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
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${props})
endfunction()

# ovk_precompile_qt(<target> [REUSE_FROM <other>]): the heavy Qt, QCoro and
# JSON headers once per target instead of once per source (OVK_PCH).
option(OVK_PCH "Precompiled headers for the large targets" OFF)
function(ovk_precompile_qt target)
  if(NOT OVK_PCH)
    return()
  endif()
  cmake_parse_arguments(P "" "REUSE_FROM;WIDGETS" "" ${ARGN})
  if(P_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${P_REUSE_FROM})
    return()
  endif()
  set(headers <QObject> <QString> <QStringList> <QTimer> <QUrl> <QVariant> <QPointer>
              <QCoro/QCoroTask> <nlohmann/json.hpp> <functional> <memory> <optional> <string> <vector>)
  if(P_WIDGETS)
    list(APPEND headers <QWidget> <QLabel> <QVBoxLayout> <QHBoxLayout> <QPainter> <QPushButton> <QToolButton>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
