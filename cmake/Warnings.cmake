function(kal_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)
  if(KAL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
