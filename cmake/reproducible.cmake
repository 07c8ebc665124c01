# Whatever the build and the packages hold comes from the source, never from the machine or the
# clock: the build folder's path, the time of the build, the umask and the order a folder lists.
#
# The one time is the release's, the date of the Debian changelog's entry, unless the packager's
# SOURCE_DATE_EPOCH says otherwise (as dpkg-buildpackage sets it from the changelog).
set(TRELVIX_RELEASE_EPOCH 1797336000) # Tue, 15 Dec 2026 12:00:00 +0000
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(TRELVIX_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
    set(TRELVIX_SOURCE_DATE_EPOCH ${TRELVIX_RELEASE_EPOCH})
endif()

# No path of the checkout or the build folder in what the compiler writes (__FILE__ in a failed
# assertion, debug information): the same source gives the same objects wherever it lies. The
# build folder is mapped last, as it usually lies inside the checkout and the last match wins.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)

# Windows programs carry no link time in their headers.
if(WIN32)
    add_link_options(LINKER:--no-insert-timestamp)
endif()

# Folders an installation or a package makes get these rights, not what the umask leaves.
set(TRELVIX_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${TRELVIX_DIRECTORY_PERMISSIONS})

# For the packages: cpack runs this script, which gives every staged file and folder the release
# time and the rights a package ships (rw-r--r--, executables and folders rwxr-xr-x), and hands
# SOURCE_DATE_EPOCH to the archive writers (the archives' own headers).
function(trelvix_reproducible_packages)
    set(script ${PROJECT_BINARY_DIR}/cpack-reproducible.cmake)
    file(CONFIGURE OUTPUT ${script} CONTENT [[
set(ENV{SOURCE_DATE_EPOCH} @TRELVIX_SOURCE_DATE_EPOCH@)
if(CPACK_TEMPORARY_DIRECTORY)
    file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
    foreach(path IN LISTS staged)
        if(IS_SYMLINK "${path}")
            continue()
        elseif(IS_DIRECTORY "${path}")
            execute_process(COMMAND chmod 0755 "${path}" COMMAND_ERROR_IS_FATAL ANY)
        else()
            execute_process(COMMAND chmod u+rw,go+r,go-w "${path}" COMMAND_ERROR_IS_FATAL ANY)
        endif()
        execute_process(COMMAND touch -h -d @@TRELVIX_SOURCE_DATE_EPOCH@ "${path}"
                        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
endif()
]] @ONLY)
    set(CPACK_PROJECT_CONFIG_FILE ${script} PARENT_SCOPE)
    set(CPACK_PRE_BUILD_SCRIPTS ${script} PARENT_SCOPE)
    set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${TRELVIX_DIRECTORY_PERMISSIONS} PARENT_SCOPE)
endfunction()
