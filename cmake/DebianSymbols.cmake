# Writes the Debian symbols file of the shared library from the symbols it exports, so that
# calls added to the interface (and their version nodes in xm/api/mivoxm.map) are in the next
# package without an edit here. A symbol of node MIVOXM_X.Y first came in version X.Y.0, one of
# MIVOXM_X in X.0.0.
# cmake -DLIBRARY=libmivoxm.so.V -DNM=nm -DSONAME=libmivoxm.so.1 -DPACKAGE=libmivoxm1
#       -DDEV_PACKAGE=libmivoxm-dev -DOUT=symbols -P DebianSymbols.cmake
execute_process(COMMAND "${NM}" -D --defined-only --with-symbol-versions "${LIBRARY}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} could not list ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(entries "")
foreach(line IN LISTS lines)
  # "0000000000001234 T mivoxm_create@@MIVOXM_1", or "0000000000000000 A MIVOXM_1@@MIVOXM_1"
  if(line MATCHES "^[0-9a-f]* A (MIVOXM_([0-9]+)(\\.([0-9]+))?)$")
    # the version node itself, listed as dpkg-gensymbols lists it
    set(name "${CMAKE_MATCH_1}")
    set(node "${CMAKE_MATCH_1}")
    set(major "${CMAKE_MATCH_2}")
    set(minor "${CMAKE_MATCH_4}")
  elseif(line MATCHES "^[0-9a-f]* [A-Za-z] ([A-Za-z0-9_]+)@@?(MIVOXM_([0-9]+)(\\.([0-9]+))?)$")
    set(name "${CMAKE_MATCH_1}")
    set(node "${CMAKE_MATCH_2}")
    set(major "${CMAKE_MATCH_3}")
    set(minor "${CMAKE_MATCH_5}")
  elseif(line MATCHES " [TDBRVWi] ")
    message(FATAL_ERROR "${LIBRARY} exports a symbol without a MIVOXM_ version: ${line}")
  else()
    continue()
  endif()
  if(minor STREQUAL "")
    set(minor 0)
  endif()
  list(APPEND entries " ${name}@${node} ${major}.${minor}.0")
endforeach()
list(LENGTH entries count)
if(count EQUAL 0)
  message(FATAL_ERROR "${LIBRARY} exports no versioned symbols")
endif()
list(SORT entries)
list(REMOVE_DUPLICATES entries)
list(JOIN entries "\n" body)
file(WRITE "${OUT}.new" "${SONAME} ${PACKAGE} #MINVER#\n* Build-Depends-Package: ${DEV_PACKAGE}\n${body}\n")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
