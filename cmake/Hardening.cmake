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
