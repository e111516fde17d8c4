# Freestanding PE32+ images without imports.
set(CMAKE_SYSTEM_NAME Generic)
include(cmake/system_tools.cmake)
kestry_system_program(CMAKE_AR llvm-ar llvm)
kestry_system_program(CMAKE_RANLIB llvm-ranlib llvm)
kestry_system_program(KESTRY_LLD_LINK lld-link lld)
# The header-only parts of the C++ standard library, which the images use on the bare machine.
kestry_system_file(library_headers "the MinGW C++ headers" g++-mingw-w64-x86-64-win32
  lib/gcc/x86_64-w64-mingw32/*-win32/include/c++)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# With link-time optimisation (-flto) the linker drops and inlines code across files: the images
# shrink by a seventh, and neither the start nor a download is slower. Debug information names the
# checkout /kestry and keeps the build folder's place in it.
file(RELATIVE_PATH build_folder ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
add_compile_options(
  --target=x86_64-w64-windows-gnu -Os -flto -ffreestanding -mno-red-zone -mno-stack-arg-probe
  -mno-sse -mno-mmx -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-c++-static-destructors
  -fno-asynchronous-unwind-tables -ffunction-sections -fdata-sections
  -ffile-prefix-map=${CMAKE_SOURCE_DIR}=/kestry -fdebug-compilation-dir=/kestry/${build_folder}
  "$<$<COMPILE_LANGUAGE:CXX>:-Wglobal-constructors>"
  "SHELL:-isystem ${library_headers}" "SHELL:-isystem ${library_headers}/x86_64-w64-mingw32")

# The CodeView record holds a bare file name and the time stamp a hash, and no path of this checkout
# reaches the debug information, so builds are repeatable wherever they run.
add_link_options(
  /nodefaultlib /lldmingw /opt:ref,icf /dynamicbase /base:0 /brepro /debug /pdbaltpath:%_PDB%
  /pdbsourcepath:/kestry /merge:.rdata=.text /merge:.buildid=.text /ignore:4254)
set(CMAKE_CXX_LINK_EXECUTABLE
  "${KESTRY_LLD_LINK} <LINK_FLAGS> <OBJECTS> <LINK_LIBRARIES> /out:<TARGET>")
