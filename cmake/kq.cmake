# kq_component(NAME DIR <dir> [DEPS shared libs...] [LIBS system libs...])
#
# Compiles every .cpp/.c under DIR once, into:
#   NAME       the shared library (only its marked symbols are exported)
#   NAME_core  a static library of the same objects, which the tests link so that
#              they can reach functions a library keeps hidden.
# DEPS are the neighbour libraries NAME links against (acyclic: a library may leave
# a neighbour's symbol undefined, resolved when the host loads the whole set).
set(KQ_ALL_CORES "" CACHE INTERNAL "")

function(kq_component NAME)
  cmake_parse_arguments(A "" "DIR" "DEPS;LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.c)
  add_library(${NAME}_obj OBJECT ${srcs})
  target_include_directories(${NAME}_obj PUBLIC ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR})
  target_link_libraries(${NAME}_obj PUBLIC ${A_LIBS})
  target_compile_definitions(${NAME}_obj PRIVATE KQ_BUILDING_LIBRARY)
  add_library(${NAME}_core STATIC $<TARGET_OBJECTS:${NAME}_obj>)
  target_link_libraries(${NAME}_core PUBLIC ${NAME}_obj ${A_LIBS})
  add_library(${NAME} SHARED $<TARGET_OBJECTS:${NAME}_obj>)
  target_link_libraries(${NAME} PRIVATE ${A_DEPS} ${A_LIBS})
  target_link_options(${NAME} PRIVATE -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/exports.map)
  set_property(TARGET ${NAME} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/exports.map)
  set_target_properties(${NAME} PROPERTIES OUTPUT_NAME ${NAME}
                        LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
  set(KQ_ALL_CORES ${KQ_ALL_CORES} ${NAME}_core CACHE INTERNAL "")
endfunction()

# kq_link_all_cores(TARGET): links every component's static core into TARGET, as one
# link group so that the cycles between libraries resolve.
function(kq_link_all_cores TARGET)
  string(REPLACE ";" "," cores "${KQ_ALL_CORES}")
  target_link_libraries(${TARGET} PRIVATE "$<LINK_GROUP:RESCAN,${cores}>"
                        TIFF::TIFF SQLite::SQLite3 PNG::PNG Threads::Threads ${CMAKE_DL_LIBS})
endfunction()

# kq_program_version(SOURCE): the program whose main is SOURCE answers --version with the
# project's version (only that file is compiled with it, so a new version rebuilds it alone).
function(kq_program_version SOURCE)
  set_property(SOURCE ${SOURCE} APPEND PROPERTY COMPILE_DEFINITIONS KQ_VERSION="${PROJECT_VERSION}")
endfunction()
