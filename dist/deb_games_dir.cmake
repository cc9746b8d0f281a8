# Run by CPack on the staged package: Debian keeps the programs of games in /usr/games (Policy
# 11.11), where `cmake --install` uses bin/. The game finds its data from either (../share).
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr")
if(NOT EXISTS "${usr}/bin/tidyhome")
  message(FATAL_ERROR "deb_games_dir.cmake: no ${usr}/bin/tidyhome in the staged package")
endif()
file(MAKE_DIRECTORY "${usr}/games")
file(RENAME "${usr}/bin/tidyhome" "${usr}/games/tidyhome")
file(GLOB left "${usr}/bin/*")
if(NOT left)
  file(REMOVE_RECURSE "${usr}/bin")
endif()
