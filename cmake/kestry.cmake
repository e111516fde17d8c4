# What a folder's CMakeLists.txt says: a library, an image, a string table, tests or a fuzzer.
#
# A folder's sources are its *.cpp files, except image.cpp, which belongs to its image. Files in a
# subfolder x64/ (also *.S) are only for the firmware build, and those in host/ only for Linux.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
find_program(KESTRY_CCACHE ccache)
if(KESTRY_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER
    env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${KESTRY_CCACHE})
endif()

add_compile_options(-Wall -Wextra -Werror -Wimplicit-fallthrough -Wno-missing-field-initializers
  -Wno-address-of-packed-member -fno-strict-aliasing)
set(KESTRY_GENERATED ${CMAKE_BINARY_DIR}/generated)
include_directories(${CMAKE_SOURCE_DIR} ${KESTRY_GENERATED})

# build/, which holds both configurations and what users take away.
cmake_path(GET CMAKE_BINARY_DIR PARENT_PATH KESTRY_OUTPUT)

if(KESTRY_BOARD STREQUAL firmware)
  set(KESTRY_FIRMWARE TRUE)
else()
  set(KESTRY_FIRMWARE FALSE)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# The shell and the setup screens wait on a person, and are built for size before speed.
set(KESTRY_SIZE_FIRST_TREES shell bootmanager)

function(kestry_size_first target)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" tree "${folder}")
  if(KESTRY_FIRMWARE AND tree IN_LIST KESTRY_SIZE_FIRST_TREES)
    target_compile_options(${target} PRIVATE -Oz)
  endif()
endfunction()

function(kestry_folder_sources result)
  if(KESTRY_FIRMWARE)
    file(GLOB sources CONFIGURE_DEPENDS *.cpp x64/*.cpp x64/*.S)
  else()
    file(GLOB sources CONFIGURE_DEPENDS *.cpp host/*.cpp)
  endif()
  list(FILTER sources EXCLUDE REGEX "/image\\.cpp$")
  set(${result} ${sources} PARENT_SCOPE)
endfunction()

# kestry_library(name [DEPENDS library...] [SOURCES file...])
# Without SOURCES it takes the folder's.
function(kestry_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPENDS;SOURCES")
  if(NOT arg_SOURCES)
    kestry_folder_sources(arg_SOURCES)
  endif()
  add_library(${name} STATIC ${arg_SOURCES})
  kestry_size_first(${name})
  target_link_libraries(${name} PUBLIC ${arg_DEPENDS})
endfunction()

# kestry_strings(target file.strings NAMESPACE name)
# Adds the table's package to the target, and makes its names "<folder>/file.h".
function(kestry_strings target file)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "NAMESPACE" "")
  cmake_path(GET file STEM stem)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(output ${KESTRY_GENERATED}/${folder}/${stem})
  add_custom_command(OUTPUT ${output}.h ${output}.cpp
    COMMAND ${KESTRY_PYTHON} -B ${CMAKE_SOURCE_DIR}/tools/string_table.py
      ${CMAKE_CURRENT_SOURCE_DIR}/${file} ${arg_NAMESPACE} ${output}
    DEPENDS ${file} ${CMAKE_SOURCE_DIR}/tools/string_table.py
    DEPFILE ${output}.d)
  target_sources(${target} PRIVATE ${output}.h ${output}.cpp)
endfunction()

# kestry_form(target file.form NAMESPACE name)
# Adds the form set's package to the target, and makes its ids "<folder>/file_form.h".
function(kestry_form target file)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "NAMESPACE" "")
  cmake_path(GET file STEM stem)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(output ${KESTRY_GENERATED}/${folder}/${stem}_form)
  add_custom_command(OUTPUT ${output}.h ${output}.cpp
    COMMAND ${KESTRY_PYTHON} -B ${CMAKE_SOURCE_DIR}/tools/form_compiler.py
      ${CMAKE_CURRENT_SOURCE_DIR}/${file} ${arg_NAMESPACE} ${output}
    DEPENDS ${file} ${CMAKE_SOURCE_DIR}/tools/form_compiler.py)
  target_sources(${target} PRIVATE ${output}.h ${output}.cpp)
endfunction()

# kestry_settings(name list.toml [Setting=value...])
# The target name_settings makes the databases name.pei.bin and name.dxe.bin in KESTRY_GENERATED.
function(kestry_settings name list)
  set(stem ${KESTRY_GENERATED}/${name})
  cmake_path(ABSOLUTE_PATH list)
  add_custom_command(OUTPUT ${stem}.pei.bin ${stem}.dxe.bin
    COMMAND ${KESTRY_PYTHON} -B ${CMAKE_SOURCE_DIR}/tools/settings_database.py
      ${list} ${stem} ${ARGN}
    DEPENDS ${list} ${CMAKE_SOURCE_DIR}/tools/settings_database.py)
  add_custom_target(${name}_settings DEPENDS ${stem}.pei.bin ${stem}.dxe.bin)
endfunction()

# For each kind of image: its PE subsystem, its entry point and the library that has it.
set(KESTRY_KIND_reset_code efi_boot_service_driver ResetEntry base)
set(KESTRY_KIND_pei_core efi_boot_service_driver PeiFoundationEntry pei_lib)
set(KESTRY_KIND_peim efi_boot_service_driver PeimImageEntry pei_lib)
set(KESTRY_KIND_dxe_core efi_boot_service_driver DxeCoreEntry base_dxe)
set(KESTRY_KIND_driver efi_boot_service_driver DriverImageEntry base_driver)
set(KESTRY_KIND_runtime_driver efi_runtime_driver DriverImageEntry base_driver)
set(KESTRY_KIND_application efi_application ApplicationImageEntry base_driver)

# kestry_image(Name KIND kind GUID file-guid [PRODUCT] [ENTRY symbol] [CONSOLE_PRINT_MAX chars]
#              [SOURCES file...] [DEFINITIONS name=value...] [DEPENDS library...]
#              [DEPEX guid...] [RAW_SECTIONS file...])
#
# Gives images/Name.efi in the firmware build and its twin images/Name.so in the Linux build, from
# the folder's image.cpp unless SOURCES says otherwise. A PRODUCT is copied to build/images. KIND,
# GUID, DEPEX (PPIs or protocols that must all be there) and RAW_SECTIONS are kept as the target's
# KESTRY_* properties, for its file in a firmware volume.
function(kestry_image name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "PRODUCT" "KIND;GUID;ENTRY;CONSOLE_PRINT_MAX"
    "SOURCES;DEFINITIONS;DEPENDS;DEPEX;RAW_SECTIONS")
  list(GET KESTRY_KIND_${arg_KIND} 0 subsystem)
  list(GET KESTRY_KIND_${arg_KIND} 1 entry)
  list(GET KESTRY_KIND_${arg_KIND} 2 entry_library)
  if(arg_ENTRY)
    set(entry ${arg_ENTRY})
  endif()
  if(NOT arg_SOURCES)
    set(arg_SOURCES image.cpp)
  endif()
  if(NOT arg_CONSOLE_PRINT_MAX)
    set(arg_CONSOLE_PRINT_MAX 320)
  endif()

  set(identity ${KESTRY_GENERATED}/identity/${name}.cpp)
  file(CONFIGURE OUTPUT ${identity} CONTENT "#include \"base/image.h\"
const IMAGE_IDENTITY gThisImage = {\"${name}\", \"${arg_GUID}\"_guid, ${arg_CONSOLE_PRINT_MAX}};\n")

  set(images ${CMAKE_BINARY_DIR}/images)
  if(KESTRY_FIRMWARE)
    add_executable(${name} ${arg_SOURCES} ${identity})
    kestry_size_first(${name})
    set_target_properties(${name} PROPERTIES SUFFIX .efi RUNTIME_OUTPUT_DIRECTORY ${images})
    target_link_options(${name} PRIVATE
      /subsystem:${subsystem} /entry:${entry} /lldmap:images/${name}.map)
    if(arg_PRODUCT)
      add_custom_command(TARGET ${name} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${name}> ${KESTRY_OUTPUT}/images/${name}.efi)
    endif()
  else()
    add_library(${name} MODULE ${arg_SOURCES} ${identity})
    set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${images})
    target_link_options(${name} PRIVATE
      LINKER:-Bsymbolic,--undefined=${entry},--defsym=ImageEntryPoint=${entry})
  endif()
  target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
  target_link_libraries(${name} PRIVATE ${arg_DEPENDS} ${entry_library})
  set_target_properties(${name} PROPERTIES KESTRY_KIND ${arg_KIND} KESTRY_GUID ${arg_GUID}
    KESTRY_DEPEX "${arg_DEPEX}" KESTRY_RAW_SECTIONS "${arg_RAW_SECTIONS}")
endfunction()

# kestry_unit_tests(name [DEPENDS library...] [IMAGES image...])
# The folder's GoogleTest program. Each test runs in a process of its own.
function(kestry_unit_tests name)
  if(KESTRY_FIRMWARE OR KESTRY_FUZZING)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SLOWEST_INPUT" "DEPENDS;IMAGES")
  kestry_folder_sources(sources)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${arg_DEPENDS} test_support process_per_test
    GTest::gtest_main)
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  if(arg_IMAGES)
    add_dependencies(${name} ${arg_IMAGES})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)
endfunction()

# kestry_fuzzer(name [DEPENDS library...] [IMAGES image...] [SLOWEST_INPUT seconds])
# The folder's libFuzzer program, fuzzers/<folder>. As a test it replays the inputs in corpus/,
# and with SLOWEST_INPUT fails on one that takes longer.
function(kestry_fuzzer name)
  if(KESTRY_FIRMWARE)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SLOWEST_INPUT" "DEPENDS;IMAGES")
  kestry_folder_sources(sources)
  cmake_path(GET CMAKE_CURRENT_SOURCE_DIR FILENAME folder)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${arg_DEPENDS} test_support)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON
    OUTPUT_NAME ${folder} RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
  if(arg_IMAGES)
    add_dependencies(${name} ${arg_IMAGES})
  endif()
  file(GLOB inputs CONFIGURE_DEPENDS corpus/*)
  if(NOT inputs)
    message(FATAL_ERROR "${name} needs at least one input in corpus/")
  endif()
  set(options)
  if(arg_SLOWEST_INPUT)
    list(APPEND options -timeout=${arg_SLOWEST_INPUT})
  endif()
  add_test(NAME Fuzz.${folder} COMMAND ${name} ${options} ${inputs})
endfunction()
