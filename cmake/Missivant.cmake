# One static library per folder half: <folder>/*.cpp is the engine library
# <folder>, <folder>/ui/*.cpp the wxWidgets library <folder>_ui. DIR names the
# folder when it differs from the library name.
# Sources are picked up by glob so that adding a file needs no CMake change.

add_library(missivant_all_engine INTERFACE)
add_library(missivant_all_ui INTERFACE)

# No precompiled headers: GCC's are not reproducible, so the compiler cache cannot serve
# one compiled in another checkout (one served that way crashed the compiler), and a
# header compiled anew makes every file that uses it miss the cache.

function(missivant_engine_library name)
    cmake_parse_arguments(ARG "" "DIR" "DEPENDS" ${ARGN})
    if(NOT ARG_DIR)
        set(ARG_DIR ${name})
    endif()
    file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
    if(srcs)
        add_library(${name} STATIC ${srcs})
        target_compile_options(${name} PRIVATE ${MISSIVANT_WARNINGS})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} Threads::Threads)
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_DEPENDS} Threads::Threads)
    endif()
    target_link_libraries(missivant_all_engine INTERFACE ${name})
endfunction()

function(missivant_ui_library name)
    cmake_parse_arguments(ARG "" "DIR" "DEPENDS" ${ARGN})
    if(NOT ARG_DIR)
        set(ARG_DIR ${name})
    endif()
    file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${ARG_DIR}/ui/*.cpp)
    set(target ${name}_ui)
    if(srcs)
        add_library(${target} STATIC ${srcs})
        target_compile_options(${target} PRIVATE ${MISSIVANT_WARNINGS})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
        target_include_directories(${target} SYSTEM PUBLIC ${wxWidgets_INCLUDE_DIRS})
        target_link_libraries(${target} PUBLIC ${ARG_DEPENDS} missivant_all_engine ${wxWidgets_LIBRARIES})
        # Every window file sees the common wx classes (<wx/wx.h>), as when that header
        # was precompiled for them.
        target_compile_options(${target} PRIVATE -include wx/wx.h)
    else()
        add_library(${target} INTERFACE)
        target_link_libraries(${target} INTERFACE ${ARG_DEPENDS} missivant_all_engine ${wxWidgets_LIBRARIES})
    endif()
    target_link_libraries(missivant_all_ui INTERFACE ${target})
endfunction()

# The shipped Lumi-card samples (res/data/samples) are the common data folder's "RT"
# folder: staged in <build>/share/Quorvex Missivant Common/RT, where the program finds
# them when XDG_DATA_DIRS starts with <build>/share (scripts/run.sh, the window
# tests), and installed under <prefix>/share the same way.
set(MISSIVANT_COMMON_DATA_ROOT ${CMAKE_BINARY_DIR}/share)
add_custom_target(missivant_common_data
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/res/data/samples
            "${MISSIVANT_COMMON_DATA_ROOT}/Quorvex Missivant Common/RT")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/res/data/samples/ DESTINATION "share/Quorvex Missivant Common/RT")

# Data files that ship beside the program (res/data/*), copied next to an executable.
function(missivant_install_data target)
    add_dependencies(${target} missivant_common_data)
    file(GLOB data LIST_DIRECTORIES false CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/res/data/*)
    foreach(f ${data})
        get_filename_component(n ${f} NAME)
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} $<TARGET_FILE_DIR:${target}>/${n})
    endforeach()
endfunction()

# Test code is compiled without optimisation, with line tables only: its expanded
# assertions take twice as long to compile at -O1 (and three times at -O2 -g) and gain
# nothing from the optimiser; the code under test keeps its own level.
set(MISSIVANT_TEST_OPTIMISATION "$<$<CONFIG:RelWithDebInfo>:-O0;-g1>")

# Window tests run each on an X display of its own (a virtual server started for it):
# on one shared display they take each other's keyboard focus.
set(MISSIVANT_OWN_DISPLAY bash ${PROJECT_SOURCE_DIR}/tests/fixtures/own-display.sh)

# tests/<subsystem>/*.cpp -> test_<subsystem>; tests/<subsystem>/ui/*.cpp -> test_<subsystem>_ui (Xvfb).
# What every test program shares (tests/support) is compiled once, in tests/CMakeLists.txt.
function(missivant_tests sub)
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
    if(srcs)
        add_executable(test_${sub} ${srcs})
        target_compile_options(test_${sub} PRIVATE ${MISSIVANT_WARNINGS} ${MISSIVANT_TEST_OPTIMISATION})
        target_link_libraries(test_${sub} PRIVATE missivant_all_engine service_sim_lib missivant_test_support
                              GTest::gtest GTest::gmock GTest::gtest_main)
        add_test(NAME ${sub} COMMAND test_${sub})
        set_tests_properties(${sub} PROPERTIES ENVIRONMENT "${MISSIVANT_TEST_ENV}" TIMEOUT 900)
        missivant_install_data(test_${sub})
    endif()
    if(MISSIVANT_GUI)
        file(GLOB uisrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/ui/*.cpp)
        if(uisrcs)
            add_executable(test_${sub}_ui ${uisrcs})
            target_compile_options(test_${sub}_ui PRIVATE ${MISSIVANT_WARNINGS} ${MISSIVANT_TEST_OPTIMISATION})
            target_link_libraries(test_${sub}_ui PRIVATE missivant_all_ui service_sim_lib missivant_test_support
                                  missivant_gui_test_main GTest::gtest GTest::gmock)
            add_test(NAME ${sub}_ui COMMAND ${MISSIVANT_OWN_DISPLAY} $<TARGET_FILE:test_${sub}_ui>)
            set_tests_properties(${sub}_ui PROPERTIES
                ENVIRONMENT "${MISSIVANT_TEST_ENV};ASAN_OPTIONS=detect_leaks=0" TIMEOUT 2700)
            missivant_install_data(test_${sub}_ui)
        endif()
    endif()
endfunction()
