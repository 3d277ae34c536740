# Runs the binding generator at build time: a module's glue is generated into <build>/generated/<Module>/
# (one .gen.cpp per API class plus the module's registration) and compiled into the library <Module>Glue.
# The generator rewrites only files whose content changes, so unchanged glue is not compiled again.

# qen_generate_glue(<Module> DESCRIPTION <file> [EXCEPTIONS <file>] [INPUTS <other descriptions...>])
function(qen_generate_glue module)
    cmake_parse_arguments(ARG "" "DESCRIPTION;EXCEPTIONS" "INPUTS" ${ARGN})
    set(description ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DESCRIPTION})
    set(folder ${PROJECT_BINARY_DIR}/generated/${module})
    # The class list decides the file names; the description is a configure input so that a new class
    # reaches the build.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${description})
    file(STRINGS ${description} lines REGEX "^    <class Name=\"[A-Za-z0-9_]+\"")
    set(outputs ${folder}/${module}Registration.gen.cpp ${folder}/${module}Handles.gen.h)
    foreach(line IN LISTS lines)
        string(REGEX MATCH "Name=\"([A-Za-z0-9_]+)\"" unused "${line}")
        list(APPEND outputs ${folder}/${CMAKE_MATCH_1}.gen.cpp)
    endforeach()

    set(inputs)
    set(depends ${description})
    foreach(other IN LISTS ARG_INPUTS)
        list(APPEND inputs --input ${other})
        list(APPEND depends ${other})
    endforeach()
    set(exceptions)
    if(ARG_EXCEPTIONS)
        set(exceptions --exceptions ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_EXCEPTIONS})
        list(APPEND depends ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_EXCEPTIONS})
    endif()
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${description})
    add_custom_command(
        OUTPUT ${outputs}
        COMMAND qen-bindgen glue --module ${module} ${inputs} --input ${description} --output ${folder}
            --name ${name} ${exceptions}
        DEPENDS qen-bindgen ${depends}
        COMMENT "Generating the ${module} glue"
        VERBATIM)
    qen_library(${module}Glue ${outputs})
    target_link_libraries(${module}Glue PUBLIC ${module} Engine)
    # The glue probes class headers with __has_include; ccache's direct mode would not notice a header that
    # appears later and hand back glue without it, so these objects are cached by their preprocessed text.
    if(QEN_CCACHE)
        set_target_properties(${module}Glue PROPERTIES CXX_COMPILER_LAUNCHER "env;CCACHE_NODIRECT=1;${QEN_CCACHE}")
    endif()
endfunction()
