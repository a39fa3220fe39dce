# Packs the staged Claude extension into its bundle with the mcpb packer:
#   cmake -DNODE=… -DMCPB=… -DSTAGE=… -DBRIDGE=… -DOUTPUT=… -P pack.cmake
# The bridge program is copied into the stage's server folder first; the
# packer's listing is kept out of the build's output unless it fails.
file(MAKE_DIRECTORY "${STAGE}/server")
get_filename_component(out_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
file(COPY "${BRIDGE}" DESTINATION "${STAGE}/server"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(REMOVE "${OUTPUT}")
execute_process(COMMAND "${NODE}" "${MCPB}" pack "${STAGE}" "${OUTPUT}"
                INPUT_FILE /dev/null RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS "${OUTPUT}")
  message(FATAL_ERROR "packing the Claude extension failed (${rc}):\n${out}\n${err}")
endif()
