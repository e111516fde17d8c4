# What a build takes from the system. The toolchain files ask for it here, and CMakeLists.txt stops
# the configure on one line that names whatever is missing, and the package that has it.
#
# The programs that the build runs and the headers it needs are taken from KESTRY_SYSTEM: /usr,
# where `make setup` installs them, unless a configure names another folder. Nothing missing is
# cached, so that the configure after `make setup` looks again.

set(KESTRY_SYSTEM /usr CACHE PATH "Where the build's programs, headers and libraries are installed")

# kestry_lacks("what" package): names what is missing, once for each package.
function(kestry_lacks what package)
  get_property(packages GLOBAL PROPERTY KESTRY_MISSING_PACKAGES)
  if(NOT package IN_LIST packages)
    set_property(GLOBAL APPEND PROPERTY KESTRY_MISSING_PACKAGES ${package})
    set_property(GLOBAL APPEND PROPERTY KESTRY_MISSING "${what} (${package})")
  endif()
endfunction()

# kestry_system_program(VARIABLE program package): the program's path, for instance clang++ from the
# Debian package clang.
function(kestry_system_program variable program package)
  unset(path)
  find_program(path ${program} PATHS ${KESTRY_SYSTEM}/bin NO_DEFAULT_PATH NO_CACHE)
  if(path)
    set(${variable} ${path} PARENT_SCOPE)
  else()
    kestry_lacks(${program} ${package})
  endif()
endfunction()

# kestry_system_file(VARIABLE "what it is" package pattern): the last path below KESTRY_SYSTEM that
# the pattern matches, so the newest where the pattern stands for a version.
function(kestry_system_file variable what package pattern)
  file(GLOB paths ${KESTRY_SYSTEM}/${pattern})
  if(paths)
    list(SORT paths COMPARE NATURAL)
    list(POP_BACK paths newest)
    set(${variable} ${newest} PARENT_SCOPE)
  else()
    kestry_lacks("${what}" ${package})
  endif()
endfunction()

# What both builds run. The Makefile runs ninja itself; it is only looked for here.
kestry_system_program(KESTRY_PYTHON python3 python3)
kestry_system_program(KESTRY_NINJA ninja ninja-build)
kestry_system_program(KESTRY_IASL iasl acpica-tools)
kestry_system_program(CMAKE_CXX_COMPILER clang++ clang)
kestry_system_program(CMAKE_ASM_COMPILER clang clang)
