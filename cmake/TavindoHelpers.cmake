# Shared build helpers. Every target links tavindo_options (warnings, sanitizers).

add_library(tavindo_options INTERFACE)
target_compile_options(tavindo_options INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
if(TAVINDO_WERROR)
    target_compile_options(tavindo_options INTERFACE -Werror)
endif()
if(TAVINDO_SANITIZE)
    target_compile_options(tavindo_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(tavindo_options INTERFACE -fsanitize=address,undefined)
endif()

# Kept for targets that are not made by the functions below.
function(tavindo_warnings target)
    target_link_libraries(${target} PRIVATE tavindo_options)
endfunction()

# tavindo_core_library(name SOURCES ... LINK ...): a library without widgets.
function(tavindo_core_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC ${ARG_LINK} PRIVATE tavindo_options)
    if(TAVINDO_SANITIZE)
        target_link_options(${name} INTERFACE -fsanitize=address,undefined)
    endif()
endfunction()

# tavindo_pages_library(name SOURCES ... LINK ...): a subsystem's pages (its core + the kit).
function(tavindo_pages_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINK} tavindo_kit PRIVATE tavindo_options)
endfunction()

# tavindo_test(name SOURCES ... LINK ... [GUI|SHELL]): one GoogleTest executable under ctest.
# GUI tests (kit and pages) get a QApplication on the offscreen platform from tests/support/gui_main.cpp and
# the fake window of tests/support/fake_app.h; SHELL tests (the real window) get the program's own
# application object from tests/support/shell_main.cpp.
function(tavindo_test name)
    cmake_parse_arguments(ARG "GUI;SHELL" "" "SOURCES;LINK" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_SHELL)
        target_link_libraries(${name} PRIVATE tavindo_shell_test_main ${ARG_LINK})
    elseif(ARG_GUI)
        target_link_libraries(${name} PRIVATE tavindo_gui_test_main ${ARG_LINK})
    else()
        target_link_libraries(${name} PRIVATE tavindo_test_main ${ARG_LINK})
    endif()
    target_compile_definitions(${name} PRIVATE TAVINDO_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
    target_link_libraries(${name} PRIVATE tavindo_options)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
        TIMEOUT 600)
endfunction()
