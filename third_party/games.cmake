# Fetches and unpacks the sources of the games in TROMBLE_GAMES, next to the
# libraries' sources; nothing here is compiled. The SDK tests (tests/sdk)
# copy each tree into a folder of its own and build it through the installed
# SDK with a build file of ours.
option(TROMBLE_FETCH_GAMES "Fetch the games the SDK tests build" ON)
if(TROMBLE_FETCH_GAMES)
    foreach(game ${TROMBLE_GAMES})
        string(REPLACE "=" ";" game ${game})
        list(GET game 0 package)
        list(GET game 1 version)
        tromble_debian_source(tree PACKAGE ${package} VERSION ${version})
    endforeach()
endif()
