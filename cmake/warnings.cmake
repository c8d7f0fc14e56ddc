# Our own targets build with warnings as errors; third-party headers come in
# through pkg-config as system includes and are not held to it.
function(tl_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()
