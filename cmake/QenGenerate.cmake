# Runs the binding generator at build time: a module's glue is generated into <build>/generated/<Module>/
# (one .gen.cpp per API class plus the module's registration) and compiled into the library <Module>Glue; its
# enumerations (<Module>Enums.gen.h/.cpp) are compiled into the module's library.
# The generator rewrites only files whose content changes, so unchanged glue is not compiled again.
# Every declared member must be bound or named with its reason in the exceptions file: the generator refuses a member
# it cannot reach, and each generated caller asserts at compile time that its native exists.

# qen_generate_glue(<Module> DESCRIPTION <file> [LIBRARY <target>] [EXCEPTIONS <file>] [NATIVES <file>]
#                   [INPUTS <other descriptions...>])
#   LIBRARY: the library holding the module's natives when it is not named after the module (Root's is the core).
#   NATIVES: where natives live when not in the module folder's <Class>.h as Func_X/Get_X/Set_X
#   ("<owner> <header> [plain]"), and the enum and type-row lines (tools/bindgen/README.md).
# The generator finds a class's header by its file name in an index of the headers under each description's folder
# (the module's and its inputs'), wherever they sit inside it; the index is rewritten only when the list changes.
function(qen_generate_glue module)
    cmake_parse_arguments(ARG "" "DESCRIPTION;LIBRARY;EXCEPTIONS;NATIVES" "INPUTS" ${ARGN})
    if(NOT ARG_LIBRARY)
        set(ARG_LIBRARY ${module})
    endif()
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
    set(index "")
    foreach(source IN LISTS ARG_INPUTS description)
        get_filename_component(owner ${source} NAME_WE)
        get_filename_component(owner_folder ${source} DIRECTORY)
        file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${owner_folder}/*.h)
        list(SORT headers)
        foreach(header IN LISTS headers)
            string(APPEND index "${owner} ${header}\n")
        endforeach()
    endforeach()
    file(CONFIGURE OUTPUT ${folder}/${module}Headers.txt CONTENT "${index}" @ONLY)
    list(APPEND depends ${folder}/${module}Headers.txt)
    set(tables)
    if(ARG_EXCEPTIONS)
        list(APPEND tables --exceptions ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_EXCEPTIONS})
        list(APPEND depends ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_EXCEPTIONS})
    endif()
    if(ARG_NATIVES)
        list(APPEND tables --natives ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_NATIVES})
        list(APPEND depends ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_NATIVES})
    endif()
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${description})
    add_custom_command(
        OUTPUT ${outputs}
        COMMAND qen-bindgen glue --module ${module} ${inputs} --input ${description} --output ${folder}
            --name ${name} --source ${PROJECT_SOURCE_DIR} --headers ${folder}/${module}Headers.txt ${tables}
        DEPENDS qen-bindgen ${depends}
        COMMENT "Generating the ${module} glue"
        VERBATIM)
    # The enumerations and their name tables go into the module's own library, whose code declares with them. Their
    # writer links only Base, so the core's own enumerations exist before the core is compiled.
    set(enum_outputs ${folder}/${module}Enums.gen.h ${folder}/${module}Enums.gen.cpp)
    set(enum_natives)
    if(ARG_NATIVES)
        set(enum_natives --natives ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_NATIVES})
        # A "types" line of the natives table has the module's type rows generated as well.
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_NATIVES})
        file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_NATIVES} type_lines REGEX "^types ")
        if(type_lines)
            list(APPEND enum_outputs ${folder}/${module}Types.gen.cpp)
        endif()
    endif()
    add_custom_command(
        OUTPUT ${enum_outputs}
        COMMAND qen-bindgen-enums --input ${description} --output ${folder} --name ${name}
            --headers ${folder}/${module}Headers.txt ${enum_natives}
        DEPENDS qen-bindgen-enums ${depends}
        COMMENT "Generating the ${module} enumerations"
        VERBATIM)
    add_custom_target(${module}Enums DEPENDS ${enum_outputs})
    if(TARGET ${ARG_LIBRARY})
        target_sources(${ARG_LIBRARY} PRIVATE ${enum_outputs})
        add_dependencies(${ARG_LIBRARY} ${module}Enums)
    endif()
    # The core's headers are precompiled for the libraries above it.
    if(module STREQUAL "Root")
        foreach(pch qen_pch_api qen_pch_api_pic)
            if(TARGET ${pch})
                add_dependencies(${pch} ${module}Enums)
            endif()
        endforeach()
    endif()

    qen_library(${module}Glue ${outputs})
    target_link_libraries(${module}Glue PUBLIC ${ARG_LIBRARY} Core)
    # The glue's number conversions and argument counts call Lua directly.
    target_link_libraries(${module}Glue PRIVATE PkgConfig::QEN_LUA)
    # Each generated file keeps its names in a namespace of its own, so the glue compiles in a few large units.
    set_target_properties(${module}Glue PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 24)
endfunction()
