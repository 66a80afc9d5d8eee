# The CTest limit of the entry NAME: its own in TABLE (a list of
# NAME=SECONDS), else DEFAULT. Used when the tests are configured and when
# CTest adds the suites' entries (SuiteTests.cmake).
function(hdx_entry_timeout name default table out)
  set(seconds ${default})
  foreach(entry IN LISTS table)
    if(entry MATCHES "^${name}=([0-9]+)$")
      set(seconds ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()
