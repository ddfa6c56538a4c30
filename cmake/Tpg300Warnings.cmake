# SPDX-License-Identifier: GPL-3.0-or-later
# The compiler warnings of the project's own targets: -Wall -Wextra, and
# -Werror with TPG300_WERROR. Given to each target it builds rather than to
# the whole directory tree, so that nothing else (an imported or a fetched
# target, a try_compile) picks them up.
function(tpg300_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${TPG300_WERROR}>:-Werror>)
endfunction()

# Every compiled target defined in `dir` and the directories below it.
function(tpg300_warnings_below dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            tpg300_warnings(${target})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        tpg300_warnings_below(${subdir})
    endforeach()
endfunction()
