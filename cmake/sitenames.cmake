# The names made from the maker's site address: its host as an address takes it (lower case,
# without "www.", hyphens kept), and the reverse-DNS id that desktops, software centres and
# Wayland know the program by (trelvix.example.org gives org.example.trelvix), where a hyphen,
# which such ids cannot hold, becomes an underscore.
function(trelvix_site_names url host_variable id_variable)
    string(REGEX REPLACE "^[A-Za-z][A-Za-z0-9+.-]*://" "" host "${url}")
    string(REGEX REPLACE "[:/].*$" "" host "${host}")
    string(REGEX REPLACE "^www\\." "" host "${host}")
    string(TOLOWER "${host}" host)
    string(REPLACE "-" "_" id_host "${host}")
    string(REPLACE "." ";" parts "${id_host}")
    list(REVERSE parts)
    list(TRANSFORM parts REPLACE "^([0-9])" "_\\1")
    list(JOIN parts "." id)
    set(${host_variable} "${host}" PARENT_SCOPE)
    set(${id_variable} "${id}" PARENT_SCOPE)
endfunction()
