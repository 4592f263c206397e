# The program's help book: the pages and project files of res/help zipped at build
# time (CMake's own zip writer, no tool needed) into <name of string 25003>.htb,
# which wxHtmlHelpController reads. missivant_install_help(target) puts a copy
# beside an executable.
file(GLOB MISSIVANT_HELP_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/res/help/*)
set(MISSIVANT_HELP_BOOK ${CMAKE_BINARY_DIR}/quorvexhelp.htb)
set(help_names)
foreach(f ${MISSIVANT_HELP_FILES})
    get_filename_component(n ${f} NAME)
    list(APPEND help_names ${n})
endforeach()
add_custom_command(OUTPUT ${MISSIVANT_HELP_BOOK}
    COMMAND ${CMAKE_COMMAND} -E tar cf ${MISSIVANT_HELP_BOOK} --format=zip ${help_names}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/res/help
    DEPENDS ${MISSIVANT_HELP_FILES}
    COMMENT "Zipping the help book")
add_custom_target(help_book DEPENDS ${MISSIVANT_HELP_BOOK})

function(missivant_install_help target)
    add_dependencies(${target} help_book)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${MISSIVANT_HELP_BOOK} $<TARGET_FILE_DIR:${target}>/quorvexhelp.htb)
endfunction()
