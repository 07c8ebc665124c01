# cmake -P tests/sitenames.cmake: the host and desktop id that each site address gives.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/sitenames.cmake)

set(failures 0)
function(expect url host id)
    trelvix_site_names("${url}" got_host got_id)
    if(NOT got_host STREQUAL host OR NOT got_id STREQUAL id)
        message(SEND_ERROR "${url}: host '${got_host}' and id '${got_id}', "
                           "expected '${host}' and '${id}'")
    endif()
endfunction()

expect("https://trelvix.example.org" "trelvix.example.org" "org.example.trelvix")
expect("https://www.Pw-Tools.example.com" "pw-tools.example.com" "com.example.pw_tools")
expect("http://example.org:8080/path/" "example.org" "org.example")
expect("https://3dtools.example.net/" "3dtools.example.net" "net.example._3dtools")
