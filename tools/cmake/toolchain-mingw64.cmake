# Cross-builds the Windows screen saver with mingw-w64 (64-bit).
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=tools/cmake/toolchain-mingw64.cmake
# The posix thread variant of the compilers: the win32 variant of GCC 12 has
# no std::thread or std::mutex, which GoogleTest and the standard library
# want.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No DLLs beyond Windows' own: the C and C++ run-times and winpthread go in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs run through Wine; WINEPREFIX and DISPLAY come from the caller.
find_program(CLOCKSAVER_WINE NAMES wine wine64 wine-stable)
if(CLOCKSAVER_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CLOCKSAVER_WINE})
endif()
