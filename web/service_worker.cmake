# Writes the service worker for the files of a built site: SITE (the folder), TEMPLATE,
# OUTPUT, FILES (names within SITE, comma separated). Its cache name is a hash of their contents.
string(REPLACE "," ";" FILES "${FILES}")
set(hashes "")
set(list "'./'")
foreach(f ${FILES})
  file(SHA256 "${SITE}/${f}" h)
  string(APPEND hashes "${f}:${h}\n")
  string(APPEND list ", './${f}'")
endforeach()
string(SHA256 build "${hashes}")
string(SUBSTRING "${build}" 0 16 GRAVOK_WEB_BUILD)
set(GRAVOK_WEB_FILES "${list}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
