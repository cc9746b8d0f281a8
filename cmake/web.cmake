# The WebAssembly build (./web.sh): the same targets as the desktop build, with the SDL2 family
# taken from the cache that tools/web/deps.sh builds from Debian's source packages, and the page
# (tidyhome.js, .wasm, .data and web/index.html) in the build folder.
set(TIDY_WEB_DEPS "" CACHE PATH "The folder tools/web/deps.sh built the SDL2 family into")
if(NOT EXISTS "${TIDY_WEB_DEPS}/done")
  message(FATAL_ERROR "No SDL2 build for WebAssembly in '${TIDY_WEB_DEPS}': run ./web.sh (it builds them)")
endif()

# EM_ASM's $0 arguments, emscripten's coroutines (still experimental in its C++ library) and a
# lambda capture clang alone calls unused.
list(APPEND TIDY_WARNINGS -Wno-dollar-in-identifier-extension -Wno-deprecated-experimental-coroutine
  -Wno-unused-lambda-capture)

# Where the page's bundled files live in its virtual file system: laid out as an installed
# game beside its executable (SDL_GetBasePath is "/" in the page), fonts in the data folder.
set(TIDY_WEB_ROOT /share/tidyhome)

# The libraries under the names the desktop build finds them by.
function(tidy_web_lib name lib)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${TIDY_WEB_DEPS}/include;${TIDY_WEB_DEPS}/include/SDL2"
    INTERFACE_LINK_LIBRARIES "${TIDY_WEB_DEPS}/lib/${lib};${ARGN}")
endfunction()
tidy_web_lib(PkgConfig::SDL2 libSDL2.a)
tidy_web_lib(PkgConfig::SDL2_IMAGE libSDL2_image.a PkgConfig::SDL2)
tidy_web_lib(PkgConfig::SDL2_MIXER libSDL2_mixer.a PkgConfig::SDL2)
tidy_web_lib(PkgConfig::SDL2_TTF libSDL2_ttf.a ${TIDY_WEB_DEPS}/lib/libfreetype.a PkgConfig::SDL2)
# HTTP goes through the browser's fetch (platform/net/http_fetch.cpp).
add_library(PkgConfig::CURL INTERFACE IMPORTED GLOBAL)
target_link_options(PkgConfig::CURL INTERFACE -sFETCH=1)
# One thread: the raster workers run on the main thread, and the page needs no cross-origin
# isolation.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# nlohmann-json is headers only: Debian's copy, without the rest of /usr/include.
find_path(TIDY_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT TIDY_JSON_DIR)
  message(FATAL_ERROR "Missing nlohmann-json: install the Debian package nlohmann-json3-dev")
endif()
file(COPY ${TIDY_JSON_DIR}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/web-include)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/web-include)
set(nlohmann_json_FOUND TRUE)


# The page: tidyhome.js, tidyhome.wasm, tidyhome.data (scenes, sprites, sounds, fonts and the
# play scripts) and index.html.
function(tidy_web_page target)
  set(root ${TIDY_WEB_ROOT})
  file(WRITE ${CMAKE_BINARY_DIR}/sdl-js-functions.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web -sEXPORTED_FUNCTIONS=_main,_tidy_back_key -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=4MB
    -lidbfs.js -sFORCE_FILESYSTEM=1
    # SDL's audio calls these from its inline JavaScript; nothing else pulls them in (a file,
    # since their names begin with $).
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/sdl-js-functions.json
    "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','addRunDependency','removeRunDependency']"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/scenes@${root}/scenes"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@${root}/assets"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/tests/scenarios@${root}/tests/scenarios"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/tests/fixtures/scenes@${root}/tests/fixtures/scenes"
    "SHELL:--preload-file ${CMAKE_BINARY_DIR}/fonts@${root}/fonts")
  file(GLOB_RECURSE bundled CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scenes/* ${CMAKE_SOURCE_DIR}/assets/*
    ${CMAKE_SOURCE_DIR}/tests/scenarios/* ${CMAKE_SOURCE_DIR}/tests/fixtures/scenes/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${bundled})
  configure_file(${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_BINARY_DIR}/index.html COPYONLY)
endfunction()

# The yardstick of the page's start-up (tools/web/bench.sh): the least an SDL2 page does to show
# a frame, with its own page.
function(tidy_web_minimal_page)
  add_executable(minimal_sdl EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/startup/minimal_sdl.cpp)
  set_target_properties(minimal_sdl PROPERTIES SUFFIX ".js")
  target_link_libraries(minimal_sdl PRIVATE PkgConfig::SDL2)
  target_link_options(minimal_sdl PRIVATE -sENVIRONMENT=web)
  configure_file(${CMAKE_SOURCE_DIR}/bench/startup/minimal.html ${CMAKE_BINARY_DIR}/minimal.html COPYONLY)
endfunction()
