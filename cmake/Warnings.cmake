# One place for the warning flags; every target links project_warnings.
add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE -Wall -Wextra -Wpedantic)
option(ORLIN_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
if(ORLIN_WARNINGS_AS_ERRORS)
  target_compile_options(project_warnings INTERFACE -Werror)
endif()
