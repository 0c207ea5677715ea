# Shared build helpers.

function(tavindo_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
    if(TAVINDO_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()

# tavindo_core_library(name SOURCES ... LINK ...): a library without widgets.
function(tavindo_core_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
    tavindo_warnings(${name})
    if(TAVINDO_SANITIZE)
        target_link_options(${name} INTERFACE -fsanitize=address,undefined)
    endif()
endfunction()

# tavindo_test(name SOURCES ... LINK ... [GUI]): one GoogleTest executable under ctest.
# GUI tests get a QApplication on the offscreen platform from tests/support/gui_main.cpp.
function(tavindo_test name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LINK" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE tavindo_gui_test_main ${ARG_LINK})
    else()
        target_link_libraries(${name} PRIVATE tavindo_test_main ${ARG_LINK})
    endif()
    target_compile_definitions(${name} PRIVATE TAVINDO_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
    tavindo_warnings(${name})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8" TIMEOUT 600)
endfunction()
