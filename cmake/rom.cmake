# ROMs, and images built again with other settings. Both belong to the firmware build only, and may
# name images that a later folder declares.

function(kestry_after_all_folders command)
  if(KESTRY_FIRMWARE)
    list(JOIN ARGN "]] [[" arguments)
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL ${command} [[${arguments}]])")
  endif()
endfunction()

# kestry_variant(Name OF Image SETTINGS Setting=number...)
# The image with other values for the BuildSetting constants in the sources of its own folder.
function(kestry_variant)
  kestry_after_all_folders(kestry_add_variant ${ARGV})
endfunction()

# kestry_rom(name [PRODUCT] [LIKE rom] [WITHOUT Image...] [IMAGES Image...])
# Gives roms/name.rom; a PRODUCT is copied to build/. An image's kind decides its volume, and each
# volume keeps the order given. LIKE begins with the images of a ROM declared earlier: an image with
# the file GUID of one of them, such as a variant, takes its place, and any other is added last.
function(kestry_rom)
  kestry_after_all_folders(kestry_add_rom ${ARGV})
endfunction()

# The files that a property of the target lists, as absolute paths.
function(kestry_files_of result target property)
  get_target_property(folder ${target} SOURCE_DIR)
  get_property(files TARGET ${target} PROPERTY ${property})
  list(TRANSFORM files PREPEND ${folder}/ REGEX "^[^/]")
  set(${result} ${files} PARENT_SCOPE)
endfunction()

function(kestry_add_variant name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "OF" "SETTINGS")
  foreach(property SOURCE_DIR LINK_LIBRARIES KESTRY_KIND KESTRY_GUID KESTRY_DEPEX)
    get_property(its_${property} TARGET ${arg_OF} PROPERTY ${property})
  endforeach()
  kestry_files_of(raw_sections ${arg_OF} KESTRY_RAW_SECTIONS)
  kestry_files_of(sources ${arg_OF} SOURCES)
  list(FILTER sources EXCLUDE REGEX "/identity/")
  foreach(library ${its_LINK_LIBRARIES})
    get_target_property(folder ${library} SOURCE_DIR)
    if(folder STREQUAL its_SOURCE_DIR)
      kestry_files_of(more ${library} SOURCES)
      list(APPEND sources ${more})
    endif()
  endforeach()
  list(JOIN arg_SETTINGS " " settings)
  kestry_image(${name} KIND ${its_KESTRY_KIND} GUID ${its_KESTRY_GUID} SOURCES ${sources}
    DEFINITIONS "KESTRY_SETTINGS=\"${settings} \"" DEPENDS ${its_LINK_LIBRARIES}
    DEPEX ${its_KESTRY_DEPEX} RAW_SECTIONS ${raw_sections})
endfunction()

function(kestry_add_rom name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "PRODUCT" "LIKE" "WITHOUT;IMAGES")
  set(images)
  if(arg_LIKE)
    get_target_property(images ${arg_LIKE}-rom KESTRY_IMAGES)
  endif()
  list(REMOVE_ITEM images "" ${arg_WITHOUT})
  list(APPEND images ${arg_IMAGES})

  # A line for each image, as tools/build_rom.py reads it.
  set(manifest ${CMAKE_BINARY_DIR}/roms/${name}.images)
  foreach(image ${images})
    foreach(property KIND GUID DEPEX)
      get_property(its_${property} TARGET ${image} PROPERTY KESTRY_${property})
    endforeach()
    kestry_files_of(raw_sections ${image} KESTRY_RAW_SECTIONS)
    list(APPEND inputs ${image} ${raw_sections})
    string(APPEND lines
      "$<TARGET_FILE:${image}>|${its_KIND}|${its_GUID}|${its_DEPEX}|${raw_sections}\n")
  endforeach()
  file(GENERATE OUTPUT ${manifest} CONTENT "${lines}")

  set(roms ${CMAKE_BINARY_DIR}/roms/${name}.rom)
  if(arg_PRODUCT)
    list(APPEND roms ${KESTRY_OUTPUT}/${name}.rom)
  endif()
  add_custom_command(OUTPUT ${roms}
    COMMAND ${KESTRY_PYTHON} -B ${CMAKE_SOURCE_DIR}/tools/build_rom.py ${manifest} ${roms}
    DEPENDS ${inputs} ${manifest} pei/lib/memory_layout.h
      tools/build_rom.py tools/firmware_volume.py tools/pe_image.py)
  add_custom_target(${name}-rom ALL DEPENDS ${roms})
  set_target_properties(${name}-rom PROPERTIES KESTRY_IMAGES "${images}")
endfunction()
