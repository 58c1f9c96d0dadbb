# flz_add_plugin(TARGET PLATFORM): the plugin DLL over one platform layer (an
# object library), with start-up's lookup and a version resource naming the DLL.
function(flz_add_plugin target platform)
  set(FLZ_DLL_NAME ${target}.dll)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc @ONLY)
  add_library(${target} SHARED ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  set_target_properties(${target} PROPERTIES PREFIX "" LINKER_LANGUAGE CXX)
  target_link_libraries(${target} PRIVATE flz_plugin ${platform} flz_platform_lookup)
endfunction()
