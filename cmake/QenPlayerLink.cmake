# The player's link for a quick start, kept apart from the layers' libraries and the test programs.
#
# The player is the core (the layers below the modules, Root and its glue); each other module is a library beside it
# that start-up loads only for a package listing that module (Engine/ModuleTable.h). In a static build the player
# carries every object of the core (QEN_CORE_TARGETS) and exports its symbols, which the module libraries resolve
# against.

# At start-up the dynamic loader resolves every loaded library's imports by walking the libraries in load order,
# which follows the needed libraries of the program and then of the loaded library. Most imports are from the C and
# C++ runtimes, and in the module libraries' libraries from GLib; listed first, they end most walks after a few steps.
option(QEN_PLAYER_LINK_ORDER "List the most-imported system libraries first in the player's needed libraries" ON)

# A library the toolkit's stack brings deep in its order, which that stack itself looks up most: the GL dispatch
# library binds each of its several thousand function pointers through the loader, every one a walk past the
# libraries before it. Listed fourth, a window's module load takes a quarter fewer steps of those walks.
set(QEN_FIRST_LIBRARIES_qen-module-GUI -lepoxy)

function(qen_player_link_order target)
    # The sanitizer runtime must stay the first library of a sanitized program.
    if(NOT QEN_PLAYER_LINK_ORDER OR QEN_SANITIZE OR QEN_FUZZ)
        return()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        set(first -lc -lstdc++ -lm -lgcc_s)
    else()
        set(first -lglib-2.0 -lgobject-2.0 -lgio-2.0 ${QEN_FIRST_LIBRARIES_${target}})
    endif()
    target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed" ${first} "LINKER:--pop-state")
endfunction()

# The loader applies about 13,000 relative relocations to the player (its tables of function pointers), listed at
# 24 bytes each: 330 KB read at every start, and as much again in the module libraries a window needs. Packed, they
# take a few kilobytes. LLD before version 15 cannot mark a packed list as the C library requires.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=bfd;LINKER:-z,pack-relative-relocs" QEN_PACKED_RELOCATIONS)
# LLD takes a -z option it does not know with a warning.
check_linker_flag(CXX "-fuse-ld=lld;LINKER:--fatal-warnings,-z,pack-relative-relocs" QEN_LLD_PACKS_RELOCATIONS)
check_linker_flag(CXX "-fuse-ld=lld;LINKER:--symbol-ordering-file=/dev/null" QEN_LLD_SYMBOL_ORDERING)

# A start runs about a quarter of the code of the player and of the module libraries it loads. The kernel maps code
# in blocks of its neighbours around each first call, and spread over the whole text those blocks took in nearly all
# of it. The functions a start runs (cmake/startup-order/, listed by cmake/startup_order.py) are laid out first in the
# text, together: 2 MiB less is mapped at a start. LLVM's linker takes the list itself, and packs the relocations
# too from version 15; before that the system linker packs them and takes the list as a linker script
# (cmake/order_script.py, written when CMake runs), which also gathers the static initializers, whose sections all
# share one name, and the members of Lua's archive, built without a section per function. A name a later change
# removed matches nothing.
function(qen_player_packed_relocations target)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        set(binary ${target})
        # The core's few zlib functions (inflate, deflate, the check values) come from its archive: one library fewer
        # to map and relocate at every start. Kept local, they never stand in for the shared library the module
        # libraries load. Mbed TLS stays shared, so that its security updates reach the player without a rebuild.
        if(NOT QEN_SANITIZE AND NOT QEN_FUZZ)
            target_link_options(${target} PRIVATE
                "LINKER:--push-state,-Bstatic,-lz,--pop-state,--as-needed,--exclude-libs=libz.a")
        endif()
    else()
        set(binary lib${target}.so)
    endif()
    set(order ${PROJECT_SOURCE_DIR}/cmake/startup-order/${binary}.order)
    set(laid_out OFF)
    if(EXISTS ${order} AND NOT QEN_LIBRARY_KIND STREQUAL "SHARED" AND NOT QEN_SANITIZE AND NOT QEN_FUZZ)
        set(laid_out ON)
    endif()
    if(laid_out AND QEN_LLD_SYMBOL_ORDERING AND QEN_LLD_PACKS_RELOCATIONS)
        target_link_options(${target} PRIVATE -fuse-ld=lld "LINKER:--symbol-ordering-file=${order}"
            "LINKER:--no-warn-symbol-ordering" "LINKER:-z,pack-relative-relocs")
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${order})
    elseif(laid_out AND QEN_PACKED_RELOCATIONS)
        set(script ${PROJECT_BINARY_DIR}/${binary}.order.ld)
        # Lua's and zlib's archives have no section per function: the script lays out the members the list runs
        # functions of.
        set(archives)
        if(QEN_LUA_ARCHIVE)
            set(archives ${QEN_LUA_ARCHIVE})
        endif()
        if(type STREQUAL "EXECUTABLE")
            find_library(QEN_ZLIB_ARCHIVE NAMES libz.a)
            if(QEN_ZLIB_ARCHIVE)
                list(APPEND archives ${QEN_ZLIB_ARCHIVE})
            endif()
        endif()
        execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/order_script.py ${order} ${script}
            ${archives} COMMAND_ERROR_IS_FATAL ANY)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${order}
            ${PROJECT_SOURCE_DIR}/cmake/order_script.py ${archives})
        target_link_options(${target} PRIVATE -fuse-ld=bfd "LINKER:-z,pack-relative-relocs" "LINKER:-T,${script}")
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
        # The layout's test checks the binaries the script laid out.
        set_property(GLOBAL PROPERTY QEN_STARTUP_ORDER_SCRIPT ON)
    elseif(laid_out AND QEN_LLD_SYMBOL_ORDERING)
        target_link_options(${target} PRIVATE -fuse-ld=lld "LINKER:--symbol-ordering-file=${order}"
            "LINKER:--no-warn-symbol-ordering")
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${order})
    elseif(QEN_PACKED_RELOCATIONS)
        target_link_options(${target} PRIVATE -fuse-ld=bfd "LINKER:-z,pack-relative-relocs")
    endif()
endfunction()

# The loader looks symbols up through the GNU hash table alone; the old System V table beside it is never read here.
function(qen_player_hash_style target)
    target_link_options(${target} PRIVATE "LINKER:--hash-style=gnu")
endfunction()

# The objects of the given static libraries and of every library of ours they link, except those named after
# EXCLUDE, in <objects_var>; the other libraries they link (system libraries, imported targets) in <libraries_var>.
# TAKEN names a variable for the libraries whose objects were taken, REACHED one for the excluded libraries they link.
function(qen_loaded_objects objects_var libraries_var)
    cmake_parse_arguments(ARG "" "TAKEN;REACHED" "EXCLUDE" ${ARGN})
    set(taken)
    set(reached)
    set(objects)
    set(libraries)
    set(seen ${ARG_EXCLUDE})
    set(queue ${ARG_UNPARSED_ARGUMENTS})
    while(queue)
        list(POP_FRONT queue item)
        # A static library's private links are in its interface as link-only items.
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
        if(item IN_LIST ARG_EXCLUDE AND NOT item IN_LIST reached)
            list(APPEND reached ${item})
        endif()
        if(item MATCHES "^::@" OR item IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${item})
        if(NOT TARGET ${item})
            if(item MATCHES "::")
                message(FATAL_ERROR "qen_loaded_objects: ${item} is not a target here; make it a global one")
            endif()
            list(APPEND libraries ${item})
            continue()
        endif()
        get_target_property(imported ${item} IMPORTED)
        get_target_property(type ${item} TYPE)
        if(imported)
            list(APPEND libraries ${item})
            continue()
        endif()
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            list(APPEND objects $<TARGET_OBJECTS:${item}>)
        endif()
        list(APPEND taken ${item})
        get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
        if(links)
            list(APPEND queue ${links})
        endif()
    endwhile()
    set(${objects_var} ${objects} PARENT_SCOPE)
    set(${libraries_var} ${libraries} PARENT_SCOPE)
    if(ARG_TAKEN)
        set(${ARG_TAKEN} ${taken} PARENT_SCOPE)
    endif()
    if(ARG_REACHED)
        set(${ARG_REACHED} ${reached} PARENT_SCOPE)
    endif()
endfunction()

# A static build's player exports only what the libraries loaded beside it resolve against it (cmake/player_exports.py)
# instead of every symbol of the core: the full table took about 950 KB of the player's resident pages at every start.
# The stack dump names the other functions from the program's own symbol table. A shared build keeps its exports: its
# core is in the layers' libraries.
function(qen_player_exports target)
    if(QEN_LIBRARY_KIND STREQUAL "SHARED")
        set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
        return()
    endif()
    set(list ${PROJECT_BINARY_DIR}/${target}-exports.list)
    set(files)
    foreach(library IN LISTS ARGN)
        list(APPEND files $<TARGET_FILE:${library}>)
    endforeach()
    add_custom_command(OUTPUT ${list}
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/player_exports.py ${CMAKE_NM} ${list} ${files}
        DEPENDS ${PROJECT_SOURCE_DIR}/cmake/player_exports.py ${ARGN}
        COMMENT "Listing the symbols the player exports")
    add_custom_target(${target}-exports DEPENDS ${list})
    add_dependencies(${target} ${target}-exports)
    target_link_options(${target} PRIVATE "LINKER:--dynamic-list=${list}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${list})
endfunction()

# A static build's module libraries export their entries, what the module libraries use of each other and the data
# the loader must keep as one copy (cmake/player_exports.py, from the modules' objects); the rest binds inside each
# library. Their full tables took about a third of each library's resident pages. LIBRARIES names the module
# libraries, then PARTS the static libraries whose objects they are made of, then OBJECTS the arguments
# "--library <name> <objects...>" for each.
function(qen_module_exports)
    cmake_parse_arguments(ARG "" "" "LIBRARIES;PARTS;OBJECTS" ${ARGN})
    if(QEN_LIBRARY_KIND STREQUAL "SHARED")
        return()
    endif()
    set(script ${PROJECT_BINARY_DIR}/module-exports.version)
    add_custom_command(OUTPUT ${script}
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/player_exports.py --modules ${CMAKE_NM} ${script}
            ${ARG_OBJECTS}
        DEPENDS ${PROJECT_SOURCE_DIR}/cmake/player_exports.py ${ARG_PARTS}
        COMMAND_EXPAND_LISTS
        COMMENT "Listing the symbols the module libraries export")
    add_custom_target(module-exports DEPENDS ${script})
    foreach(library IN LISTS ARG_LIBRARIES)
        add_dependencies(${library} module-exports)
        target_link_options(${library} PRIVATE "LINKER:--version-script=${script}")
        set_property(TARGET ${library} APPEND PROPERTY LINK_DEPENDS ${script})
    endforeach()
endfunction()
