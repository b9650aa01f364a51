# Hardening for every target, the flags Debian's own builds carry (dpkg-buildflags): a program
# that overflows a buffer on the stack, writes past one a libc call knows the size of, or has
# its relocations overwritten stops instead of running on. lintian reads these off the packaged
# programs.
option(ORLIN_HARDENING "Build with stack protector, _FORTIFY_SOURCE and read-only relocations" ON)
if(ORLIN_HARDENING)
  add_compile_options(-fstack-protector-strong)
  # _FORTIFY_SOURCE needs the optimiser: glibc warns at -O0, and under the sanitizers (Debug
  # builds, see CMakePresets.json) the checked libc calls would hide the writes ASan reports.
  # -U first, so a compiler or CXXFLAGS that already define it cause no redefinition warning.
  add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE>"
                      "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>")
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

# Under _FORTIFY_SOURCE glibc declares calls such as fchown warn_unused_result, and GCC will not
# take a cast to void as using the result. outputs/atomic_file.cpp ignores fchown's on purpose
# (a file keeps its owner only where the user may give it), so there the warning must not stop
# a build with ORLIN_WARNINGS_AS_ERRORS; it stays a warning until that line tests the result.
# Deferred to the end of the top folder, once outputs/ has been read.
if(ORLIN_HARDENING)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL
                 set_source_files_properties ${PROJECT_SOURCE_DIR}/outputs/atomic_file.cpp
                 DIRECTORY ${PROJECT_SOURCE_DIR}/outputs
                 PROPERTIES COMPILE_OPTIONS
                 "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Wno-error=unused-result>")
endif()
