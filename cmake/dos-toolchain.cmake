# KOV.COM and the DOS tools: g++ -m16 for a 386 in real mode, no host libraries.
#   cmake -S . -B build/dos -DKOV_TARGET=dos -DCMAKE_TOOLCHAIN_FILE=cmake/dos-toolchain.cmake
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
# The compiler checks cannot link a DOS program; a static library proves the compiler works.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(KOV_TARGET dos CACHE STRING "dos or host")
