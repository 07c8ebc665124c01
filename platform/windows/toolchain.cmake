# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix-thread variant, which
# has std::thread and std::mutex).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TRELVIX_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TRELVIX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRELVIX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TRELVIX_MINGW}-windres)

# Headers and libraries only from the MinGW sysroot (and from whatever prefix the caller adds,
# such as the cross-built Qt); programs such as moc come from the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TRELVIX_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
