# The player executable's link for a quick start, kept apart from the layers' libraries and the test programs.
#
# At start-up the dynamic loader resolves every loaded library's imports by walking the libraries in load order,
# which follows the executable's list of needed libraries. Most imports of the ~120 libraries the player loads are
# from the C and C++ runtimes and GLib; listed first, they end most walks after a few steps instead of forty.
option(QEN_PLAYER_LINK_ORDER "List the most-imported system libraries first in the player's needed libraries" ON)

function(qen_player_link_order target)
    # The sanitizer runtime must stay the first library of a sanitized program.
    if(NOT QEN_PLAYER_LINK_ORDER OR QEN_SANITIZE OR QEN_FUZZ)
        return()
    endif()
    target_link_options(${target} PRIVATE
        "LINKER:--push-state,--no-as-needed" -lc -lstdc++ -lm -lgcc_s -lglib-2.0 -lgobject-2.0 -lgio-2.0
        "LINKER:--pop-state")
endfunction()
