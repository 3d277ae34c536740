# Compiler launcher, warnings and the sanitizer configuration shared by every target.
find_program(QEN_CCACHE ccache)
if(QEN_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${QEN_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${QEN_CCACHE})
    # Debug information and __FILE__ name the source folder as ".", so that a second clone or work tree of the same
    # commit compiles to the same objects and reuses the cache (with CCACHE_NOHASHDIR, set by the scripts): a batch
    # of sources includes each by its absolute path, which the test macros' __FILE__ would otherwise carry.
    add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.)
    # A unit takes its precompiled header by -include-pch alone: the header's name after -Xclang -include is an
    # absolute path ccache cannot make relative, and the precompiled header already holds what it includes.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -Xclang -include-pch -Xclang <PCH_FILE>)
        set(CMAKE_C_COMPILE_OPTIONS_USE_PCH -Xclang -include-pch -Xclang <PCH_FILE>)
    endif()
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# Thread support on for every unit: GTK's flags turn it on for its users, and code built on a precompiled header must
# match the header's setting.
add_compile_options(-pthread)
# A precompiled header without its build time in it, so that ccache can reuse it and the units built on it
# (scripts/test sets the matching ccache sloppiness).
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()

# LLVM's linker links the many test executables three to four times faster than the system one.
find_program(QEN_LLD ld.lld)
if(QEN_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# The optimised build keeps line tables only: enough for crash traces and profiles, while full debug
# information nearly doubles its compile time.
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")

if(QEN_SANITIZE)
    # Sanitizer reports need file and line only; full debug information mostly costs link time across the many
    # test executables.
    set(CMAKE_C_FLAGS_DEBUG "-g1")
    set(CMAKE_CXX_FLAGS_DEBUG "-g1")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# The layers link as static archives, or as shared objects (the default of the sanitized test build: every test
# executable then links only its own code instead of a 100-160 MB copy of the layers, which saves most of the
# build's link time and disk).
if(QEN_SANITIZE)
    set(QEN_LIBRARY_KIND_DEFAULT SHARED)
else()
    set(QEN_LIBRARY_KIND_DEFAULT STATIC)
endif()
set(QEN_LIBRARY_KIND ${QEN_LIBRARY_KIND_DEFAULT} CACHE STRING "How the layer libraries link: STATIC or SHARED")
set_property(CACHE QEN_LIBRARY_KIND PROPERTY STRINGS STATIC SHARED)
# Shared objects need position-independent code: every layer of a shared build. In a static build the core (the
# layers the player itself is made of) keeps the program's own code model, which reaches thread-local variables
# directly, and the other libraries, whose objects make up the modules' shared library, take position-independent
# code. Every unit takes the same setting as the precompiled header it is built on.
set(QEN_CORE_TARGETS Platform Support Base Core RootGlue)
if(QEN_LIBRARY_KIND STREQUAL "SHARED")
    add_compile_options(-fPIC)
else()
    # A section per function, so that the player's link can lay out the code a start runs together
    # (QenPlayerLink.cmake).
    add_compile_options(-ffunction-sections)
endif()

# Precompiled headers for the libraries, each built once and reused by every batch: the standard library for the
# layers below the API, and with it the core of Base, the API tree and the engine for the engine, the modules, their
# glue and the tools. Files still include what they use; a set only makes those includes cheap.
set(QEN_PCH_STANDARD
    <algorithm> <atomic> <cstdint> <cstring> <functional> <map> <memory> <mutex> <optional> <sstream> <string>
    <string_view> <unordered_map> <unordered_set> <utility> <vector>)
set(QEN_PCH_API
    <Base/Abstract.h> <Base/Array.h> <Base/InstanceMeta.h> <Base/Ptr.h> <Base/String.h> <API/Root/tree/APINode.h>
    <Root/RootEnums.gen.h> <API/Root/system/SystemInfo.h> <API/Root/variant/Variant.h> <Engine/Engine.h>)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/QenPch.cpp CONTENT "// Carries a precompiled header.\n")
add_library(qen_pch_standard OBJECT ${PROJECT_BINARY_DIR}/QenPch.cpp)
target_precompile_headers(qen_pch_standard PRIVATE ${QEN_PCH_STANDARD})
add_library(qen_pch_api OBJECT ${PROJECT_BINARY_DIR}/QenPch.cpp)
target_include_directories(qen_pch_api PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
target_precompile_headers(qen_pch_api PRIVATE ${QEN_PCH_STANDARD} ${QEN_PCH_API})
set(QEN_PCH_TARGETS qen_pch_standard qen_pch_api)
if(NOT QEN_LIBRARY_KIND STREQUAL "SHARED")
    list(APPEND QEN_PCH_TARGETS qen_pch_standard_pic qen_pch_api_pic)
    foreach(pch qen_pch_standard qen_pch_api)
        add_library(${pch}_pic OBJECT ${PROJECT_BINARY_DIR}/QenPch.cpp)
        target_include_directories(${pch}_pic PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
        set_target_properties(${pch}_pic PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endforeach()
    target_precompile_headers(qen_pch_standard_pic PRIVATE ${QEN_PCH_STANDARD})
    target_precompile_headers(qen_pch_api_pic PRIVATE ${QEN_PCH_STANDARD} ${QEN_PCH_API})
endif()
# Gives the targets that build precompiled headers a digest of each header's inputs beside it, which ccache hashes
# in the header's place (pch_external_checksum, set by scripts/test): the header's own bytes hold this folder's
# absolute paths.
function(qen_pch_digest)
    if(NOT QEN_CCACHE)
        return()
    endif()
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(launcher ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/pch_launcher.py ${QEN_CCACHE} ${PROJECT_SOURCE_DIR}
        ${PROJECT_BINARY_DIR})
    set_target_properties(${ARGN} PROPERTIES C_COMPILER_LAUNCHER "${launcher}" CXX_COMPILER_LAUNCHER "${launcher}")
endfunction()
qen_pch_digest(${QEN_PCH_TARGETS})

# Adds a layer library and points its include root at the source tree, so that
# code includes "Base/Log.h", "Platform/Clock.h" and so on.
# Sources compile in batches: most of each unit's time is the shared headers, parsed once per batch.
function(qen_library name)
    add_library(${name} ${QEN_LIBRARY_KIND} ${ARGN})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    if(folder MATCHES "^(API|Engine|tools)(/|$)")
        set(pch qen_pch_api)
    else()
        set(pch qen_pch_standard)
    endif()
    # The tools and the tests' own libraries are never part of the modules' library.
    if(NOT QEN_LIBRARY_KIND STREQUAL "SHARED" AND NOT name IN_LIST QEN_CORE_TARGETS
        AND NOT folder MATCHES "^(tests|tools)(/|$)")
        set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
        string(APPEND pch _pic)
    endif()
    target_precompile_headers(${name} REUSE_FROM ${pch})
    # A shared layer can be loaded beside the player with a module library, in the scope of that library.
    if(QEN_LIBRARY_KIND STREQUAL "SHARED")
        qen_unique_data(${name})
    endif()
endfunction()

# A shared library's writable data of vague linkage (template statics, inline variables, their guards) takes unique
# binding after the link (cmake/unique_data.py), as GCC marks it itself: the loader keeps one copy of each for the
# process, also between libraries loaded each in a scope of its own.
function(qen_unique_data target)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/unique_data.py $<TARGET_FILE:${target}> VERBATIM)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/unique_data.py)
endfunction()

# A link from a library to one that links it in turn (a module and its glue). Static archives
# may name each other; shared objects may not, so there the link goes to the library's users only and the calls
# resolve when both are loaded.
function(qen_link_back name other)
    if(QEN_LIBRARY_KIND STREQUAL "SHARED")
        target_link_libraries(${name} INTERFACE ${other})
    else()
        target_link_libraries(${name} PUBLIC ${other})
    endif()
endfunction()
