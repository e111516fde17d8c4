# The same sources as a Linux process, under AddressSanitizer and UBSan.
include(cmake/system_tools.cmake)
kestry_system_program(KESTRY_LD_LLD ld.lld lld)
kestry_system_file(gtest GoogleTest libgtest-dev include/gtest/gtest.h)
kestry_system_file(gmock GoogleMock libgmock-dev include/gmock/gmock.h)
# clang gives the full path of its sanitizers' run-time library where it has it.
if(CMAKE_CXX_COMPILER)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.a
    OUTPUT_VARIABLE runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${runtime}")
    kestry_lacks("the sanitizers' run-time library" libclang-rt-14-dev)
  endif()
endif()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Packed records put fields at any address, which x86-64 allows. The function and vptr checks need
# run-time type information.
set(sanitizers -fsanitize=address,undefined -fno-sanitize=alignment,function,vptr
  -fno-sanitize-recover=all)
set(KESTRY_DEBUG_INFO -gline-tables-only CACHE STRING "-g for a session in gdb")
add_compile_options(${sanitizers} ${KESTRY_DEBUG_INFO} -fno-omit-frame-pointer -fvisibility=hidden
  -fno-exceptions -fno-c++-static-destructors)
add_compile_definitions(_GLIBCXX_ASSERTIONS)
add_link_options(${sanitizers} --ld-path=${KESTRY_LD_LLD})

if(KESTRY_FUZZING)
  add_compile_options(-O1 -fsanitize=fuzzer-no-link)
endif()
