# The include tree the show is compiled against: links to the platform's interface headers and to the show's
# own headers, nothing else, so that a show file including any other platform header fails to compile.
set(dazzle_platform_interface_headers
  platform/console/console.h
  platform/graphics/graphics.h
  platform/runtime.h
)
file(GLOB dazzle_show_headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/show/*.h)

set(dazzle_platform_interface_tree ${CMAKE_CURRENT_BINARY_DIR}/platform_interfaces)
# Built afresh on every configure, so that a header taken off the list is gone from the tree too.
file(REMOVE_RECURSE ${dazzle_platform_interface_tree})
foreach(header IN LISTS dazzle_platform_interface_headers dazzle_show_headers)
  get_filename_component(folder ${dazzle_platform_interface_tree}/${header} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  # Links rather than copies: an edited header is seen at once, without configuring again.
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${header} ${dazzle_platform_interface_tree}/${header} SYMBOLIC)
endforeach()

add_library(dazzle_platform_interfaces INTERFACE)
target_include_directories(dazzle_platform_interfaces INTERFACE ${dazzle_platform_interface_tree})
