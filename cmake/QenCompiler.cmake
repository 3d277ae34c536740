# Compiler launcher, warnings and the sanitizer configuration shared by every target.
find_program(QEN_CCACHE ccache)
if(QEN_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${QEN_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${QEN_CCACHE})
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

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

# Adds a layer library and points its include root at the source tree, so that
# code includes "Base/Log.h", "Platform/Clock.h" and so on.
# Sources compile in batches: most of each unit's time is the shared headers, parsed once per batch.
function(qen_library name)
    add_library(${name} STATIC ${ARGN})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
endfunction()
