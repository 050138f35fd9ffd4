# A room is a folder of src/ built as one static library. Its files may include headers of its
# own folder and of the rooms it uses, directly or through a used room, and nothing else of src/:
# the room's build fails on any other include, so the layers can only be crossed downwards.
#
#   licytex_room(<target> FOLDERS <folder>... [USES <room>...] [LIBRARIES <library>...])
#
# FOLDERS are relative to src/; the first one is the room's own and names its headers, any further
# ones (sub-folders) only add sources. Rooms are declared bottom-up, each after those it uses.
set(LICYTEX_CHECK_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/CheckIncludes.cmake)

function(licytex_room target)
  cmake_parse_arguments(PARSE_ARGV 1 ROOM "" "" "FOLDERS;USES;LIBRARIES")
  set(files "")
  foreach(folder IN LISTS ROOM_FOLDERS)
    file(GLOB found CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
    list(APPEND files ${found})
  endforeach()

  list(GET ROOM_FOLDERS 0 own)
  set(reach ${own})
  foreach(used IN LISTS ROOM_USES)
    get_property(used_reach GLOBAL PROPERTY LICYTEX_ROOM_REACH_${used})
    if(NOT used_reach)
      message(FATAL_ERROR "Room ${target} uses ${used}, which is not declared before it")
    endif()
    list(APPEND reach ${used_reach})
  endforeach()
  list(REMOVE_DUPLICATES reach)
  set_property(GLOBAL PROPERTY LICYTEX_ROOM_REACH_${target} ${reach})

  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.includes-checked)
  string(REPLACE ";" "|" reach_arg "${reach}")
  string(REPLACE ";" "|" files_arg "${files}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOM=${target} -DREACH=${reach_arg} -DFILES=${files_arg} -DSTAMP=${stamp}
            -P ${LICYTEX_CHECK_INCLUDES}
    DEPENDS ${files} ${LICYTEX_CHECK_INCLUDES}
    COMMENT "Checking the includes of ${target}"
    VERBATIM)

  add_library(${target} STATIC ${files} ${stamp})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ROOM_USES} ${ROOM_LIBRARIES})
endfunction()
