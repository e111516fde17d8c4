# The same sources as a Linux process, under AddressSanitizer and UBSan.
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Packed records put fields at any address, which x86-64 allows. The function and vptr checks need
# run-time type information.
set(sanitizers -fsanitize=address,undefined -fno-sanitize=alignment,function,vptr
  -fno-sanitize-recover=all)
set(KESTRY_DEBUG_INFO -gline-tables-only CACHE STRING "-g for a session in gdb")
add_compile_options(${sanitizers} ${KESTRY_DEBUG_INFO} -fno-omit-frame-pointer -fvisibility=hidden
  -fno-exceptions -fno-c++-static-destructors)
add_compile_definitions(_GLIBCXX_ASSERTIONS)
add_link_options(${sanitizers} -fuse-ld=lld)

if(KESTRY_FUZZING)
  add_compile_options(-O1 -fsanitize=fuzzer-no-link)
endif()
