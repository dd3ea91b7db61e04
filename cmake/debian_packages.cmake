# Everything the build takes from Debian packages rather than from this tree, found in one place
# (scripts/install-deps.sh installs the packages). A missing one stops the configuration with
# the name of the package that brings it.

# tamrel_debian_path(VAR PATH PACKAGE): sets VAR to PATH, or fails naming PACKAGE.
function(tamrel_debian_path var path package)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "${path} is missing: install the Debian package ${package} (scripts/install-deps.sh)")
  endif()
  set(${var} ${path} PARENT_SCOPE)
endfunction()

# tamrel_debian_package(NAME PACKAGE): find_package(NAME), or fails naming PACKAGE.
macro(tamrel_debian_package name package)
  find_package(${name} QUIET)
  if(NOT ${name}_FOUND)
    message(FATAL_ERROR "CMake cannot find ${name}: install the Debian package ${package} (scripts/install-deps.sh)")
  endif()
endmacro()

# Header-only libraries of the stand-in host.
tamrel_debian_path(TAMREL_TINYOBJLOADER_HEADER /usr/include/tiny_obj_loader.h libtinyobjloader-dev)
tamrel_debian_path(TAMREL_STB_IMAGE_WRITE_HEADER /usr/include/stb/stb_image_write.h libstb-dev)
# CLI11 reads the programs' command lines: its headers, a folder of them.
tamrel_debian_path(TAMREL_CLI11_HEADERS /usr/include/CLI libcli11-dev)
# The weight tools' glTF reader, header-only; it reads its JSON with nlohmann/json.
tamrel_debian_path(TAMREL_TINYGLTF_HEADER /usr/include/tiny_gltf.h libtinygltf-dev)
# The k-d tree of to-wt --onto, header-only.
tamrel_debian_path(TAMREL_NANOFLANN_HEADER /usr/include/nanoflann.hpp libnanoflann-dev)
# The validator's JSON report: nlohmann/json, a folder of headers.
tamrel_debian_path(TAMREL_NLOHMANN_JSON_DIR /usr/include/nlohmann nlohmann-json3-dev)

# GoogleTest for the test programs: the installed library natively; the 32-bit Windows build
# compiles Debian's sources with its own toolchain.
macro(tamrel_use_googletest)
  if(WIN32)
    tamrel_debian_path(TAMREL_GOOGLETEST_SOURCE /usr/src/googletest googletest)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    add_subdirectory(${TAMREL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  else()
    tamrel_debian_package(GTest libgtest-dev)
  endif()
endmacro()

# The example sessions' models from the assimp test models; only the sessions that open them need
# them, so a missing one disables those sessions instead of failing the configuration.
set(TAMREL_ASSIMP_SPIDER_OBJ /usr/share/assimp/models/OBJ/spider.obj)
if(NOT EXISTS ${TAMREL_ASSIMP_SPIDER_OBJ})
  message(STATUS "${TAMREL_ASSIMP_SPIDER_OBJ} is missing (Debian package assimp-testmodels): example.spider is disabled")
endif()
set(TAMREL_ASSIMP_HIERARCHY_LWO /usr/share/assimp/models/LWO/LWO2/hierarchy.lwo)
if(NOT EXISTS ${TAMREL_ASSIMP_HIERARCHY_LWO})
  message(STATUS "${TAMREL_ASSIMP_HIERARCHY_LWO} is missing (Debian package assimp-testmodels): example.lwo is disabled")
endif()
