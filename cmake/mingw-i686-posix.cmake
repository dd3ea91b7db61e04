# 32-bit Windows with the posix thread model: the stand-in host and the tests (GoogleTest needs
# std::mutex). The product DLL is built by a sub-build with the win32 thread model.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686-common.cmake)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
