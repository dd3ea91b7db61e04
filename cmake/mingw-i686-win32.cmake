# 32-bit Windows with the win32 thread model: the product DLL. It uses no threads, so it links
# no thread library and carries no TLS callback of a thread runtime.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686-common.cmake)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
