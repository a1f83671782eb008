# The libraries of the browser build, as the targets the native build gets from pkg-config
# and nlohmann_json's package: SDL and its companions come from tools/web/build-deps.sh.

set(GRAVOK_WEB_DEPS "" CACHE PATH "Prefix of the browser builds of SDL2 and friends (tools/web/build-deps.sh)")
if(NOT GRAVOK_WEB_DEPS)
  execute_process(COMMAND bash "${CMAKE_SOURCE_DIR}/tools/web/build-deps.sh" --check
                  OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0 OR NOT found)
    message(FATAL_ERROR "The browser builds of SDL2 and friends are missing: run tools/web/build-deps.sh "
                        "(or ./play web), or pass -DGRAVOK_WEB_DEPS=PREFIX.")
  endif()
  set(GRAVOK_WEB_DEPS "${found}" CACHE PATH "" FORCE)
endif()

set(libs SDL2_ttf freetype SDL2_image SDL2)
set(paths "")
foreach(lib ${libs})
  set(p "${GRAVOK_WEB_DEPS}/lib/lib${lib}.a")
  if(NOT EXISTS "${p}")
    message(FATAL_ERROR "${p} is missing: run tools/web/build-deps.sh again")
  endif()
  list(APPEND paths "${p}")
endforeach()
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL2 PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${GRAVOK_WEB_DEPS}/include/SDL2"
  INTERFACE_LINK_LIBRARIES "${paths}")

# nlohmann_json is headers only: the host's copy serves, seen through a folder of its own so
# that the host's other headers stay out of the way of emscripten's.
find_path(GRAVOK_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include /usr/local/include
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT GRAVOK_JSON_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev")
endif()
set(json_dir "${CMAKE_BINARY_DIR}/json-include")
file(MAKE_DIRECTORY "${json_dir}")
file(CREATE_LINK "${GRAVOK_JSON_INCLUDE}/nlohmann" "${json_dir}/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${json_dir}")

# So is the Ogg Vorbis decoder (libstb-dev), the same way.
find_path(GRAVOK_STB_HOST_INCLUDE stb/stb_vorbis.h PATHS /usr/include /usr/local/include
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT GRAVOK_STB_HOST_INCLUDE)
  message(FATAL_ERROR "stb/stb_vorbis.h not found: install libstb-dev")
endif()
set(GRAVOK_STB_INCLUDE "${CMAKE_BINARY_DIR}/stb-include")
file(MAKE_DIRECTORY "${GRAVOK_STB_INCLUDE}/stb")
file(CREATE_LINK "${GRAVOK_STB_HOST_INCLUDE}/stb/stb_vorbis.h" "${GRAVOK_STB_INCLUDE}/stb/stb_vorbis.h" SYMBOLIC)

# The game throws and catches as on the desktop (a bad number in a script, a broken file).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
