# Installing on Linux (`cmake --install <build> --prefix <prefix>`) and the Debian package
# (`cpack -G DEB` in the build folder). The program finds its version, its scripts and its pictures
# through the bundle layout it runs from in the build folder, so it is installed in that layout,
# <prefix>/lib/quillmere/Quillmere.app/Contents/{MacOS/Quillmere, Resources/, Info.plist}, with a
# launcher <prefix>/bin/quillmere linking to the executable (the program resolves its own path, so
# it finds its bundle through the link), a desktop entry, icons in the hicolor theme and AppStream
# data, all named by the application id.
if(APPLE)
    return()
endif()

# Every folder the installation makes, the package's included, is 0755 whatever the umask of
# whoever builds it: a package made under umask 002 or 000 would otherwise install folders that
# others may write into, beside the program they start.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

set(QUILLMERE_APPLICATION_ID ${QUILLMERE_BUNDLE_IDENTIFIER})
set(bundle_destination lib/quillmere/Quillmere.app/Contents)
set(linux_resources ${PROJECT_SOURCE_DIR}/Resources/linux)

install(TARGETS Quillmere RUNTIME DESTINATION ${bundle_destination}/MacOS)
install(FILES ${QUILLMERE_BUNDLE_DIR}/Contents/Info.plist DESTINATION ${bundle_destination})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Resources/bundle/ DESTINATION ${bundle_destination}/Resources
        PATTERN .keep EXCLUDE)

# The launcher: a relative link, so that the installed tree can move (an unpacked package).
set(launcher ${PROJECT_BINARY_DIR}/install-links/quillmere)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/install-links)
file(CREATE_LINK ../lib/quillmere/Quillmere.app/Contents/MacOS/Quillmere ${launcher} SYMBOLIC)
install(FILES ${launcher} DESTINATION bin)

install(FILES ${linux_resources}/${QUILLMERE_APPLICATION_ID}.desktop DESTINATION share/applications)
install(FILES ${linux_resources}/${QUILLMERE_APPLICATION_ID}.metainfo.xml DESTINATION share/metainfo)

# The icons: the application's mark (the picture the window shows as its logo) at the theme's
# sizes, scaled by a small tool of our own on Qt's image classes.
set(icon_sizes 16 24 32 48 64 128 256)
set(icon_theme ${PROJECT_BINARY_DIR}/hicolor)
set(icon_mark ${PROJECT_SOURCE_DIR}/Resources/bundle/quillmere-logo.png)
add_executable(quillmere_icon_sizes ${PROJECT_SOURCE_DIR}/cmake/IconSizes.cpp)
target_link_libraries(quillmere_icon_sizes PRIVATE Qt6::Gui)
set(icon_files ${icon_sizes})
list(TRANSFORM icon_files REPLACE "^(.+)$" "${icon_theme}/\\1x\\1/apps/${QUILLMERE_APPLICATION_ID}.png")
add_custom_command(OUTPUT ${icon_files}
    COMMAND quillmere_icon_sizes ${icon_mark} ${icon_theme} ${QUILLMERE_APPLICATION_ID} ${icon_sizes}
    DEPENDS quillmere_icon_sizes ${icon_mark}
    COMMENT "Scaling the application icon")
add_custom_target(quillmere_icons ALL DEPENDS ${icon_files})
install(DIRECTORY ${icon_theme}/ DESTINATION share/icons/hicolor)

# The Debian package. dpkg-shlibdeps names the libraries the executable links (Qt's among them);
# the QML modules it imports at run time, which no library link shows, are found when the package
# is made (cmake/DebianDependencies.cmake), with what the program runs: zsh for its login shell,
# xdg-utils for every "open" action, and Qt's SQLite driver, a plugin Qt SQL loads by name when the
# stored records are opened.
find_program(QUILLMERE_DPKG_QUERY dpkg-query)
get_target_property(QUILLMERE_QMAKE Qt6::qmake IMPORTED_LOCATION)
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VENDOR Quillmere)
set(CPACK_PACKAGE_CONTACT "Quillmere <support@quillmere.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Debian shows the long description as it is: lines of at most 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Quillmere installs, configures, runs and looks after the OpenClaw agent"
    "gateway, and lets you chat with its agent on local or cloud models and"
    "administer agents, skills, channels, scheduled jobs, a task board, goal runs"
    "and a developer workspace.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY quillmere)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUILLMERE_BUILD_NUMBER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS npm)
set(CPACK_QUILLMERE_RUNTIME_PACKAGES libqt6sql6-sqlite xdg-utils zsh)
set(CPACK_QUILLMERE_QML_SOURCES ${PROJECT_SOURCE_DIR}/Sources)
set(CPACK_QUILLMERE_QMAKE ${QUILLMERE_QMAKE})
set(CPACK_QUILLMERE_DPKG_QUERY ${QUILLMERE_DPKG_QUERY})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/DebianDependencies.cmake)

# What Debian asks of every package beside its files: the copyright and licences, and a changelog
# (for a version with a build number, changelog.Debian.gz), compressed to the full without a time
# stamp so that the same build makes the same bytes. Its date is the build's, or SOURCE_DATE_EPOCH's.
set(QUILLMERE_DEBIAN_VERSION ${PROJECT_VERSION}-${QUILLMERE_BUILD_NUMBER})
string(TIMESTAMP QUILLMERE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(changelog ${PROJECT_BINARY_DIR}/debian-doc/changelog.Debian)
configure_file(${linux_resources}/changelog.in ${changelog} @ONLY)
find_program(QUILLMERE_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${changelog}.gz
    COMMAND ${QUILLMERE_GZIP} -9 -n -f -k ${changelog}
    DEPENDS ${changelog}
    COMMENT "Compressing the package's changelog")
add_custom_target(quillmere_debian_changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${changelog}.gz ${linux_resources}/copyright DESTINATION share/doc/quillmere)
include(CPack)
