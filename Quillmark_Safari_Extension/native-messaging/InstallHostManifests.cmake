# Run by `cmake --install`: the browsers' manifests of the native-messaging
# host "com.fernwright.quillmark", naming the installed host program.
#
# Every install puts them under the prefix: lib/mozilla/native-messaging-hosts
# (where Firefox looks for a /usr install) and
# share/quillmark/native-messaging-hosts/{firefox,chromium}. Then, unless the
# install is staged (DESTDIR): an install into the user's home also gives
# them to the user's own browser folders (~/.mozilla and the Chromium and
# Chrome folders of the configuration directory); a /usr install to the
# Chromium and Chrome folders under /etc.
#
# Set before: QM_NATIVE_HOST_SOURCE (the templates' folder) and
# QM_NATIVE_HOST_PROGRAM (the installed host's path).

set(host "com.fernwright.quillmark.json")
# The Chromium extension's identifier follows from the public key in its
# manifest (webextension/manifest.json).
set(QM_CHROMIUM_EXTENSION_ID "ccfejdahflbbdpndoaekbfpbfmgfmoeb")
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
configure_file("${QM_NATIVE_HOST_SOURCE}/firefox.json.in" "${prefix}/lib/mozilla/native-messaging-hosts/${host}" @ONLY)
configure_file("${QM_NATIVE_HOST_SOURCE}/firefox.json.in"
  "${prefix}/share/quillmark/native-messaging-hosts/firefox/${host}" @ONLY)
configure_file("${QM_NATIVE_HOST_SOURCE}/chromium.json.in"
  "${prefix}/share/quillmark/native-messaging-hosts/chromium/${host}" @ONLY)

if(DEFINED ENV{DESTDIR} AND NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
set(home "$ENV{HOME}")
set(config "$ENV{XDG_CONFIG_HOME}")
if(config STREQUAL "")
  set(config "${home}/.config")
endif()
if(NOT home STREQUAL "" AND CMAKE_INSTALL_PREFIX MATCHES "^${home}/")
  set(firefox_dirs "${home}/.mozilla/native-messaging-hosts")
  set(chromium_dirs "${config}/chromium/NativeMessagingHosts" "${config}/google-chrome/NativeMessagingHosts")
elseif(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(firefox_dirs "")
  set(chromium_dirs "/etc/chromium/native-messaging-hosts" "/etc/opt/chrome/native-messaging-hosts")
else()
  return()
endif()
foreach(dir ${firefox_dirs})
  configure_file("${QM_NATIVE_HOST_SOURCE}/firefox.json.in" "${dir}/${host}" @ONLY)
  message(STATUS "Installing: ${dir}/${host}")
endforeach()
foreach(dir ${chromium_dirs})
  configure_file("${QM_NATIVE_HOST_SOURCE}/chromium.json.in" "${dir}/${host}" @ONLY)
  message(STATUS "Installing: ${dir}/${host}")
endforeach()
